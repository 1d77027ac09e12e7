// The whole serial path: korvanta-sim as its own process, the main window with its real serial
// component on the simulator's link, named in the program directory's "settings.ini".
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "platform/ui/log_list_box.h"
#include "platform/qt_serial_transport.h"
#include "scripted_dialogs.h"
#include "protocol/ui/answer_panel.h"
#include "platform/ui/talign_edit.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Drives the main window with keystrokes, as a user would, and checks one typed register read at
// both ends of the line: the program's log and the simulator's own request log.
class ManualSendTest : public QObject {
    Q_OBJECT

private slots:
    void typedRegisterReadGoesOverTheLine() {
        SimWindow rig({"--device", "17:10C:1234567", "--baud", "9600"});
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        ScriptedDialogs& dialogs = rig.dialogs;
        TMain& main = rig.main();
        main.show();
        QVERIFY(dialogs.messages().isEmpty());
        // The window opens the simulator's link after showing, so the status panel is polled until
        // it names that link and the 9600 bit/s the simulator was started with.
        QTRY_VERIFY(Find<QLabel>(main, "StatusPanel1")->text().startsWith(sim.linkPath + ", 9600, 8, нет, нет, 1"));

        RequestFields& f = *Find<RequestFields>(main, "RequestFields");
        f.EditAdres->setFocus();
        // Address 17 is typed in decimal and goes out as 11 hex, as the TX line below shows: 11 04
        // 00010002 followed by the checksum 229B.
        QTest::keyClicks(f.EditAdres, "17");
        QTest::keyClicks(f.ComboboxCommand, "4");
        QTest::keyClicks(f.EditData, "00010002");
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);

        // Two lines: one TX for the request and one RX for the answer.
        QTRY_COMPARE_WITH_TIMEOUT(Find<LogListBox>(main, "ListBox1")->Count(), 2, 10000);
        QCOMPARE(Find<LogListBox>(main, "ListBox1")->Line(0), QString("TX:  110400010002229B"));
        // Only the head of the answer is fixed: address 11, function 04, byte count 04, then the
        // first register starting 11 04; the rest of the line is not checked.
        QVERIFY2(Find<LogListBox>(main, "ListBox1")->Line(1).startsWith("RX:  11 04 04 11 04 "), qPrintable(Find<LogListBox>(main, "ListBox1")->Line(1)));
        QCOMPARE(sim.loggedRequests(), QStringList{"11 04 00 01 00 02 22 9B"});
        // No dialog was raised during the exchange, so no error was reported.
        QVERIFY(dialogs.messages().isEmpty());
    }
};

QTEST_MAIN(ManualSendTest)
#include "manual_send_test.moc"
