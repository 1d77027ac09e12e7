// What the window remembers from one run to the next: its size and place and the folders of the
// file dialogs. Each "run" is a new window over the same program directory.
#include "find_control.h"
#include "main_rig.h"

#include "platform/state_file.h"

#include <QAction>
#include <QDir>
#include <QScreen>
#include <QTest>

class RememberedStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    SimBus bus;
    ScriptedDialogs dialogs;

    QString programDir() const { return dir->path() + "/"; }

    // A run of the program: a shown window over the program directory.
    std::unique_ptr<TMain> run() { return run(programDir()); }
    std::unique_ptr<TMain> run(const QString& programDir) {
        TMainOptions options;
        options.programDir = programDir;
        options.showSplash = false;
        auto main = std::make_unique<TMain>(dialogs, std::make_unique<SimTransport>(bus), options);
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            qWarning("window not exposed");
        return main;
    }
    // Where the window stands on a first run: that of a program directory of its own.
    QPoint firstRunPlace() {
        QTemporaryDir fresh;
        WriteFile(fresh.path() + "/settings.ini", MainRig::DefaultSettings);
        return run(fresh.path() + "/")->frameGeometry().topLeft();
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        WriteFile(programDir() + "settings.ini", MainRig::DefaultSettings);
        dialogs = ScriptedDialogs();
    }

    void theWindowComesBackWhereItWasClosed() {
        QRect kept;
        {
            const auto first = run();
            QCOMPARE(first->frameGeometry().topLeft(), firstRunPlace());
            first->setGeometry(24, 36, 700, 500);
            kept = first->geometry();
            QVERIFY(first->close());
        }
        const auto second = run();
        QCOMPARE(second->geometry(), kept);
    }

    // A place kept that no screen shows any more (or a file spoilt by hand) leaves the window
    // where a first run puts it.
    void aPlaceOffEveryScreenIsNotRestored_data() {
        QTest::addColumn<QStringList>("window");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto keys = [](int left, int top, int width, int height) {
            return QStringList{"Left=" + QString::number(left), "Top=" + QString::number(top),
                               "Width=" + QString::number(width), "Height=" + QString::number(height)};
        };
        QTest::newRow("right of the screen") << keys(screen.right() + 10, 40, 700, 500);
        QTest::newRow("all but a corner to the left") << keys(-660, 40, 700, 500);
        QTest::newRow("title above the screen") << keys(40, -20, 700, 500);
        QTest::newRow("below the screen") << keys(40, screen.bottom() - 10, 700, 500);
        QTest::newRow("no size") << keys(40, 40, 0, 500);
        QTest::newRow("not numbers") << QStringList{"Left=a", "Top=40", "Width=700", "Height=500"};
        QTest::newRow("a key missing") << QStringList{"Left=40", "Width=700", "Height=500"};
    }

    void aPlaceOffEveryScreenIsNotRestored() {
        QFETCH(QStringList, window);
        WriteFile(programDir() + StateFile::FileName, "[Window]\r\n" + window.join("\r\n") + "\r\n");
        const auto main = run();
        QCOMPARE(main->frameGeometry().topLeft(), firstRunPlace());
    }

    // Each kind of file is looked for where one was last picked; a kind never picked starts where
    // it always did, and so does one whose folder is gone.
    void fileDialogsStartInTheFolderLastUsed() {
        QVERIFY(QDir(dir->path()).mkpath("commands"));
        QVERIFY(QDir(dir->path()).mkpath("gone"));
        const QString commands = dir->path() + "/commands";
        {
            const auto first = run();
            dialogs.queueOpenFile(commands + "/a.tcf");
            Find<QAction>(*first, "MM_cmdfile")->trigger();
            dialogs.queueSaveFile(dir->path() + "/gone/log.txt");
            Find<QAction>(*first, "MM_SaveLog")->trigger();
            QCOMPARE(dialogs.calls().at(0).request.initialDir, QString("."));
            QCOMPARE(dialogs.calls().back().request.initialDir, QString("."));
            QVERIFY(first->close());
        }
        QVERIFY(QDir(dir->path() + "/gone").removeRecursively());
        dialogs.clear();
        const auto second = run();
        for (const char* action : {"MM_cmdfile", "MM_SaveLog", "N7"})
            Find<QAction>(*second, action)->trigger();
        const std::vector<ScriptedDialogs::Call>& calls = dialogs.calls();
        const auto request = [&](ScriptedDialogs::CallKind kind, const QString& ext) {
            for (const ScriptedDialogs::Call& call : calls)
                if (call.kind == kind && call.request.defaultExt == ext)
                    return call.request;
            return FileDialogRequest{"not shown", {}, {}, {}};
        };
        QCOMPARE(request(ScriptedDialogs::CallKind::OpenFile, "tcf").initialDir, commands);
        QCOMPARE(request(ScriptedDialogs::CallKind::SaveFile, "txt").initialDir, QString("."));
        QCOMPARE(request(ScriptedDialogs::CallKind::OpenFile, "").initialDir, QString());
    }
};

QTEST_MAIN(RememberedStateTest)
#include "remembered_state_test.moc"
