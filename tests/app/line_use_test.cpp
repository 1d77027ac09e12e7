// Features that meet on the line, in the real main window against the in-process simulator at the
// devices' own timing: the line has one user at a time.
#include "find_control.h"
#include "intel_hex_image.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "firmware/firmware_frame.h"
#include "firmware/ui/firmware_panel.h"
#include "firmware/firmware_upload.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_use.h"
#include "platform/ui/log_list_box.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "protocol/ui/answer_panel.h"
#include "protocol/ui/protocol_handlers.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

class LineUseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    int scanDialogs = 0;

    // Clears the HEX box first, so the address is read as decimal: "17" reaches the wire as the
    // address byte 11, which is what pollFrames("11") expects.
    void typeAddress(const QString& text) {
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(false);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText(text);
    }
    // Refusals of the line put their reason here, so tests read the status bar's current message
    // rather than any dialog.
    QString busyText() const { return Find<QStatusBar>(*rig->main, "StatusBar1")->currentMessage(); }
    // The four frames of one poll's chain, in wire order, for a hex address: the 04 read of
    // 00010002, then 2B, 60 and 61. Tests compare the whole wire against this, so any extra or
    // missing frame fails.
    QStringList pollFrames(const QString& address) const {
        return {FrameText(address + "0400010002"), FrameText(address + "2B"), FrameText(address + "60"),
                FrameText(address + "61")};
    }

private slots:
    // Runs before every test and every data row: device 1 with the default model, and device 17 as
    // a Korvanta10C with serial 1234567, which the poll chain later reads back into EditSN.
    void init() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(1);
        rig->bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        scanDialogs = 0;
        // Any dialog shown bumps the counter; a count of zero shows the scan never got as far as
        // its dialog.
        rig->dialogs.OnDialog = WhileShown([this](QDialog&) { ++scanDialogs; });
    }
    // Destroys the rig after each test, so the next init starts from a new window and bus.
    void cleanup() { rig.reset(); }

    // The scan's first step used to close the port under the upload and take its answers.
    void scanDuringAnUploadIsRefusedAndTheUploadEndsWhole() {
        // Kept to compare, record by record, with what the simulated loader at address 1 receives.
        const QList<QByteArray> records = IntelHexImage(5, 16, false);
        const QString path = rig->programDir() + "fw.hex";
        WriteFile(path, QString::fromLatin1(JoinLines(records)));
        // Queued, so the N7 menu item gets this path without a real file dialog.
        rig->dialogs.queueOpenFile(path);
        Find<QAction>(*rig->main, "N7")->trigger();
        typeAddress("1");

        // Starts true, so the check at the end also fails if the timer never fires.
        bool scanOffered = true;
        QString during;
        // Fires while the upload is still running, because the mouse click returns only when the
        // upload ends. It calls the scan slot directly, bypassing the disabled menu item, so the
        // refusal must come from the line itself.
        QTimer::singleShot(150, this, [&] {
            scanOffered = Find<QAction>(*rig->main, "MMO_Scan")->isEnabled() || Find<QAction>(*rig->main, "MMO_Port")->isEnabled();
            rig->main->MMO_ScanClick();
            during = busyText();
        });
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BitBtnFW"), Qt::LeftButton);

        QVERIFY(!scanOffered);
        QCOMPARE(scanDialogs, 0);
        QCOMPARE(during, LineUse::BusyText(LineUser::Upload));
        QCOMPARE(rig->dialogs.messages(), QStringList{FirmwareUpload::FileSentMessage});
        // Every record arrived in order, so the refused scan took none of the upload's answers.
        QCOMPARE(rig->bus.device(1)->loader.records(), records);
        QVERIFY(Find<QAction>(*rig->main, "MMO_Scan")->isEnabled());
        // Both the scan item and the line are free again once the upload ends.
        QVERIFY(!rig->main->Core().Exchange->Line().Held());
    }

    // While the poll's chain runs, nothing else that sends may start: each refuses, and the
    // status bar says why.
    void actionsDuringThePollChainAreRefused_data() {
        // Row names are the keys into the action map; a name missing from it would make at()
        // throw.
        QTest::addColumn<QString>("action");
        for (const char* action : {"poll", "send", "address write", "register write", "clock write",
                                   "serial write", "scan", "upload"})
            QTest::newRow(action) << action;
    }
    void actionsDuringThePollChainAreRefused() {
        QFETCH(QString, action);
        TMain& main = *rig->main;
        // Most entries call the handler slot itself, so the refusal is checked at the handler and
        // not merely at a button's enabled state.
        const std::map<QString, std::function<void()>> actions{
            {"poll", [&] { Find<ProtocolHandlers>(main, "ProtocolHandlers")->BtnAdrSendClick(); }},
            {"send", [&] { Find<RequestFields>(main, "RequestFields")->SpeedButton1Click(); }},
            {"address write", [&] { Find<ProtocolHandlers>(main, "ProtocolHandlers")->BtnAnsSendClick(); }},
            {"register write", [&] { Find<ProtocolHandlers>(main, "ProtocolHandlers")->BtnRegSendClick(); }},
            {"clock write", [&] { Find<ProtocolHandlers>(main, "ProtocolHandlers")->BtnTimeSendClick(); }},
            {"serial write", [&] { Find<ProtocolHandlers>(main, "ProtocolHandlers")->BtnSNSendClick(); }},
            {"scan", [&] { main.MMO_ScanClick(); }},
            {"upload", [&] { Find<QPushButton>(main, "BitBtnFW")->click(); }},
        };
        // Every field gets valid input, so each write would really send if it were not refused.
        typeAddress("17");
        Find<TAlignEdit>(main, "ComboboxCommand")->SetText("4");
        Find<TAlignEdit>(main, "EditAnswerAdr")->SetText("17");
        Find<QComboBox>(main, "AnswerSpeed")->setCurrentIndex(3);
        Find<TMyMaskEdit>(main, "EditTime")->SetText("09:05");
        Find<TAlignEdit>(main, "EditSN")->SetText("5");

        // Acts once the chain's identification request has gone out, whatever the machine's pace.
        bool pollOffered = true;
        bool acted = false;
        // Watches the log until its last line is the 2B identification request to address 11;
        // acted makes the hook fire only once.
        connect(Find<LogListBox>(main, "ListBox1")->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (acted || !Find<LogListBox>(main, "ListBox1")->Lines().constLast().startsWith("TX:  112B"))
                return;
            acted = true;
            // Deferred out of the model's signal, so the action runs from the event loop as a
            // user's would.
            QTimer::singleShot(0, this, [&] {
                pollOffered = Find<QPushButton>(main, "BtnAdrSend")->isEnabled();
                actions.at(action)();
            });
        });
        QTest::mouseClick(Find<QPushButton>(main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(acted && !busyText().isEmpty(), 10000);
        QVERIFY(!pollOffered);
        QCOMPARE(busyText(), LineUse::BusyText(LineUser::Poll));
        QCOMPARE(rig->dialogs.messages(), QStringList());
        QCOMPARE(scanDialogs, 0);

        // The chain ends with the date, untouched, and gives the line back at once.
        QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>(main, "BtnAdrSend")->isEnabled(), 10000);
        // The wire holds the chain's four frames only, so the refused action sent nothing.
        QCOMPARE(rig->wire(), pollFrames("11"));
        QVERIFY(main.Core().State.PollActive);
        // The serial read back from device 17 replaced the typed "5", so the serial write never
        // went out.
        QCOMPARE(Find<TAlignEdit>(main, "EditSN")->Text(), QString("1234567"));
    }

    // A double click used to send a second read into the first one's answers.
    void doubleClickOnPollSendsOnePoll() {
        typeAddress("17");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        // The second click lands while the first poll holds the line.
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>(*rig->main, "BtnAdrSend")->isEnabled(), 10000);
        QCOMPARE(rig->wire(), pollFrames("11"));
        QCOMPARE(Find<TAlignEdit>(*rig->main, "EditTypeDevice")->Text().isEmpty(), false);
        // A checksum mark in any log line would mean two reads' answers ran together.
        for (const QString& line : rig->log())
            QVERIFY2(!line.contains(ExchangeCycle::ChecksumErrorMark), qPrintable(line));
    }

    // A device that never answers holds the poll's line until its window closes, no longer.
    void silentDeviceGivesTheLineBackWithTheWindow() {
        // No device sits at 99, so nothing answers.
        typeAddress("99");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        QVERIFY(rig->main->Core().Exchange->Line().Held());
        QTRY_VERIFY_WITH_TIMEOUT(!rig->main->Core().Exchange->Line().Held(), 10000);
        QVERIFY(!rig->main->Core().State.PollActive);
        QVERIFY(Find<QPushButton>(*rig->main, "BtnAdrSend")->isEnabled());
        QVERIFY(Find<QPushButton>(*rig->main, "SpeedButton1")->isEnabled());
    }

    // The clock write waits 100 ms between its frames; a close meanwhile ends it.
    void closingDuringTheClockWritesPauseSendsNothingMore() {
        typeAddress("17");
        Find<TMyMaskEdit>(*rig->main, "EditTime")->SetText("09:05");
        // The clock button starts disabled; it is enabled here so the click reaches its handler.
        Find<QPushButton>(*rig->main, "BtnTimeSend")->setEnabled(true);
        // The pause starts once the clock frame has gone out; the close comes inside it.
        QTimer::singleShot(20, this, [this] { rig->main->close(); });
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnTimeSend"), Qt::LeftButton);
        QVERIFY(!rig->main->isVisible());
        // One open only: nothing reopened the port after the close.
        QCOMPARE(rig->transport->openCount(), 1);
        QVERIFY(!rig->transport->isOpen());
        const QString clockFrame = FrameText("1170090500");
        QTRY_COMPARE_WITH_TIMEOUT(rig->wire(), QStringList{clockFrame}, 10000);
        // Waits well past the 100 ms pause, so a second frame would have had time to appear.
        QTest::qWait(300);
        QCOMPARE(rig->wire().size(), 1);
        QVERIFY(!rig->transport->isOpen());
    }
};

QTEST_MAIN(LineUseTest)
#include "line_use_test.moc"
