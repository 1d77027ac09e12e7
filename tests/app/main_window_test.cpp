// The main window as it comes up: its controls, their first state, placement, keys and closing.
#include "find_control.h"
#include "main_rig.h"

#include "app/tlogo.h"
#include "commands/ui/command_panel.h"
#include "commands/ui/request_fields.h"
#include "firmware/ui/firmware_panel.h"
#include "link/exchange.h"
#include "platform/comm32.h"
#include "platform/handler_guard.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTime>
#include <QToolButton>

// Each test builds its own rig or splash on the stack, so every window is destroyed when its test
// returns.
class MainWindowTest : public QObject {
    Q_OBJECT

    template <typename T = QWidget>
    T* find(TMain& main, const char* name) {
        T* w = main.findChild<T*>(name);
        if (!w)
            qWarning("no control %s", name);
        return w;
    }

private slots:
    // Object names are the keys every other test looks controls up by, so each name is checked
    // along with its caption or title.
    void everyControlHasItsNameCaptionAndFirstState() {
        MainRig rig;
        TMain& m = *rig.main;
        QCOMPARE(m.objectName(), QString("Main"));
        QCOMPARE(m.windowTitle(), QString("Конфигуратор  Версия:  1.0.2 ( build 012 )"));

        struct Caption {
            const char* name;
            const char* text;
        };
        for (const Caption& c : {Caption{"BtnAdrSend", "Опрос"}, {"SpeedButton1", "Отправить"},
                                 {"CheckBoxHEXAdr", "HEX"}, {"CheckBoxHEXCommand", "HEX"}, {"Button1", "Очистить"},
                                 {"BtnAnsSend", "Отправить"}, {"BtnTimeSend", "Отправить"},
                                 {"BtnRegSend", "Отправить"}, {"BtnSNSend", "Отправить"},
                                 {"BitBtnFW", "Обновить прошивку"}, {"BitBtnFWCancel", "Отмена"}}) {
            auto* b = find<QAbstractButton>(m, c.name);
            QVERIFY2(b, c.name);
            QCOMPARE(b->text(), QString(c.text));
        }
        for (const Caption& c : {Caption{"Label3", "Адрес"}, {"Label2", "Команда"}, {"Label1", "Данные (HEX)"},
                                 {"lbl1", "Адрес (Dec)"}, {"lbl2", "Поток"}, {"Label6", "Тип устройства"},
                                 {"Label7", "Серийный номер"}, {"LabelFW", "Обновление прошивки"}}) {
            auto* l = find<QLabel>(m, c.name);
            QVERIFY2(l, c.name);
            QCOMPARE(l->text(), QString(c.text));
        }
        for (const Caption& c : {Caption{"grp1", "Опрос"}, {"GroupBox1", "Ответ"}, {"GroupBox2", "Регистр состояния"},
                                 {"GroupBox3", "Регистр управления"}}) {
            auto* g = find<QGroupBox>(m, c.name);
            QVERIFY2(g, c.name);
            QCOMPARE(g->title(), QString(c.text));
        }
        // Two rows of eight bit boxes, one per register, numbered 0 to 7.
        for (int bit = 0; bit < 8; ++bit) {
            QVERIFY(m.findChild<QCheckBox*>(QString("CheckRSD%1").arg(bit)));
            QVERIFY(m.findChild<QCheckBox*>(QString("CheckRU%1").arg(bit)));
        }
        // The four write buttons start disabled, while poll and send start enabled.
        for (const char* name : {"BtnAnsSend", "BtnTimeSend", "BtnRegSend", "BtnSNSend"})
            QVERIFY2(!find(m, name)->isEnabled(), name);
        QVERIFY(Find<QPushButton>(m, "BtnAdrSend")->isEnabled());
        QVERIFY(Find<QPushButton>(m, "SpeedButton1")->isEnabled());
        // The firmware controls and the three lists start hidden.
        for (const char* name : {"LabelFW", "ProgressBarFW1", "AlignEditFW", "BitBtnFW", "BitBtnFWCancel",
                                 "ListFullCmd", "CheckListBox1", "ListBox0"})
            QVERIFY2(find(m, name)->isHidden(), name);

        struct Hint {
            const char* name;
            const char* text;
        };
        // Tooltips are compared character for character, exactly as the window shows them.
        for (const Hint& h : {Hint{"btnCmdFile", "Открыть файл команд"}, {"BtnSave", "Сохранить команды в файл"},
                              {"BtnAddCommand", "Добавитькоманду в список"},
                              {"BtnEdit", "Редактировать выделенную уоманду"},
                              {"BtnDel", "Удалить выделенную команду"}})
            QCOMPARE(find(m, h.name)->toolTip(), QString(h.text));

        // Eight speeds from 1200 to 230400.
        QCOMPARE(Find<QComboBox>(m, "AnswerSpeed")->count(), 8);
        QCOMPARE(Find<QComboBox>(m, "AnswerSpeed")->itemText(0), QString("1200"));
        QCOMPARE(Find<QComboBox>(m, "AnswerSpeed")->itemText(7), QString("230400"));
        QCOMPARE(Find<QLabel>(m, "StatusPanel0")->width(), 50);
        QVERIFY(Find<QLabel>(m, "StatusPanel0")->text().isEmpty());
        // File names are kept bare; only the help file is joined to the program directory.
        QCOMPARE(m.Core().State.CommandFileName, QString("lqazswistcommand.txt"));
        QCOMPARE(m.Core().State.DeviceTypeFileName, QString("tip_device.txt"));
        QCOMPARE(m.Core().State.SerialListFileName, QString("sn_device.txt"));
        QCOMPARE(m.Core().State.ProgramDir, rig.programDir());
        QCOMPARE(m.HelpFileOfProgramDir(), rig.programDir() + "helpme.chm");
        // The timers exist as named children of the window.
        QCOMPARE(m.findChild<QObject*>("Delay")->property("objectName").toString(), QString("Delay"));
        QVERIFY(m.findChild<QObject*>("TimeOut"));
        QVERIFY(m.findChild<QObject*>("TimerStatus"));
        QVERIFY(m.findChild<QObject*>("Pause100"));
        QVERIFY(m.findChild<QObject*>("TimerFW"));
    }

    void menuItems() {
        MainRig rig(false);
        TMain& m = *rig.main;
        struct Item {
            QAction* action;
            const char* name;
            const char* text;
        };
        for (const Item& i : {Item{Find<QAction>(m, "MM_cmdfile"), "MM_cmdfile", "Открыть файл команд"},
                              {Find<QAction>(m, "N5"), "N5", "Сохранить команды как ..."}, {Find<QAction>(m, "N4"), "N4", "Открыть файл данных"},
                              {Find<QAction>(m, "N7"), "N7", "Обновить FirmWare ( Hex )"}, {Find<QAction>(m, "MM_Exit"), "MM_Exit", "&Выход"},
                              {Find<QAction>(m, "MMO_Port"), "MMO_Port", "Порт..."}, {Find<QAction>(m, "MM_AddCommand"), "MM_AddCommand", "Добавить..."},
                              {Find<QAction>(m, "N3"), "N3", "Справка"}, {Find<QAction>(m, "N6"), "N6", "Поддержка"}}) {
            QCOMPARE(i.action->objectName(), QString(i.name));
            QCOMPARE(i.action->text(), QString(i.text));
        }
        // Only these six actions are checked for an icon.
        for (QAction* a : {Find<QAction>(m, "MM_cmdfile"), Find<QAction>(m, "N5"), Find<QAction>(m, "N4"), Find<QAction>(m, "MMO_Port"), Find<QAction>(m, "MM_AddCommand"), Find<QAction>(m, "N3")})
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        QCOMPARE(Find<QMenu>(m, "MM_File")->title(), QString("&Файл"));
        QCOMPARE(Find<QMenu>(m, "MM_Options")->title(), QString("&Опции"));
        QCOMPARE(Find<QMenu>(m, "BaseCommand")->title(), QString("Команды"));
        QCOMPARE(Find<QMenu>(m, "N1")->title(), QString("Помощь"));
        QCOMPARE(Find<QMenu>(m, "BaseDevice")->title(), QString("Устройства"));
        QStringList models;
        for (QAction* a : Find<QMenu>(m, "BaseDevice")->actions())
            models << a->text();
        // Device models are listed in this order.
        QCOMPARE(models, (QStringList{"Korvanta10", "Korvanta10C", "Korvanta10C-X", "Korvanta10C-X-H"}));
    }

    // Values put into the fields before the window is shown must be cleared by its first
    // activation.
    void firstActivationSetsTheFieldsOnce() {
        MainRig rig(false);
        TMain& m = *rig.main;
        Find<TAlignEdit>(m, "EditAdres")->SetText("17");
        Find<QCheckBox>(m, "CheckBoxHEXCommand")->setChecked(true);
        Find<TAlignEdit>(m, "EditSN")->SetText("5");
        Find<QToolButton>(m, "BtnEdit")->setEnabled(true);
        // Reading the time before and after lets a minute boundary during activation still match
        // either side.
        const QString before = QTime::currentTime().toString("HH:mm");
        m.show();
        m.activateWindow();
        QTRY_VERIFY(m.FieldsInitialised());
        const QString after = QTime::currentTime().toString("HH:mm");
        QVERIFY(Find<EditField>(m, "EditData")->Text().isEmpty());
        QVERIFY(Find<TAlignEdit>(m, "EditAdres")->Text().isEmpty());
        QVERIFY(Find<TAlignEdit>(m, "ComboboxCommand")->Text().isEmpty());
        QVERIFY(Find<TAlignEdit>(m, "EditAnswerAdr")->Text().isEmpty());
        QVERIFY(Find<TAlignEdit>(m, "EditTypeDevice")->Text().isEmpty());
        QVERIFY(Find<TAlignEdit>(m, "EditSN")->Text().isEmpty());
        QVERIFY(!Find<QCheckBox>(m, "CheckBoxHEXAdr")->isChecked());
        QVERIFY(!Find<QCheckBox>(m, "CheckBoxHEXCommand")->isChecked());
        QVERIFY(!Find<QToolButton>(m, "BtnEdit")->isEnabled());
        QVERIFY(!Find<QToolButton>(m, "BtnDel")->isEnabled());
        QVERIFY(!Find<TAlignEdit>(m, "EditTypeDevice")->isEnabled());
        QVERIFY(!Find<TAlignEdit>(m, "EditSN")->isEnabled());
        QVERIFY(Find<TMyMaskEdit>(m, "EditTime")->Text() == before || Find<TMyMaskEdit>(m, "EditTime")->Text() == after);
        QCOMPARE(Find<QDateEdit>(m, "DateTimePicker1")->date(), QDate::currentDate());
        // EditTime sits in the answer group box at (288, 40), 79 pixels wide.
        QCOMPARE(Find<TMyMaskEdit>(m, "EditTime")->parentWidget(), static_cast<QWidget*>(Find<AnswerPanel>(m, "GroupBox1")));
        QCOMPARE(Find<TMyMaskEdit>(m, "EditTime")->geometry().topLeft(), QPoint(288, 40));
        QCOMPARE(Find<TMyMaskEdit>(m, "EditTime")->width(), 79);

        // A box closing gives the focus back: that is no new first activation.
        Find<TAlignEdit>(m, "EditAdres")->SetText("17");
        // A later activation leaves the fields alone: "17" survives, so initialisation runs once.
        m.FormActivate();
        QCOMPARE(Find<TAlignEdit>(m, "EditAdres")->Text(), QString("17"));
    }

    void splashIsCentredAndClosesByItselfOrByAKey() {
        Tlogo logo;
        const QRect screen = logo.screen()->geometry();
        QCOMPARE(logo.geometry().center(), screen.center());
        QCOMPARE(logo.size(), QSize(966, 220));
        // The timer is already running at construction, before the splash is shown.
        QCOMPARE(logo.Timer1->Interval(), 2000);
        QVERIFY(logo.Timer1->Enabled());
        logo.show();
        QTest::keyClick(&logo, Qt::Key_A);
        QVERIFY(!logo.isVisible());

        // With no input, exec returns only when the 2000 ms timer ends it; 1990 leaves 10 ms for
        // timer slack.
        Tlogo waiting;
        QElapsedTimer clock;
        clock.start();
        waiting.exec();
        QVERIFY(clock.elapsed() >= 1990);
    }

    void splashClosesOnAClickBesideThePictureOnly() {
        Tlogo logo;
        logo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logo));
        // (400, 100) lies inside the 961 by 217 picture, so the click is taken by it and the
        // splash stays open.
        QTest::mouseClick(logo.Image1, Qt::LeftButton, {}, QPoint(400, 100));
        QVERIFY(logo.isVisible());
        // The window is 966 x 220, the picture 961 x 217: the strip at the right is the surface.
        QTest::mouseClick(&logo, Qt::LeftButton, {}, QPoint(964, 100));
        QVERIFY(!logo.isVisible());
        // A click on the surface closes the splash with Accepted.
        QCOMPARE(logo.result(), int(QDialog::Accepted));
    }

    void splashIsAFramelessSeeThroughWindowWithTheLogo() {
        Tlogo logo;
        QVERIFY(logo.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(logo.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(logo.Image1->geometry(), QRect(0, 0, 961, 217));
        // The pixmap is drawn from the top-left corner at its own size, 956 by 221.
        QCOMPARE(logo.Image1->pixmap().size(), QSize(956, 221));
        QCOMPARE(logo.Image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    void picturesLoadAtTheirSizesThroughThePngAndJpegReaders() {
        QImageReader png(":/resources/logo.png");
        QCOMPARE(png.format(), QByteArray("png"));
        const QImage logo = png.read();
        QCOMPARE(logo.size(), QSize(956, 221));
        QVERIFY(logo.hasAlphaChannel());
        // See-through around the lettering, opaque on the mark, and no pure white anywhere: white
        // is the splash window's see-through colour.
        QCOMPARE(qAlpha(logo.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(logo.pixel(110, 110)), 255);
        bool white = false;
        // The loops stop at the first pure-white pixel.
        for (int y = 0; y < logo.height() && !white; ++y)
            for (int x = 0; x < logo.width() && !white; ++x)
                white = logo.pixel(x, y) == qRgba(255, 255, 255, 255);
        QVERIFY(!white);

        QImageReader jpeg(":/resources/support.jpg");
        QCOMPARE(jpeg.format(), QByteArray("jpeg"));
        const QImage wide = jpeg.read();
        QCOMPARE(wide.size(), QSize(1563, 313));
        // The JPEG has no alpha channel, so this picture is fully opaque.
        QVERIFY(!wide.hasAlphaChannel());
    }

    void placedAtTheTopCentre() {
        MainRig rig;
        const QRect screen = rig.main->screen()->geometry();
        // Ten pixels from the top edge of the screen.
        QCOMPARE(rig.main->y(), 10);
        // The frame's margins may only be known once the window is on screen: centred within them.
        QVERIFY(qAbs(rig.main->frameGeometry().center().x() - screen.width() / 2) <= 3);
        QCOMPARE(rig.main->size(), QSize(992, 725));
    }

    void splitterKeepsTheDataFieldTwentyPixelsNarrower() {
        MainRig rig;
        TMain& m = *rig.main;
        // EditData follows Panel1's width minus 20 from the start, before any drag.
        QTRY_COMPARE(Find<EditField>(m, "EditData")->width(), Find<QWidget>(m, "Panel1")->width() - 20);
        Find<QSplitter>(m, "Splitter1")->setSizes({100, 890});
        // Asking for 100 still leaves 310, so Panel1 is held at a minimum width.
        QTRY_COMPARE(Find<QWidget>(m, "Panel1")->width(), 310);
        Find<QSplitter>(m, "Splitter1")->setSizes({400, 590});
        QTRY_COMPARE(Find<QWidget>(m, "Panel1")->width(), 400);
        // 400 minus 20 gives 380: the gap holds after the drag as well.
        QTRY_COMPARE(Find<EditField>(m, "EditData")->width(), 380);
        QCOMPARE(Find<QSplitter>(m, "Splitter1")->handleWidth(), 2);
    }

    void f1ReleasedInAnyFieldRunsHelp() {
        MainRig rig;
        // F1 counts as help only if it triggers the N3 action.
        QSignalSpy help(Find<QAction>(*rig.main, "N3"), &QAction::triggered);
        Find<EditField>(*rig.main, "EditData")->setFocus();
        QTest::keyClick(Find<EditField>(*rig.main, "EditData"), Qt::Key_F1);
        QCOMPARE(help.count(), 1);
        // F2 must not trigger help, so the count stays at one.
        QTest::keyClick(Find<EditField>(*rig.main, "EditData"), Qt::Key_F2);
        QCOMPARE(help.count(), 1);
    }

    void closingClosesThePort() {
        MainRig rig;
        rig.bus.addDevice(0x01);
        // Sending a frame opens the simulated port, so the close below has an open port to shut.
        Guarded(rig.dialogs, [&] { rig.main->Core().Exchange->SendFrame("01", "04", "00010002"); });
        QVERIFY(rig.transport->isOpen());
        Find<QAction>(*rig.main, "MM_Exit")->trigger();
        // Exit closes the port as well as the window.
        QVERIFY(!rig.transport->isOpen());
        QVERIFY(!rig.main->isVisible());
    }
};

// Builds the application and runs every private slot in order.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
