// A stored request goes over the real serial path: a command file opened in the file dialog, an
// entry clicked, "Отправить", and korvanta-sim answering as its own process.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/command_panel.h"
#include "commands/ui/request_fields.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "platform/ui/talign_edit.h"

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class CommandFileSendTest : public QObject {
    Q_OBJECT

private slots:
    void pickedCommandGoesOverTheLine() {
        SimWindow rig({"--device", "17:10C:1234567", "--baud", "9600"});
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        ScriptedDialogs& dialogs = rig.dialogs;
        const QString commands = rig.path("service.tcf");
        WriteFile(commands, "Identification;2B;\r\nRead registers;04;00010002\r\n");

        TMain& main = rig.main();
        main.show();
        // The status panel shows the link path and 9600 bit/s only once the window has taken the
        // port settings, so nothing is sent before then.
        QTRY_VERIFY(Find<QLabel>(main, "StatusPanel1")->text().startsWith(sim.linkPath + ", 9600, 8, нет, нет, 1"));

        // The queued file answers the open dialog that the command-file button brings up.
        dialogs.queueOpenFile(commands);
        QTest::mouseClick(Find<QToolButton>(main, "btnCmdFile"), Qt::LeftButton);
        QListWidget* list = Find<QListWidget>(main, "ListCommand");
        QCOMPARE(list->count(), 2);
        // Entries are numbered from 1, so the second row of the file is item 1, shown as "2 Read
        // registers".
        QCOMPARE(list->item(1)->text(), QString("2 Read registers"));

        RequestFields& f = *Find<RequestFields>(main, "RequestFields");
        f.EditAdres->setFocus();
        // The address is typed before the entry is clicked. The click fills only the function and
        // data fields, and the typed 17 stays.
        QTest::keyClicks(f.EditAdres, "17");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(f.ComboboxCommand->Text(), QString("4"));
        QCOMPARE(f.EditData->Text(), QString("00010002"));
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(Find<LogListBox>(main, "ListBox1")->Count(), 2, 10000);
        // Decimal address 17 goes out as 0x11, followed by function 04, the entry's data and two
        // trailing bytes.
        QCOMPARE(Find<LogListBox>(main, "ListBox1")->Line(0), QString("TX:  110400010002229B"));
        QVERIFY2(Find<LogListBox>(main, "ListBox1")->Line(1).startsWith("RX:  11 04 04 11 04 "),
                 qPrintable(Find<LogListBox>(main, "ListBox1")->Line(1)));
        // The simulator logged exactly this one request, the same bytes as the TX line, so nothing
        // else went over the line.
        QCOMPARE(sim.loggedRequests(), QStringList{"11 04 00 01 00 02 22 9B"});
        QVERIFY(dialogs.messages().isEmpty());
    }
};

QTEST_MAIN(CommandFileSendTest)
#include "command_file_send_test.moc"
