// An installed program keeps "settings.ini" and its lists in the per-user folder, never beside
// its executable.
#include "find_control.h"
#include "main_rig.h"

#include "link/shared_state.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <unistd.h>

class InstalledProgramDirTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at a separate test location, so the per-user folder this
    // test deletes is not the user's real one.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Two ways of not writing beside the executable: a prefix layout with a share folder, and a
    // bin folder the owner may not write.
    void firstStartWritesTheSettingsIntoThePerUserFolder_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed under a prefix") << true;
        QTest::newRow("folder that cannot be written") << false;
    }

    void firstStartWritesTheSettingsIntoThePerUserFolder() {
        QFETCH(bool, installed);
        const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The per-user folder is removed first, so each row starts the program as if for the first
        // time.
        QDir(userDir).removeRecursively();
        QTemporaryDir prefix;
        QDir(prefix.path()).mkpath("bin");
        if (installed) {
            QDir(prefix.path()).mkpath("share/konfigurator");
            // The device list placed under share/konfigurator is expected to turn up in the
            // per-user folder, as checked further down.
            WriteFile(prefix.filePath("share/konfigurator/tip_device.txt"),
                      ";перечень модификаций аппаратного исполнения\r\n", true);
        } else {
            // A root process can still write into a folder without write permission, which would
            // defeat this row.
            if (geteuid() == 0)
                QSKIP("root may write into any folder");
            QFile::setPermissions(prefix.filePath("bin"), QFile::ReadOwner | QFile::ExeOwner);
        }

        ScriptedDialogs dialogs;
        SimBus bus;
        TMainOptions options;
        options.executableDir = prefix.filePath("bin");
        options.showSplash = false;
        bool dialogShown = false;
        // The first start shows a port dialog. The callback records that it appeared and cancels
        // it.
        dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            dialogShown = true;
            QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
        });
        {
            // The window lives in its own block, so the file checks after the block run once it is
            // destroyed.
            TMain main(dialogs, std::make_unique<SimTransport>(bus), options);
            QCOMPARE(main.Core().State.ProgramDir, userDir + "/");
            QCOMPARE(main.HelpFileOfProgramDir(), userDir + "/helpme.chm");
        }
        QVERIFY(dialogShown);
        QVERIFY(QFile::exists(userDir + "/settings.ini"));
        QCOMPARE(QFile::exists(userDir + "/tip_device.txt"), installed);
        // Even hidden entries count: nothing at all may be left in bin.
        QVERIFY(QDir(prefix.filePath("bin")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

        // The next start finds its settings there: no port dialog.
        dialogShown = false;
        TMain again(dialogs, std::make_unique<SimTransport>(bus), options);
        QVERIFY(!dialogShown);
        QDir(userDir).removeRecursively();
        // Restores write permission so QTemporaryDir can delete the prefix when it goes out of
        // scope.
        QFile::setPermissions(prefix.filePath("bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(InstalledProgramDirTest)
#include "installed_program_dir_test.moc"
