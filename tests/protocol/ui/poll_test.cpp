// The poll and the answer panel in the real main window, against the in-process simulator.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/handler_guard.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/ui/answer_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace {
// A poll under the sanitizers on a loaded machine takes well over the toolkit's default five
// seconds to come round; the deadline only bounds a test that would otherwise hang.
constexpr int PollDeadlineMs = 20000;

// Drives the main window's address poll through its real controls and checks what the answer panel
// shows, with the simulated device on the in-process bus answering. A poll at an address sends
// four frames in a fixed order (register read, then function codes 2B, 60 and 61). Each answer's
// decoding fills part of the panel and chains the next request through flags in the core's shared
// state. Several tests call the decoder directly with hand-made answer bodies and set those flags
// themselves, to reach cases the simulator does not produce on its own: short answers, refused
// sends and impossible dates. Each test gets a fresh rig from init, which also puts a Korvanta10C
// with serial 1234567 at address 17.
QString framed(const QString& request) { return FrameText(request); }

// Turns the eight boxes into a bit string, first box first. The tests compare it with the status
// and control bytes: control 0x40 shows as "01000000", so the first box stands for the highest
// bit.
QString checkedBoxes(const std::array<QCheckBox*, 8>& boxes) {
    QString bits;
    for (QCheckBox* box : boxes)
        bits += box->isChecked() ? '1' : '0';
    return bits;
}

}  // namespace

// Every slot runs against its own MainRig, built in init and destroyed in cleanup. No window, file
// or device state carries over from one test to the next.
class PollTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    // Looked up by object name in init. It is a non-owning pointer that becomes invalid once
    // cleanup resets the rig.
    AnswerPanel* panel = nullptr;

    // Dereferences without a check, so it is only for addresses where init or the test itself has
    // added a device.
    SimDevice& device(uint8_t address = 17) { return *rig->bus.device(address); }

    // Sets the HEX box before typing, so the same text can be read as a decimal or a hex address.
    // The click goes through the real send button, so address validation runs exactly as it does
    // for a user.
    void poll(const QString& address, bool hex = false) {
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(hex);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText(address);
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
    }
    // The poll's four answers are in once the fourth has been logged: each is decoded right after
    // its log line.
    void waitForTheWholePoll() {
        // Counts received log lines rather than panel fields. Each answer is decoded right after
        // its line is logged, so the fourth line means the whole chain has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(rig->log().filter("RX: ").size(), 4, 10000);
        QCOMPARE(rig->wire().size(), 4);
    }

private slots:
    // The window is built before the device is added, so the device is on the bus before any
    // test's poll goes out.
    void init() {
        rig = std::make_unique<MainRig>();
        // 6102 is the type code this model reports. The serial-list and tooltip tests build their
        // file names from it.
        rig->bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        // The answer panel is the group box with this object name.
        panel = Find<AnswerPanel>(*rig->main, "GroupBox1");
    }
    // Destroys the window and simulator between tests, so flags such as PollActive never leak
    // across slots.
    void cleanup() { rig.reset(); }

    // Records the order in which the panel fields first receive a real value, to prove that the
    // chain fills them answer by answer.
    void pollFillsThePanelInOrderWithFourFrames() {
        SimDevice& d = device();
        d.clock.setTime(QTime(14, 5));
        d.clock.setDate(3, QDate(2024, 12, 25));
        d.status = 0x81;
        d.control = 0x40;
        QStringList order;
        // Keeps only the first occurrence of each field, so a field that is set twice cannot
        // disturb the order.
        auto note = [&](const char* what) {
            if (!order.contains(what))
                order << what;
        };
        // Clearing a field at the start of a poll also emits textChanged, so empty text is
        // ignored.
        connect(panel->EditAnswerAdr, &QLineEdit::textChanged, this, [&](const QString& t) { if (!t.isEmpty()) note("address"); });
        connect(panel->EditTypeDevice, &QLineEdit::textChanged, this, [&](const QString& t) { if (!t.isEmpty()) note("type"); });
        // The masked time field shows its separator when blank, so a trimmed text of ":" counts as
        // empty.
        connect(panel->EditTime, &QLineEdit::textChanged, this, [&](const QString& t) { if (t.trimmed() != ":") note("time"); });
        // The picker may be reset to another date first, so only the simulated date counts.
        connect(panel->DateTimePicker1, &QDateEdit::dateChanged, this, [&](QDate date) { if (date == QDate(2024, 12, 25)) note("date"); });

        poll("17");
        waitForTheWholePoll();
        // Address 17 goes on the wire as 11. Each frame carries a different function code: 04
        // reads the registers, followed by 2B, 60 and 61.
        QCOMPARE(rig->wire(), (QStringList{framed("110400010002"), framed("112B"), framed("1160"), framed("1161")}));
        QCOMPARE(order, (QStringList{"address", "type", "time", "date"}));
        QCOMPARE(panel->EditAnswerAdr->Text(), QString("17"));
        QCOMPARE(panel->AnswerSpeed->currentText(), QString("9600"));
        // Status 0x81 sets the highest and lowest bits, so the first and last boxes are checked.
        QCOMPARE(checkedBoxes(panel->CheckRSD), QString("10000001"));
        QCOMPARE(checkedBoxes(panel->CheckRU), QString("01000000"));
        QCOMPARE(panel->EditTypeDevice->Text(), QString("Korvanta10C ver. 12"));
        QCOMPARE(panel->EditSN->Text(), QString("1234567"));
        QCOMPARE(panel->EditTime->Text(), QString("14:05"));
        QCOMPARE(panel->DateTimePicker1->date(), QDate(2024, 12, 25));
        QVERIFY(panel->BtnRegSend->isEnabled());
        QVERIFY(panel->BtnAnsSend->isEnabled());
        QVERIFY(panel->BtnTimeSend->isEnabled());
        QVERIFY(!panel->BtnSNSend->isEnabled());  // no serial-number list for the type
        // The serial-list file name is built from the reported type code. The short model name is
        // taken from the type name.
        QVERIFY(rig->main->Core().State.SerialListFileName.endsWith("SN_6102.TXT"));
        QCOMPARE(rig->main->Core().State.ModelShortName, QString("10C"));
        QVERIFY(rig->dialogs.messages().isEmpty());
    }

    // Device 1 stays silent only for function 2B, so the poll stops after the register answer. The
    // panel must already hold what that answer carried.
    void registerAnswerAfterAPollAtAddressOne() {
        SimDevice& d = rig->bus.addDevice(1);
        d.speedCode = 0x03;
        d.status = 0x81;
        d.control = 0x40;
        d.faults.noAnswer = true;
        d.faults.onlyFunction = 0x2B;
        poll("1");
        // Only two frames go out, because the third is chained from the identification answer that
        // never comes.
        QTRY_COMPARE_WITH_TIMEOUT(rig->wire().size(), 2, PollDeadlineMs);
        QCOMPARE(rig->wire().at(1), framed("012B"));
        QCOMPARE(panel->EditAnswerAdr->Text(), QString("1"));
        // Speed code 3 shows as 4800. The default device shows 9600 in the first test.
        QCOMPARE(panel->AnswerSpeed->currentText(), QString("4800"));
        QCOMPARE(checkedBoxes(panel->CheckRSD), QString("10000001"));
        QCOMPARE(checkedBoxes(panel->CheckRU), QString("01000000"));
        QVERIFY(panel->BtnRegSend->isEnabled());
        // The poll is still waiting for identification, since its timeout has not fired yet.
        QVERIFY(rig->main->Core().State.AwaitingIdent);
    }

    // Code 1 is the first listed speed and code 8 the last. Codes 0, 9 and 0x0A leave the speed
    // combo with no text.
    void speedCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("00") << 0x00 << QString();
        QTest::newRow("01") << 0x01 << QString("1200");
        QTest::newRow("08") << 0x08 << QString("230400");
        QTest::newRow("09") << 0x09 << QString();
        QTest::newRow("0A") << 0x0A << QString();
    }
    void speedCodes() {
        QFETCH(int, code);
        QFETCH(QString, shown);
        device().speedCode = static_cast<uint8_t>(code);
        poll("17");
        // A filled address field shows the register answer has been decoded. The speed is set by
        // that same answer.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->EditAnswerAdr->Text().isEmpty(), PollDeadlineMs);
        QCOMPARE(panel->AnswerSpeed->currentText(), shown);
    }

    // A read sent directly through the exchange, outside any poll, must not touch the address or
    // speed fields.
    void handMadeReadOfTheSecondRegister() {
        device().status = 0x81;
        device().control = 0x40;
        panel->EditAnswerAdr->SetText("5");
        // Index 2 is an arbitrary choice, set so the test can detect whether the decoder overwrote
        // it.
        panel->AnswerSpeed->setCurrentIndex(2);
        rig->main->Core().State.LastReadStart = "0002";
        rig->main->Core().State.LastReadCount = "0001";
        // Guarded routes any dialog raised during the send to the rig's recorder.
        Guarded(rig->dialogs, [&] { rig->main->Core().Exchange->SendFrame("11", "04", "00020001"); });
        QTRY_VERIFY_WITH_TIMEOUT(panel->BtnRegSend->isEnabled(), PollDeadlineMs);
        QCOMPARE(checkedBoxes(panel->CheckRSD), QString("10000001"));
        QCOMPARE(checkedBoxes(panel->CheckRU), QString("01000000"));
        QCOMPARE(panel->EditAnswerAdr->Text(), QString("5"));
        // The hand-made values survive, because a non-poll read updates only the status and
        // control boxes.
        QCOMPARE(panel->AnswerSpeed->currentIndex(), 2);
        // The decoder clears the remembered read range once the answer has been handled.
        QVERIFY(rig->main->Core().State.LastReadStart.isEmpty());
        QCOMPARE(rig->wire().size(), 1);  // no poll: nothing chained
    }

    // The simulator can leave the function code out of the identification answer. Both layouts
    // must decode to the same type and serial.
    void identificationInBothFormsShowsTheSame_data() {
        QTest::addColumn<bool>("nineBytes");
        QTest::newRow("with the function code") << false;
        QTest::newRow("without it") << true;
    }
    void identificationInBothFormsShowsTheSame() {
        QFETCH(bool, nineBytes);
        device().nineByteIdent = nineBytes;
        poll("17");
        waitForTheWholePoll();
        QCOMPARE(panel->EditTypeDevice->Text(), QString("Korvanta10C ver. 12"));
        QCOMPARE(panel->EditSN->Text(), QString("1234567"));
    }

    // Whether the serial number may be written depends on the list named after the type code. The
    // write is allowed only when the list exists, opens with the expected header and does not
    // already hold the device's number.
    void serialListDecidesWhetherTheNumberMayBeWritten_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("permitted");
        const QString header = ";Список серийных номеров изделия 10C\r\n;серийный номер, дата изменения\r\n;\r\n;\r\n";
        QTest::newRow("holds the key") << header + "01 234 567\t25.12.2024\r\n" << false;
        QTest::newRow("does not") << header + "01 234 568\t25.12.2024\r\n" << true;
        // The same header pushed down one line by a blank first line is not accepted.
        QTest::newRow("blank first line") << "\r\n" + header << false;
        // A null QString means no list file is written at all.
        QTest::newRow("missing") << QString() << false;
    }
    void serialListDecidesWhetherTheNumberMayBeWritten() {
        QFETCH(QString, list);
        QFETCH(bool, permitted);
        // The third argument of WriteFile is not shown. The tests pass true each time they write a
        // file the window later reads.
        if (!list.isNull())
            WriteFile(rig->programDir() + "SN_6102.TXT", list, true);
        poll("17");
        QTRY_VERIFY_WITH_TIMEOUT(!panel->EditSN->Text().isEmpty(), PollDeadlineMs);
        // Waiting for the serial field guarantees the list has been consulted before the enabled
        // state is checked.
        QCOMPARE(panel->EditSN->isEnabled(), permitted);
        QCOMPARE(panel->BtnSNSend->isEnabled(), permitted);
    }

    // The tooltip table's first line is skipped whatever it says. A data line starts with the type
    // code, then holds eight tooltips for the status boxes followed by eight for the control
    // boxes, separated by semicolons.
    void typeTableGivesNamesAndTooltips() {
        // The name after the code in the table is deliberately different from the device's name.
        // The panel must keep showing the name taken from identification.
        WriteFile(rig->programDir() + "tip_device.txt",
                  "не тот заголовок\r\n6102 XYZ-Korvanta10C;Авария;Обрыв;;;;;;Норма;Реле 1;;;;;;;Подсветка;\r\n", true);
        poll("17");
        QTRY_VERIFY_WITH_TIMEOUT(!panel->EditTypeDevice->Text().isEmpty(), PollDeadlineMs);
        // The table's name column is not used for the shown type.
        QCOMPARE(panel->EditTypeDevice->Text(), QString("Korvanta10C ver. 12"));
        // Fields map by position. An empty field gives an empty tooltip, as box 2 shows below.
        QCOMPARE(panel->CheckRSD[0]->toolTip(), QString("Авария"));
        QCOMPARE(panel->CheckRSD[7]->toolTip(), QString("Норма"));
        QCOMPARE(panel->CheckRU[0]->toolTip(), QString("Реле 1"));
        QCOMPARE(panel->CheckRU[7]->toolTip(), QString("Подсветка"));
        QCOMPARE(panel->CheckRSD[2]->toolTip(), QString());
        QCOMPARE(rig->main->Core().State.ModelShortName, QString("10C"));
    }

    // Type byte 0x0A makes the device report type 6110, for which the program knows no name.
    void unknownTypeShowsOnlyTheVersion() {
        device().typeB = 0x0A;  // code 6110
        poll("17");
        QTRY_VERIFY_WITH_TIMEOUT(!panel->EditTypeDevice->Text().isEmpty(), PollDeadlineMs);
        // An unknown type shows an empty name followed by the version suffix.
        QCOMPARE(panel->EditTypeDevice->Text(), QString(" ver. 12"));
        QVERIFY(rig->main->Core().State.SerialListFileName.endsWith("SN_6110.TXT"));
    }

    // Feeds date answers straight to the decoder with PollActive set, as if they ended a poll. No
    // device is involved.
    void dateAnswers() {
        rig->main->Core().State.PollActive = true;
        // After the 03 prefix come day, month and year digits, then a trailing FFFF. A body of
        // zeros puts the picker at 1980-01-01.
        rig->main->Core().Decoder->DecodeAnswer("11", "61", "0300000000" "FFFF");
        QCOMPARE(panel->DateTimePicker1->date(), QDate(1980, 1, 1));
        // The digits 25, 12 and 24 become 25 December 2024.
        rig->main->Core().Decoder->DecodeAnswer("11", "61", "0325122400" "FFFF");
        QCOMPARE(panel->DateTimePicker1->date(), QDate(2024, 12, 25));
        // An impossible date keeps the picker and reports the conversion error; no common ending.
        panel->BtnAnsSend->setEnabled(false);
        Guarded(rig->dialogs, [&] { rig->main->Core().Decoder->DecodeAnswer("11", "61", "0331042400" "FFFF"); });
        // The message names the date in day.month.year form.
        QCOMPARE(rig->dialogs.lastMessage(), QString("'31.04.2024' is not a valid date"));
        QCOMPARE(panel->DateTimePicker1->date(), QDate(2024, 12, 25));
        QVERIFY(!panel->BtnAnsSend->isEnabled());
    }

    // With no poll active, a clock answer is not copied into the time field. It still enables the
    // send buttons and clears the remembered read range.
    void clockAnswerOutsideAPoll() {
        Find<TMyMaskEdit>(*rig->main, "EditTime")->SetText("09:05");
        rig->main->Core().State.LastReadStart = "0001";
        rig->main->Core().State.LastReadCount = "0002";
        // The answer carries 14:05. The field must keep the 09:05 that was typed before.
        rig->main->Core().Decoder->DecodeAnswer("11", "60", "140500" "FFFF");
        QCOMPARE(Find<TMyMaskEdit>(*rig->main, "EditTime")->Text(), QString("09:05"));
        QVERIFY(panel->BtnAnsSend->isEnabled());
        QVERIFY(panel->BtnTimeSend->isEnabled());
        // The remembered read range is cleared here as well.
        QVERIFY(rig->main->Core().State.LastReadStart.isEmpty());
        QVERIFY(rig->main->Core().State.LastReadCount.isEmpty());
    }

    // Each answer body is too short to decode, so no panel field changes. The chain flags still
    // move on and every follow-up request is sent.
    void shortAnswersChangeNothingButThePollGoesOn() {
        SharedState& s = rig->main->Core().State;
        s.PollActive = true;
        s.ChainIdentRequest = s.ChainTimeRequest = true;
        s.LastReadStart = "0001";
        s.LastReadCount = "0002";
        const QString timeBefore = panel->EditTime->Text();
        // The length byte promises four data bytes but the body ends before the checksum.
        rig->main->Core().Decoder->DecodeAnswer("11", "04", "0411040000");  // four data bytes announced, checksum missing
        QVERIFY(s.AwaitingIdent);
        rig->main->Core().Decoder->DecodeAnswer("11", "2B", "0C3D02" "FFFF");
        // The identification answer clears its own flags and sets the date flag for the next step.
        QVERIFY(!s.AwaitingIdent && !s.ChainIdentRequest && !s.ChainTimeRequest && s.ChainDateRequest);
        // A time answer with a single data byte.
        rig->main->Core().Decoder->DecodeAnswer("11", "60", "14" "FFFF");
        QVERIFY(!s.ChainDateRequest);
        QVERIFY(panel->EditAnswerAdr->Text().isEmpty());
        QVERIFY(panel->EditTypeDevice->Text().isEmpty());
        QCOMPARE(panel->EditTime->Text(), timeBefore);
        // The three chained requests still reach the device, one per short answer.
        QTRY_COMPARE_WITH_TIMEOUT(rig->wire(), (QStringList{framed("112B"), framed("1160"), framed("1161")}), PollDeadlineMs);
        QVERIFY(panel->BtnAnsSend->isEnabled());  // the common ending ran
    }

    // Every send is refused here, so the decoder must not mark anything as awaiting or chain the
    // next step. The flags show where the chain stopped.
    void aRefusedSendChainsNothing() {
        // With no port on the system every send is refused before anything goes out.
        SharedState& s = rig->main->Core().State;
        rig->transport->setAvailablePorts({});
        s.PollActive = true;
        s.ChainIdentRequest = s.ChainTimeRequest = true;
        s.LastReadStart = "0001";
        s.LastReadCount = "0002";
        // The decoder tries to chain identification, and that send is refused.
        rig->main->Core().Decoder->DecodeAnswer("11", "04", "0411040000");
        // AwaitingIdent is only set once a send succeeds.
        QVERIFY(!s.AwaitingIdent);
        // Cleared by hand, as if identification had been requested, so the next decode tests the
        // time step alone.
        s.ChainIdentRequest = false;
        rig->main->Core().Decoder->DecodeAnswer("11", "2B", "0C3D02" "FFFF");
        // The time request was refused, so its flag stays set and the date flag is never raised.
        QVERIFY(s.ChainTimeRequest && !s.ChainDateRequest);
        QVERIFY(rig->wire().isEmpty());
    }

    // Each row is an address that is refused before anything is sent, paired with the exact
    // message the user sees.
    void badAddressesBlankThePanelAndSendNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("message");
        // 300 is above the one-byte limit for decimal addresses.
        QTest::newRow("300") << "300" << false << "Адрес не может превышать 255(DEC)!";
        QTest::newRow("one hex digit") << "A" << true << "Некорректный ввод данных!";
        QTest::newRow("empty") << "" << false << "Поле Адрес пусто!";
    }
    // Fills the panel first, so the test can show that a refused poll blanks it before validation
    // fails.
    void badAddressesBlankThePanelAndSendNothing() {
        QFETCH(QString, address);
        QFETCH(bool, hex);
        QFETCH(QString, message);
        panel->EditAnswerAdr->SetText("9");
        panel->EditSN->SetText("77");
        panel->CheckRU[3]->setChecked(true);
        panel->BtnAnsSend->setEnabled(true);
        poll(address, hex);
        QCOMPARE(rig->dialogs.messages(), QStringList{message});
        QVERIFY(rig->wire().isEmpty());
        // The panel is cleared even though the poll never started.
        QVERIFY(panel->EditAnswerAdr->Text().isEmpty());
        QVERIFY(panel->EditSN->Text().isEmpty());
        QVERIFY(!panel->CheckRU[3]->isChecked());
        QVERIFY(!panel->BtnAnsSend->isEnabled());
        QCOMPARE(panel->AnswerSpeed->currentIndex(), -1);
        // PollActive stays set after the refusal, and the exchange timeout timer stays enabled.
        QVERIFY(rig->main->Core().State.PollActive);
        QVERIFY(rig->main->Core().Exchange->TimeOut()->Enabled());
        // Only the hex input error moves focus back to the address field.
        if (hex)
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<TAlignEdit>(*rig->main, "EditAdres")));
    }

    // The device ignores only identification. The timeout must then close the poll and clear every
    // chain flag.
    void timeOutEndsThePollCompletely() {
        device().faults.noAnswer = true;
        device().faults.onlyFunction = 0x2B;
        poll("17");
        // The first wait shows the request is out. The second gives the exchange timeout time to
        // fire.
        QTRY_VERIFY_WITH_TIMEOUT(rig->main->Core().State.AwaitingIdent, PollDeadlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(!rig->main->Core().State.PollActive, 10000);
        const SharedState& s = rig->main->Core().State;
        QVERIFY(!s.AwaitingIdent && !s.ChainIdentRequest && !s.ChainTimeRequest && !s.ChainDateRequest);
    }
};

QTEST_MAIN(PollTest)
#include "poll_test.moc"
