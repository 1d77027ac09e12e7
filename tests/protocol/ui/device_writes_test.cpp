// The answer panel's writes of address and speed, registers, clock and date in the real main
// window, against the in-process simulator.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/ui/colors.h"
#include "platform/ui/log_list_box.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"
#include "protocol/write_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

namespace {

// A click that any check refuses sends nothing; a send would reach the line 100 ms after it.
constexpr int NothingSentWaitMs = 250;

// Name of the widget holding focus, or empty text when none has it.
QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

// Drives the answer panel's write buttons in a MainRig and checks the frames on the wire, the
// messages shown and where focus ends. init gives each test and row a fresh rig with one device at
// address 1.
class DeviceWritesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    // Found in init by its object name and used by every test.
    AnswerPanel* panel = nullptr;

    // Sets HEX mode before the text, so the address field is read in the base each row means.
    void address(const QString& text, bool hex = false) {
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(hex);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText(text);
    }
    // Enables the button first, so the click reaches its handler whatever state the panel left it
    // in.
    void click(QPushButton* button) {
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Either the one message and nothing on the line, or no message and exactly these frames.
    void expectOutcome(const QString& message, const QStringList& requests, const QString& focus = {}) {
        if (message.isEmpty()) {
            QStringList frames;
            for (const QString& r : requests)
                frames << FrameText(r);
            // QTRY polls because each frame reaches the line about 100 ms after the click.
            QTRY_COMPARE(rig->wire(), frames);
            QCOMPARE(rig->dialogs.messages(), QStringList());
        } else {
            QCOMPARE(rig->dialogs.messages(), QStringList{message});
            QTest::qWait(NothingSentWaitMs);
            QCOMPARE(rig->wire(), QStringList());
            if (!focus.isEmpty())
                QCOMPARE(focusName(), focus);
        }
        // Armed by every click, refused or not.
        QVERIFY(rig->main->Core().Exchange->TimeOut()->Enabled());
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(1);
        panel = Find<AnswerPanel>(*rig->main, "GroupBox1");
    }
    void cleanup() { rig.reset(); }

    // speedItem is the index picked in the speed list, -1 for none. request is the hex frame
    // before framing, empty when a message is expected, and focus is the field the refusal moves
    // to.
    void addressAndSpeedWrite_data() {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("adres");
        QTest::addColumn<QString>("newAddress");
        QTest::addColumn<int>("speedItem");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("focus");
        using namespace WriteMessage;
        // The frame sends new address 05 and speed byte 04 to register 0001 of device 01; in these
        // rows the speed byte is the list index plus one.
        QTest::newRow("1 gets 5 at 9600") << false << "1"
                                          << "5" << 3 << ""
                                          << "010600010504"
                                          << "";
        QTest::newRow("200 is C8") << false << "1"
                                   << "200" << 7 << ""
                                   << "01060001C808"
                                   << "";
        // In decimal mode 256 does not fit one byte, so it is refused and focus goes to the new
        // address field.
        QTest::newRow("new 256 in decimal") << false << "1"
                                            << "256" << 3 << CheckNewAddress << ""
                                            << "EditAnswerAdr";
        QTest::newRow("device 300 in decimal") << false << "300"
                                               << "5" << 3 << CheckAddress << ""
                                               << "EditAdres";
        // Address 0 is refused in decimal mode, yet the same text in HEX mode goes out as 00.
        QTest::newRow("device 0 in decimal") << false << "0"
                                             << "5" << 3 << AddressZero << ""
                                             << "EditAdres";
        QTest::newRow("no device address") << false << ""
                                           << "5" << 3 << AddressEmpty << ""
                                           << "EditAdres";
        QTest::newRow("no new address") << false << "1"
                                        << "" << 3 << NewAddressEmpty << ""
                                        << "EditAnswerAdr";
        QTest::newRow("no speed") << false << "1"
                                  << "5" << -1 << BadSpeed << ""
                                  << "";
        QTest::newRow("hex 1A") << true << "1A"
                                << "5" << 3 << ""
                                << "1A0600010504"
                                << "";
        // A single hex digit is padded: A becomes 0A, and item 0 gives speed byte 01.
        QTest::newRow("hex A") << true << "A"
                               << "5" << 0 << ""
                               << "0A0600010501"
                               << "";
        QTest::newRow("hex 0 is not refused") << true << "0"
                                              << "5" << 3 << ""
                                              << "000600010504"
                                              << "";
        // Only the combined address and speed check catches the new address here, so no field
        // receives focus.
        QTest::newRow("hex mode lets 300 through") << true << "1"
                                                   << "300" << 3 << BadAddressSpeed << ""
                                                   << "";
    }
    void addressAndSpeedWrite() {
        QFETCH(bool, hex);
        QFETCH(QString, adres);
        QFETCH(QString, newAddress);
        QFETCH(int, speedItem);
        QFETCH(QString, message);
        QFETCH(QString, request);
        QFETCH(QString, focus);
        address(adres, hex);
        panel->EditAnswerAdr->SetText(newAddress);
        panel->AnswerSpeed->setCurrentIndex(speedItem);
        click(panel->BtnAnsSend);
        expectOutcome(message, request.isEmpty() ? QStringList() : QStringList{request}, focus);
    }

    // "12C" in HEX mode is no bus address: each write refuses it as the poll does, before its frame.
    void threeDigitHexAddressIsRefusedByEveryWrite_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("address and speed") << "BtnAnsSend";
        QTest::newRow("registers") << "BtnRegSend";
        QTest::newRow("clock and date") << "BtnTimeSend";
    }
    // The other fields hold valid values, so the address is the one thing each button can refuse.
    void threeDigitHexAddressIsRefusedByEveryWrite() {
        QFETCH(QString, button);
        panel->EditAnswerAdr->SetText("5");
        panel->AnswerSpeed->setCurrentIndex(3);
        panel->EditTime->SetText("09:05");
        address("12C", true);
        click(panel->findChild<QPushButton*>(button));
        expectOutcome(WriteMessage::BadInput, {}, "EditAdres");
    }

    // The device takes the new address and speed once it has answered at the old ones.
    void writtenAddressAndSpeedShowInTheNextPoll() {
        address("1");
        panel->EditAnswerAdr->SetText("5");
        panel->AnswerSpeed->setCurrentIndex(4);
        click(panel->BtnAnsSend);
        QTRY_COMPARE(rig->log().size(), 2);
        // The answer logged is the write frame with speed byte 05, item 4 plus one. Afterwards no
        // device answers at address 1.
        QCOMPARE(rig->log().at(1),
                 "RX: " + SpacedText(QByteArray::fromHex(FrameText("010600010505").toLatin1())));
        QVERIFY(!rig->bus.device(1));

        // A poll at the new address fills the panel back in, showing address 5 and 19200.
        address("5");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_COMPARE(panel->EditAnswerAdr->Text(), QString("5"));
        QCOMPARE(panel->AnswerSpeed->currentText(), QString("19200"));
        QVERIFY(rig->dialogs.messages().isEmpty());
    }

    void registerWrite_data() {
        QTest::addColumn<QString>("answerAddress");
        QTest::addColumn<QString>("adres");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        using namespace WriteMessage;
        QTest::newRow("sent") << "1"
                              << "1"
                              << ""
                              << "";
        QTest::newRow("answer address empty") << ""
                                              << "1" << AnswerAddressEmpty << "EditAnswerAdr";
        QTest::newRow("answer address 0") << "0"
                                          << "1" << AnswerAddressZero << "EditAnswerAdr";
        QTest::newRow("answer address 256") << "256"
                                            << "1" << BadAnswerAddress << "";
        QTest::newRow("address empty") << "1"
                                       << "" << AddressFieldEmpty << "EditAdres";
        QTest::newRow("address 256") << "1"
                                     << "256" << CheckAddress << "EditAdres";
    }
    void registerWrite() {
        QFETCH(QString, answerAddress);
        QFETCH(QString, adres);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // D7 of the high byte and D0 of the low byte make the value 0x8001, which is sent to
        // register 0002.
        panel->CheckRSD[0]->setChecked(true); // D7
        panel->CheckRU[7]->setChecked(true);  // D0
        panel->EditAnswerAdr->SetText(answerAddress);
        address(adres);
        click(panel->BtnRegSend);
        expectOutcome(message, message.isEmpty() ? QStringList{"010600028001"} : QStringList(), focus);
        if (message.isEmpty())
            QTRY_COMPARE(rig->bus.device(1)->register2(), 0x8001);
    }

    void clockAndDateGoOutAPauseApart() {
        panel->EditTime->SetText("09:05");
        panel->DateTimePicker1->setDate(QDate(2024, 12, 25));
        address("1");
        QElapsedTimer clock;
        QList<qint64> sentAt;
        // Records the elapsed time of each new log row that is a sent frame.
        connect(Find<LogListBox>(*rig->main, "ListBox1")->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (rig->log().last().startsWith("TX"))
                sentAt << clock.elapsed();
        });
        clock.start();
        click(panel->BtnTimeSend);
        // Both frames are on the wire as soon as the click returns, so the handler waits out the
        // pause itself.
        QCOMPARE(rig->wire(), (QStringList{FrameText("0170090500"), FrameText("017103251224")}));
        // Events were handled during the pause: the clock write's answer came in between.
        QCOMPARE(rig->log().size(), 3);
        QVERIFY(rig->log().at(1).startsWith("RX:  01 70 09 05 00"));
        // The pause and the second send's own wait.
        QCOMPARE(sentAt.size(), 2);
        const qint64 gap = sentAt[1] - sentAt[0];
        qInfo("clock and date frames %lld ms apart", gap);
        // The lower bound of 195 ms allows for the pause, and the upper bound of 1000 ms catches a
        // stall.
        QVERIFY2(gap >= 195 && gap < 1000, qPrintable(QString::number(gap)));
        QTRY_COMPARE(rig->bus.device(1)->clock.date(), QDate(2024, 12, 25));
        QCOMPARE(rig->bus.device(1)->clock.weekday(), 3);
        QVERIFY(rig->dialogs.messages().isEmpty());
    }

    // Rows for the clock write: each valid time goes out in the clock frame, and each refused one
    // names the field that gets focus.
    void clockWriteChecks_data() {
        QTest::addColumn<QString>("adres");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        using namespace WriteMessage;
        QTest::newRow("23:59") << "1" << false << "23:59"
                               << ""
                               << "";
        QTest::newRow("00:00") << "1" << false << "00:00"
                               << ""
                               << "";
        // The clock field must hold two hour digits. A blank hour, an hour past 23, minutes past
        // 59 or no time are each refused as BadTime.
        QTest::newRow("one-digit hour") << "1" << false << " 9:05" << BadTime << "EditTime";
        QTest::newRow("24:00") << "1" << false << "24:00" << BadTime << "EditTime";
        QTest::newRow("12:60") << "1" << false << "12:60" << BadTime << "EditTime";
        QTest::newRow("empty time") << "1" << false << "" << BadTime << "EditTime";
        QTest::newRow("address empty") << "" << false << "12:00" << AddressEmpty << "EditAdres";
        QTest::newRow("address 0") << "0" << false << "12:00" << AddressZero << "EditAdres";
        QTest::newRow("address 256") << "256" << false << "12:00" << CheckAddress << "EditAdres";
        QTest::newRow("hex address 0 is not refused") << "0" << true << "12:00"
                                                      << ""
                                                      << "";
    }
    void clockWriteChecks() {
        QFETCH(QString, adres);
        QFETCH(bool, hex);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        panel->EditTime->SetText(time);
        panel->DateTimePicker1->setDate(QDate(2024, 12, 25));
        address(adres, hex);
        click(panel->BtnTimeSend);
        // The HEX row uses address 0, so its frames start with 00 instead of 01.
        const QString bus = hex ? "00" : "01";
        // For 23:59 the clock frame is 01 70 23 59 00: the colon is dropped and 00 closes it. The
        // date frame is the same for every row.
        expectOutcome(message,
                      message.isEmpty()
                          ? QStringList{bus + "70" + time.left(2) + time.mid(3) + "00", bus + "7103251224"}
                          : QStringList(),
                      focus);
    }

    // Keys pass the field's filter one by one: a leading 0 is dropped, x is dropped, and the field
    // stops at 256. 256 is marked, and 255 is not.
    void newAddressFieldFiltersAndColours() {
        TAlignEdit* field = panel->EditAnswerAdr;
        field->setFocus();
        QTest::keyClicks(field, "0");
        QCOMPARE(field->Text(), QString());
        QTest::keyClicks(field, "25x69");
        QCOMPARE(field->Text(), QString("256"));
        QCOMPARE(field->Color(), ErrorColor());
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "5");
        QCOMPARE(field->Text(), QString("255"));
        QCOMPARE(field->Color(), WindowColor());
    }
};

QTEST_MAIN(DeviceWritesTest)
#include "device_writes_test.moc"
