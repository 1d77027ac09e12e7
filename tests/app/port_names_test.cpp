// Ports as people know them: what the system knows of each port, a port path typed by hand, and
// the hint when the user may not open the port.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "link/ui/config_form.h"
#include "platform/comm32.h"
#include "platform/error_explanation_rules.h"
#include "platform/ini_profile.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Checks port handling on a fresh MainRig whose simulated bus has a device at address 17: the port
// dialog's list, tooltips and info label built from the transport's descriptions; a hand-typed
// path that is saved, applied to Comm32 and then used when the port opens; a typed path that is no
// device, which is refused and leaves settings.ini untouched; and a permission failure whose error
// box carries the hint. withPortDialog opens the dialog through the MMO_Port menu action and runs
// the test's steps while it is shown, and storedPort reads the saved port back from settings.ini.
class PortNamesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;

    // Any test steps must be done inside body, because the hook runs them only while the dialog is
    // shown. QVERIFY(ran) fails the test if the action never showed a dialog. The cast assumes the
    // shown dialog is a TConfigForm.
    void withPortDialog(const std::function<void(TConfigForm&)>& body) {
        bool ran = false;
        rig->dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            ran = true;
            body(static_cast<TConfigForm&>(dialog));
        });
        Find<QAction>(*rig->main, "MMO_Port")->trigger();
        QVERIFY(ran);
    }
    QString storedPort() const {
        // Gives an empty string when the file or its Port key is missing.
        return IniProfile(rig->programDir() + "settings.ini").ReadString("Port", "Port", "");
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        // The poll in aPathTypedByHandIsUsed addresses this device.
        rig->bus.addDevice(17);
    }
    void cleanup() { rig.reset(); }

    void eachPortSaysWhatTheSystemKnowsOfIt() {
        const QString stable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        rig->transport->setAvailablePorts({"/dev/ttyS0", "/dev/ttyUSB0", stable});
        rig->transport->setPortDescriptions({{"/dev/ttyUSB0", "FTDI, FT232R USB UART, S/N A50285BI"},
                                             {stable, "/dev/ttyUSB0, FTDI, FT232R USB UART, S/N A50285BI"}});
        WriteFile(rig->programDir() + "settings.ini", "[Port]\r\nPort=/dev/ttyUSB0\r\n");
        withPortDialog([&](TConfigForm& form) {
            QCOMPARE(form.ListPort->count(), 3);
            // /dev/ttyS0 was given no description, so its item has no tooltip.
            QCOMPARE(form.ListPort->item(0)->toolTip(), QString());
            QCOMPARE(form.ListPort->item(2)->text(), stable);
            // The by-id path's description begins with the node it resolves to, while the label
            // for the stored /dev/ttyUSB0 shows that port's own description.
            QCOMPARE(form.ListPort->item(2)->toolTip(),
                     QString("/dev/ttyUSB0, FTDI, FT232R USB UART, S/N A50285BI"));
            // The stored port is the current entry, so its description is shown at once.
            QCOMPARE(form.LabelPortInfo->text(), QString("FTDI, FT232R USB UART, S/N A50285BI"));
            form.ListPort->setCurrentRow(0);
            // Choosing a port with no description empties the label.
            QCOMPARE(form.LabelPortInfo->text(), QString());
        });
    }

    void aPathTypedByHandIsUsed() {
        const QString link = rig->programDir() + "ttyLINK";
        // The link is not among the available ports, so the form can accept it only because the
        // transport reports it as an unlisted terminal.
        rig->transport->setUnlistedTerminals({link});
        withPortDialog([&](TConfigForm& form) {
            QTest::keyClicks(form.EditPortPath, link);
            QTest::mouseClick(form.ButtonSaveSet, Qt::LeftButton);
        });
        QCOMPARE(storedPort(), link);
        QCOMPARE(rig->main->Core().Comm32->CommPort(), link);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText("17");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        // The poll is sent only after the port opens, so entries in the log show the exchange ran,
        // within ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(rig->log().size() >= 2, 10000);
        // The transport was opened with the typed path, not a listed port.
        QCOMPARE(rig->transport->settings().port, link);
        QVERIFY(rig->dialogs.messages().isEmpty());
    }

    void aTypedPathThatIsNoDeviceIsRefusedAndNothingSaved() {
        const QString before = storedPort();
        withPortDialog([&](TConfigForm& form) {
            QTest::keyClicks(form.EditPortPath, "/dev/ttyNOPE");
            QTest::mouseClick(form.ButtonSaveSet, Qt::LeftButton);
            // A refused save keeps the form open.
            QVERIFY(form.isVisible());
        });
        QCOMPARE(rig->dialogs.messages(), QStringList{TConfigForm::PortNotFoundMessage.arg("/dev/ttyNOPE")});
        QCOMPARE(storedPort(), before);
        // The live port stays "SIM", the one the rig starts with.
        QCOMPARE(rig->main->Core().Comm32->CommPort(), QString("SIM"));
    }

    void lackOfPermissionAddsTheHintToTheComponentsText() {
        rig->transport->setOpenFailure(OpenFailure::NoPermission);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText("17");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_COMPARE(rig->dialogs.messages().size(), 1);
        const QStringList lines = rig->dialogs.messages().first().split('\n');
        // The box holds the open error and the hint, one per line.
        QCOMPARE(lines, (QStringList{"Oшибка открытия com порта!", PortPermissionHint("SIM")}));
        QVERIFY(PortPermissionHint("SIM").contains("dialout"));
        QVERIFY(PortPermissionHint("SIM").contains("порту SIM"));
        // The port never opened, so nothing reached the log.
        QVERIFY(rig->log().isEmpty());
    }
};

QTEST_MAIN(PortNamesTest)
#include "port_names_test.moc"
