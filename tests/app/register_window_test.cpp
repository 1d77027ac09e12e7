// The window's serial-number write with a line's register set, beside the same write without
// one: the same frames, boxes and list lines, and the register's rows besides. A PostgreSQL server
// of the test's own; the in-process simulator.
#include "find_control.h"
#include "main_rig.h"
#include "pg_cluster.h"

#include "commands/ui/request_fields.h"
#include "platform/cp1251_text.h"
#include "platform/ui/log_list_box.h"
#include "protocol/serial_list.h"
#include "protocol/ui/answer_panel.h"
#include "register/register_link.h"
#include "session/session.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

struct WriteSeen {
    QStringList wire;
    QStringList boxes;
    QStringList list;
};

} // namespace

class RegisterWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> cluster;

    // The window's serial-number write of number to the device at address 1, as a technician
    // makes it after a poll of a Korvanta10C; returns the type's list.
    static QString writeSerial(MainRig& rig, const QString& number) {
        const QString list = SerialListPath(rig.programDir(), "6102");
        WriteCp1251Lines(list, {";Список серийных номеров изделия 10C", ";", "00 000 041\t01.01.2024"});
        rig.main->Core().State.SerialListFileName = list;
        rig.main->Core().State.ModelShortName = "10C";
        AnswerPanel* panel = Find<AnswerPanel>(*rig.main, "GroupBox1");
        panel->EditSN->setEnabled(true);
        panel->BtnSNSend->setEnabled(true);
        Find<TAlignEdit>(*rig.main, "EditAdres")->SetText("1");
        panel->EditSN->SetText(number);
        QTest::mouseClick(panel->BtnSNSend, Qt::LeftButton);
        return list;
    }

    // One window writing 1234567 to the device at address 1, its register set or not.
    void writeInWindow(WriteSeen& seen, std::optional<RegisterSettings> settings, bool expectSent = true) {
        MainRig rig;
        rig.bus.addDevice(1, SimModel::Korvanta10C, 7);
        if (settings)
            rig.main->Core().UseRegister(*settings, {"bench", {}, 0, {}});
        const QString list = writeSerial(rig, "1234567");
        if (expectSent) {
            QTRY_COMPARE(rig.bus.device(1)->serial, 1234567u);
            // The device's answer is in the log: the window has taken it.
            const LogListBox* log = Find<LogListBox>(*rig.main, "ListBox1");
            QTRY_VERIFY(!log->Lines().filter("RX:").isEmpty());
        } else
            QTest::qWait(250); // nothing goes out later either
        seen = {rig.wire(), rig.dialogs.messages(), ReadCp1251Lines(list)};
    }

private slots:
    void initTestCase() {
        cluster = std::make_unique<PgCluster>();
        QVERIFY2(cluster->Error().isEmpty(), qPrintable(cluster->Error()));
    }
    void cleanupTestCase() { cluster.reset(); }

    void theSameWriteWithAndWithoutTheRegisterPlusItsRow() {
        WriteSeen without;
        WriteSeen with;
        writeInWindow(without, std::nullopt);
        writeInWindow(with, cluster->Settings());
        QCOMPARE(with.wire, without.wire);
        QCOMPARE(with.boxes, without.boxes);
        QCOMPARE(with.list, without.list);
        SerialRegister view(cluster->Settings());
        QCOMPARE(view.Open(), QString());
        QTRY_COMPARE(view.Find("6102", 1234567)->state, RegisterState::Given);
        QCOMPARE(view.Find("6102", 1234567)->claim.station, QString("bench"));
    }

    // The device takes the number but its answer is spoilt: the number is in doubt, and the status
    // bar says so until a poll reads the device's number back.
    void aNumberInDoubtStaysInSightUntilAPollSettlesIt() {
        MainRig rig;
        SimDevice& device = rig.bus.addDevice(1, SimModel::Korvanta10C, 7);
        device.faults.onlyFunction = 0x30;
        device.faults.badCrc = true;
        rig.main->Core().UseRegister(cluster->Settings(), {"doubt bench", {}, 0, {}});
        writeSerial(rig, "2345678");
        QLabel* label = Find<QLabel>(*rig.main, "LabelInDoubt");
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), QString("Под вопросом в регистре: 2345678 (адрес 1)"));
        QVERIFY(label->toolTip().contains("6102"));
        // The register's settings saved again (the same server): the number stays in sight.
        rig.main->Core().UseRegister(cluster->Settings(), {"doubt bench", {}, 0, {}});
        QVERIFY(label->isVisible());

        device.faults = {};
        QTest::mouseClick(Find<QPushButton>(*rig.main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_VERIFY(!label->isVisible());
        SerialRegister view(cluster->Settings());
        QCOMPARE(view.Open(), QString());
        QCOMPARE(view.Find("6102", 2345678)->state, RegisterState::Given);
    }

    void aServerThatIsDownIsNamedInABoxAndNothingIsSentOrListed() {
        RegisterSettings gone = cluster->Settings();
        gone.host += "/nowhere";
        WriteSeen seen;
        writeInWindow(seen, gone, false);
        QCOMPARE(seen.wire, QStringList());
        QCOMPARE(seen.list.size(), 3);
        QCOMPARE(seen.boxes.size(), 1);
        QVERIFY2(seen.boxes.first().contains(gone.ServerName()), qPrintable(seen.boxes.first()));
    }
};

QTEST_MAIN(RegisterWindowTest)
#include "register_window_test.moc"
