// The bus scan dialog opened from the main window, against simulated devices that hear only
// their own line speed.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/ini_profile.h"
#include "platform/ui/log_list_box.h"
#include "platform/ui/talign_edit.h"
#include "protocol/bus_scan.h"
#include "protocol/ui/bus_scan_form.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

struct Row {
    QString address, speed, type, version, serial;
    bool operator==(const Row&) const = default;
};

QList<Row> rows(const BusScanForm& form) {
    QList<Row> out;
    const auto text = [&form](int row, int column) {
        const QTableWidgetItem* item = form.GridDevices->item(row, column);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < form.GridDevices->rowCount(); ++r)
        out.append({text(r, 0), text(r, 1), text(r, 2), text(r, 3), text(r, 4)});
    return out;
}

} // namespace

class BusScanTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;

    // Opens the dialog from the menu and runs body while it is up.
    void withScanDialog(const std::function<void(BusScanForm&)>& body) {
        bool ran = false;
        rig->dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            ran = true;
            body(static_cast<BusScanForm&>(dialog));
        });
        Find<QAction>(*rig->main, "MMO_Scan")->trigger();
        QVERIFY(ran);
    }
    static void scan(BusScanForm& form, int first, int last, bool allSpeeds) {
        form.EditAdrFrom->setValue(first);
        form.EditAdrTo->setValue(last);
        form.CheckAllSpeeds->setChecked(allSpeeds);
        QTest::mouseClick(form.BtnScanStart, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.Scan().Running(), 30000);
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        rig->transport->setSpeedHeard(true);
        rig->bus.addDevice(3, SimModel::Korvanta10C, 1111111);
        rig->bus.addDevice(9, SimModel::Korvanta10, 2222222).version = 7;
        rig->bus.addDevice(14, SimModel::Korvanta10CX, 3333333).speedCode = 0x05; // 19200
        SimDevice& spoilt = rig->bus.addDevice(12, SimModel::Korvanta10C, 4444444);
        spoilt.faults.badCrc = true;
    }
    void cleanup() { rig.reset(); }

    void findsExactlyTheDevicesAtEverySpeedAndGivesTheLineBack() {
        withScanDialog([this](BusScanForm& form) {
            scan(form, 1, 16, true);
            QCOMPARE(rows(form), (QList<Row>{{"3 (03h)", "9600", "Korvanta10C", "12", "01 111 111"},
                                             {"9 (09h)", "9600", "Korvanta10", "7", "02 222 222"},
                                             {"14 (0Eh)", "19200", "Korvanta10C-X", "12", "03 333 333"}}));
            QVERIFY(form.LabelBadCrc->text().endsWith(": 1"));
            QCOMPARE(form.ProgressScan->value(), 16 * 8);
        });
        // The exchange took none of the scan's answers, and the port is as the scan found it.
        QVERIFY(rig->log().isEmpty());
        QVERIFY(!rig->transport->isOpen());
        QCOMPARE(rig->main->Core().Comm32->BaudRate(), 9600);
        // The exchange has its answers again.
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText("3");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rig->log().size() >= 2, 3000);
        QVERIFY(rig->log().at(1).startsWith("RX:  03 04"));
    }

    void atThePortSpeedOnlyThoseDevicesAnswer() {
        withScanDialog([this](BusScanForm& form) {
            scan(form, 1, 20, false);
            QCOMPARE(form.GridDevices->rowCount(), 2);
            QCOMPARE(form.GridDevices->item(1, 0)->text(), QString("9 (09h)"));
            // Every address read, one identification for each device found, the devices read
            // once; only addresses without a good answer are asked again (after the spoilt one
            // from 12, which may have been two answers that met).
            const QStringList wire = rig->wire();
            QCOMPARE(wire.first(), FrameText("010400010001"));
            for (int address = 1; address <= 20; ++address) {
                const qsizetype reads = wire.count(FrameText(HexByte(address) + "0400010001"));
                QVERIFY(reads >= 1);
                if (address == 3 || address == 9)
                    QCOMPARE(reads, 1);
            }
            QCOMPARE(wire.count(FrameText("0C0400010001")), 2);
            // Identifications go to the devices found only; a window that a loaded machine saw
            // as noisy may be asked once more.
            const QStringList idents = wire.filter(QRegularExpression("^..2B"));
            for (const QString& frame : {FrameText("032B"), FrameText("092B")})
                QVERIFY(idents.count(frame) == 1 || idents.count(frame) == 2);
            QCOMPARE(idents.count(FrameText("032B")) + idents.count(FrameText("092B")), idents.size());
        });
    }

    // 3 answers 30 ms after the request, when the scan has long asked 4, which answers in 2 ms:
    // the late answer is 3's, not 4's, and both are found where they are.
    void aSlowDeviceIsFoundAtItsAddressAndItsQuickNeighbourStays() {
        rig->bus.device(3)->reactionMs = 30;
        rig->bus.addDevice(4, SimModel::Korvanta10, 5555555);
        rig->bus.addDevice(6, SimModel::Korvanta10, 6666666).reactionMs = 200;
        withScanDialog([this](BusScanForm& form) {
            scan(form, 1, 6, false);
            QCOMPARE(rows(form), (QList<Row>{{"3 (03h)", "9600", "Korvanta10C", "12", "01 111 111"},
                                             {"4 (04h)", "9600", "Korvanta10", "12", "05 555 555"},
                                             {"6 (06h)", "9600", "Korvanta10", "12", "06 666 666"}}));
            QVERIFY(form.LabelBadCrc->text().isEmpty());
        });
    }

    // Firmware that leaves the function code out of its identification, with a version of 128
    // or more: the version byte is no exception's function byte, and nothing of the answer is
    // left over for the next address.
    void aNineByteIdentificationWithAHighVersionIsNoException() {
        SimDevice& nine = *rig->bus.device(3);
        nine.nineByteIdent = true;
        nine.version = 0x91;
        rig->bus.addDevice(4, SimModel::Korvanta10, 5555555);
        withScanDialog([this](BusScanForm& form) {
            scan(form, 2, 5, false);
            QCOMPARE(rows(form), (QList<Row>{{"3 (03h)", "9600", "Korvanta10C", "145", "01 111 111"},
                                             {"4 (04h)", "9600", "Korvanta10", "12", "05 555 555"}}));
            QVERIFY(form.LabelBadCrc->text().isEmpty());
        });
    }

    // A device 40 ms slow answers within the lengthened wait: no second read for it.
    void theUserCanLengthenTheWait() {
        rig->bus.device(3)->reactionMs = 40;
        withScanDialog([this](BusScanForm& form) {
            QCOMPARE(form.EditExtraWait->value(), 0);
            form.EditExtraWait->setValue(60);
            scan(form, 2, 4, false);
            QCOMPARE(form.GridDevices->rowCount(), 1);
            QVERIFY(form.GridDevices->item(0, 4));
            QCOMPARE(form.GridDevices->item(0, 4)->text(), QString("01 111 111"));
            QCOMPARE(rig->wire(), (QStringList{FrameText("020400010001"), FrameText("030400010001"),
                                               FrameText("032B"), FrameText("040400010001")}));
        });
    }

    void anEchoingAdapterFindsTheSameDevices() {
        rig->transport->setEcho(true);
        Find<QAction>(*rig->main, "MMO_Echo")->trigger();
        withScanDialog([this](BusScanForm& form) {
            scan(form, 1, 10, false);
            QCOMPARE(form.GridDevices->rowCount(), 2);
            QVERIFY(form.GridDevices->item(1, 4));
            QCOMPARE(form.GridDevices->item(1, 4)->text(), QString("02 222 222"));
            QVERIFY(form.LabelBadCrc->text().isEmpty());
        });
    }

    void cancelStopsAtOnce() {
        withScanDialog([this](BusScanForm& form) {
            form.CheckAllSpeeds->setChecked(true);
            QTest::mouseClick(form.BtnScanStart, Qt::LeftButton);
            QTRY_VERIFY(form.Scan().Done() >= 5);
            QTest::mouseClick(form.BtnScanCancel, Qt::LeftButton);
            QVERIFY(!form.Scan().Running());
            QVERIFY(!rig->transport->isOpen());
            const qsizetype sent = rig->bus.requests().size();
            QTest::qWait(200);
            QCOMPARE(rig->bus.requests().size(), sent);
            QVERIFY(form.BtnScanStart->isEnabled());
            QVERIFY(!form.BtnScanCancel->isEnabled());
        });
        QCOMPARE(rig->main->Core().Comm32->BaudRate(), 9600);
    }

    void aDoubleClickTakesAddressAndSpeed() {
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(true);
        withScanDialog([this](BusScanForm& form) {
            scan(form, 13, 15, true);
            QCOMPARE(form.GridDevices->rowCount(), 1);
            form.GridDevicesDblClick(0);
        });
        QCOMPARE(Find<TAlignEdit>(*rig->main, "EditAdres")->Text(), QString("0E"));
        QCOMPARE(rig->main->Core().Comm32->BaudRate(), 19200);
        QCOMPARE(IniProfile(rig->programDir() + "settings.ini").ReadString("Port", "BoudRate", ""),
                 QString("4"));
    }

    // The slowest and the fastest device speed: the port dialog lists both, so the speed found
    // is stored and the port runs at it after the next start too.
    void aDeviceAtTheEdgeSpeedsIsTakenAndItsSpeedStored() {
        struct Case {
            int speedCode, baud, position;
        };
        for (const Case c : {Case{0x01, 1200, 13}, Case{0x08, 230400, 14}}) {
            rig->bus.device(14)->speedCode = c.speedCode;
            withScanDialog([](BusScanForm& form) {
                scan(form, 14, 14, true);
                QCOMPARE(form.GridDevices->rowCount(), 1);
                form.GridDevicesDblClick(0);
            });
            QCOMPARE(rig->main->Core().Comm32->BaudRate(), c.baud);
            QCOMPARE(IniProfile(rig->programDir() + "settings.ini").ReadInteger("Port", "BoudRate", -1),
                     c.position);
        }
    }

    // The next scan starts with the range and speeds of the last one, also after a restart (the
    // dialog is made anew each time and keeps nothing itself).
    void theLastRangeAndSpeedsComeBack() {
        withScanDialog([](BusScanForm& form) {
            QCOMPARE(form.EditAdrFrom->value(), 1);
            QCOMPARE(form.EditAdrTo->value(), 247);
            QVERIFY(!form.CheckAllSpeeds->isChecked());
            scan(form, 9, 8, true);
        });
        withScanDialog([](BusScanForm& form) {
            QCOMPARE(form.EditAdrFrom->value(), 9);
            QCOMPARE(form.EditAdrTo->value(), 8);
            QVERIFY(form.CheckAllSpeeds->isChecked());
            scan(form, 2, 5, false);
        });
        withScanDialog([](BusScanForm& form) {
            QCOMPARE(form.EditAdrFrom->value(), 2);
            QCOMPARE(form.EditAdrTo->value(), 5);
            QVERIFY(!form.CheckAllSpeeds->isChecked());
        });
    }
};

QTEST_MAIN(BusScanTest)
#include "bus_scan_test.moc"
