// A port path typed by hand into the port dialog, used over the real serial path: the link of
// korvanta-sim, which the system's port list does not hold.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "link/ui/config_form.h"
#include "platform/comm32.h"
#include "platform/ini_profile.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TypedPortTest : public QObject {
    Q_OBJECT

private slots:
    void aTypedLinkPathIsSavedOpenedAndAnswers() {
        // The simulator is started with one device at 9600 baud, and the rig supplies the main
        // window, a temporary program directory and the link path the simulator listens on.
        SimWindow rig({"--device", "17:10C:1234567", "--baud", "9600"});
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        const QTemporaryDir& dir = rig.dir;
        // Settings that name a port this machine does not have.
        WriteFile(rig.path("settings.ini"), "[Port]\r\nPort=/dev/ttyNOTHERE\r\nBoudRate=2\r\nStreem=2\r\n");
        TMain& main = rig.main();
        // The window must not already use the link, or the equality checks after the dialog would
        // pass without the typed path doing anything.
        QVERIFY(main.Core().Comm32->CommPort() != sim.linkPath);

        // The port list must not offer the link, so the only way the window can reach it is the
        // path typed into EditPortPath and saved with ButtonSaveSet.
        rig.dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            auto& form = static_cast<TConfigForm&>(dialog);
            QVERIFY(!form.ListPort->findItems(sim.linkPath, Qt::MatchExactly).size());
            QTest::keyClicks(form.EditPortPath, sim.linkPath);
            QTest::mouseClick(form.ButtonSaveSet, Qt::LeftButton);
        });
        // The checks that follow run straight after the trigger, so they rely on the scripted
        // handler having typed and saved the path within this call.
        Find<QAction>(main, "MMO_Port")->trigger();
        // The typed path is both written to the settings file and set as the live port.
        QCOMPARE(IniProfile(dir.path() + "/settings.ini").ReadString("Port", "Port", ""), sim.linkPath);
        QCOMPARE(main.Core().Comm32->CommPort(), sim.linkPath);

        Find<TAlignEdit>(main, "EditAdres")->SetText("17");
        QTest::mouseClick(Find<QPushButton>(main, "BtnAdrSend"), Qt::LeftButton);
        // The log needs at least two lines, the request and its answer; Line(1) is the answer,
        // whose first byte 11 is 17 in hex.
        QTRY_VERIFY_WITH_TIMEOUT(Find<LogListBox>(main, "ListBox1")->Count() >= 2, 10000);
        QVERIFY2(Find<LogListBox>(main, "ListBox1")->Line(1).startsWith("RX:  11 04 04 11 04"),
                 qPrintable(Find<LogListBox>(main, "ListBox1")->Line(1)));
        // The simulator's first logged request shows that the frame really travelled over the
        // typed link.
        QCOMPARE(sim.loggedRequests().value(0), QString("11 04 00 01 00 02 22 9B"));
    }
};

QTEST_MAIN(TypedPortTest)
#include "typed_port_test.moc"
