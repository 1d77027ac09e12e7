// Writes over the whole serial path: korvanta-sim as its own process on a pseudo-terminal, the
// main window with its real serial component. A device that has taken a new speed no longer
// hears the old one: the port must follow it.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "platform/comm32.h"
#include "platform/cp1251_text.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "platform/ui/talign_edit.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

constexpr int SpeedList9600 = 2;
constexpr int SpeedList19200 = 4;
constexpr int Item19200 = 4; // of the answer panel's speeds

} // namespace

class DeviceWritesRoundTripTest : public QObject {
    Q_OBJECT

    TMain* main = nullptr;

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Polls and waits for the exchange window to close the port again.
    void poll(const QString& address) {
        Find<TAlignEdit>(*main, "EditAdres")->SetText(address);
        click(Find<QPushButton>(*main, "BtnAdrSend"));
        QTRY_VERIFY_WITH_TIMEOUT(!main->Core().State.PollActive, 10000);
        QVERIFY(!main->Core().Comm32->Connected());
    }
    void waitForTheWindowToClose() { QTRY_VERIFY_WITH_TIMEOUT(!main->Core().Comm32->Connected(), 10000); }
    bool logged(const QString& start) const {
        return std::any_of(Find<LogListBox>(*main, "ListBox1")->Lines().begin(), Find<LogListBox>(*main, "ListBox1")->Lines().end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }

private slots:
    void addressSpeedAndSerialNumberRoundTrip() {
        SimWindow rig({"--device", "17:10C:1234567", "--baud", "9600"}, SpeedList9600);
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        ScriptedDialogs& dialogs = rig.dialogs;
        const QString list = rig.path("SN_6102.TXT");
        WriteCp1251Lines(list, {QStringLiteral(";Список серийных номеров изделия 10C"), ";", ";", ";"});
        main = &rig.main();
        main->show();
        // The first activation empties the fields: it must be over before they are filled.
        if (!QTest::qWaitForWindowActive(main))
            main->FormActivate();
        AnswerPanel& panel = *Find<AnswerPanel>(*main, "GroupBox1");

        poll("17");
        QCOMPARE(panel.EditAnswerAdr->Text(), QString("17"));
        QCOMPARE(panel.AnswerSpeed->currentText(), QString("9600"));
        QCOMPARE(panel.EditSN->Text(), QString("1234567"));

        panel.EditAnswerAdr->SetText("42");
        panel.AnswerSpeed->setCurrentIndex(Item19200);
        click(panel.BtnAnsSend);
        // The answer still comes from address 17 at 9600 bit/s.
        QTRY_VERIFY(logged("RX:  11 06 00 01 2A 05"));
        waitForTheWindowToClose();

        // At the old speed the device hears nothing any more.
        poll("42");
        QVERIFY(panel.EditAnswerAdr->Text().isEmpty());

        sim.WriteSettings(rig.dir.path(), SpeedList19200);
        main->ApplyPortSettings();
        poll("42");
        QCOMPARE(panel.EditAnswerAdr->Text(), QString("42"));
        QCOMPARE(panel.AnswerSpeed->currentText(), QString("19200"));
        QVERIFY(panel.BtnSNSend->isEnabled());

        panel.EditSN->SetText("7654321");
        click(panel.BtnSNSend);
        QTRY_VERIFY(logged("RX:  2A 30 62 58 19 34 74 CB B1"));
        waitForTheWindowToClose();
        poll("42");
        QCOMPARE(panel.EditSN->Text(), QString("7654321"));
        // The number is in the list now, so the identification no longer offers to write it.
        QVERIFY(!panel.BtnSNSend->isEnabled());
        QCOMPARE(ReadCp1251Lines(list).last(),
                 "07 654 321\t" + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        QCOMPARE(dialogs.messages(), QStringList());
    }
};

QTEST_MAIN(DeviceWritesRoundTripTest)
#include "device_writes_round_trip_test.moc"
