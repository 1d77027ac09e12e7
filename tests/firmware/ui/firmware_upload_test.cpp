// Choosing a firmware file and uploading it, in the real main window against the in-process
// simulator's loader.
#include "find_control.h"
#include "intel_hex_image.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "firmware/firmware_file_check.h"
#include "firmware/firmware_frame.h"
#include "firmware/firmware_upload.h"
#include "firmware/ui/firmware_panel.h"
#include "link/com_ports.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_timing.h"
#include "platform/comm32.h"
#include "platform/error_explanation_rules.h"
#include "platform/ttimer.h"
#include "platform/ui/log_list_box.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Builds the frame with function EA and renders it as ContiguousText, the form that rig->wire()
// compares against.
QString wireOf(const QString& address, const QByteArray& text) {
    return ContiguousText(BuildFirmwareFrame(address, "EA", text)->bytes);
}

// Renders one frame per line, in the same order as the lines.
QStringList wireOf(const QString& address, const QList<QByteArray>& lines) {
    QStringList frames;
    for (const QByteArray& line : lines)
        frames << wireOf(address, line);
    return frames;
}

// What the panel showed while a message box was up.
struct Shown {
    // The box's text, then the start button's caption and progress bar, and whether the poll
    // button and the N7 action were enabled while the box was up.
    QString text;
    QString caption;
    // -1 stays only if a Shown was built without reading the panel; init always fills every field.
    int progress = -1;
    int maximum = -1;
    bool pollEnabled = true;
    bool menuEnabled = true;
};

// The in-process port that notes when each frame was handed to it, the moment its first byte goes
// on the line.
class StampedTransport : public SimTransport {
public:
    using SimTransport::SimTransport;
    // The stamp is taken before the frame is passed on, so it marks when the frame was handed over
    // and not when the write returned.
    bool write(const QByteArray& bytes) override {
        // Nanoseconds over 1e6 give fractional milliseconds, e.g. 12,345,678 ns becomes 12.345678
        // ms.
        writes.append({clock.nsecsElapsed() / 1e6, bytes});
        return SimTransport::write(bytes);
    }
    struct Write {
        double ms;
        QByteArray bytes;
    };
    QElapsedTimer clock;
    QList<Write> writes;
};

// A main window on the stamped port, otherwise as MainRig makes it.
struct StampedRig {
    QTemporaryDir dir;
    SimBus bus;
    ScriptedDialogs dialogs;
    StampedTransport* transport = nullptr;
    std::unique_ptr<TMain> main;

    // The settings are written before TMain is built so the window starts from the defaults, and
    // the clock starts first so that every frame gets a stamp.
    StampedRig() {
        WriteFile(dir.path() + "/settings.ini", MainRig::DefaultSettings);
        auto port = std::make_unique<StampedTransport>(bus);
        // The raw pointer is kept before the unique_ptr is moved into TMain, so the test can still
        // set echo and read the writes.
        transport = port.get();
        transport->clock.start();
        TMainOptions options;
        options.programDir = dir.path() + "/";
        options.showSplash = false;
        main = std::make_unique<TMain>(dialogs, std::move(port), options);
        main->show();
    }
};

// Fires action once when ready() holds, looking at every turn of the event loop.
void WhenReady(QObject* owner, std::function<bool()> ready, std::function<void()> action) {
    // Parented to owner, the timer dies with it; an interval of 0 makes it fire on each turn of
    // the event loop.
    auto* look = new QTimer(owner);
    QObject::connect(look, &QTimer::timeout, owner, [look, ready, action] {
        if (!ready())
            return;
        // Stopped before the action, so a nested event loop inside the action cannot fire it a
        // second time.
        look->stop();
        action();
    });
    look->start(0);
}

} // namespace

// Each test gets a new MainRig with device 1 on the bus; the upload press blocks in a nested event
// loop until the upload ends, so anything done mid-upload is scheduled beforehand.
class FirmwareUploadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    FirmwarePanel* panel = nullptr;
    FirmwareUpload* fw = nullptr;
    // One entry for each box other than the open-file dialog, in the order the boxes appeared.
    QList<Shown> shown;

    SimDevice& device(uint8_t address = 1) { return *rig->bus.device(address); }

    // qFatal ends the whole run, since a missing image would make every later check meaningless.
    QString writeImage(const QByteArray& content, const QString& name = "fw.hex") {
        const QString path = rig->programDir() + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }
    // A file must be queued before N7 is triggered; with nothing queued the dialog counts as
    // cancelled.
    void load(const QString& path) {
        rig->dialogs.queueOpenFile(path);
        Find<QAction>(*rig->main, "N7")->trigger();
    }
    // Runs a whole upload: the press returns when it has ended.
    void upload(const QString& address, bool hex = false) {
        Find<QCheckBox>(*rig->main, "CheckBoxHEXAdr")->setChecked(hex);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText(address);
        // Requests and boxes are cleared, so each upload's checks see only what that upload did.
        rig->bus.clearRequests();
        shown.clear();
        QTest::mouseClick(panel->BitBtnFW, Qt::LeftButton);
    }
    QStringList messages() const {
        QStringList texts;
        for (const Shown& s : shown)
            texts << s.text;
        return texts;
    }
    QStringList logLines(const QString& prefix) const {
        QStringList lines;
        for (const QString& line : rig->log())
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
    // A second press on the same button while the upload runs aborts it; the timer fires inside
    // the press's nested loop.
    void clickSoon(int ms) {
        QTimer::singleShot(ms, this, [this] { QTest::mouseClick(panel->BitBtnFW, Qt::LeftButton); });
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(1);
        panel = rig->main->findChild<FirmwarePanel*>("FirmwarePanel");
        fw = rig->main->findChild<FirmwareUpload*>("FirmwareUpload");
        QVERIFY(panel && fw);
        // Open-file dialogs are skipped so that messages() holds only the boxes the upload and the
        // check raised.
        rig->dialogs.OnShown = [this](const ScriptedDialogs::Call& call) {
            if (call.kind == ScriptedDialogs::CallKind::OpenFile)
                return;
            shown.append({call.text, panel->BitBtnFW->text(), panel->ProgressBarFW1->value(),
                          panel->ProgressBarFW1->maximum(), Find<QPushButton>(*rig->main, "BtnAdrSend")->isEnabled(),
                          Find<QAction>(*rig->main, "N7")->isEnabled()});
        };
    }
    // The window is destroyed after every test, so no state carries over into the next one.
    void cleanup() { rig.reset(); }

    void addressedUploadSendsEveryRecordInOrderAndSkipsBlankLines() {
        const QList<QByteArray> records = IntelHexImage(3, 16, false);
        // Five lines: three records, one empty line and one of blanks; the final CR LF adds no
        // line.
        load(writeImage(records[0] + "\r\n\r\n" + records[1] + "\n   \r\n" + records[2] + "\r\n"));
        QCOMPARE(fw->FwLineCount(), 5);
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QVERIFY(panel->BitBtnFWCancel->isVisible());

        upload("1");
        // Neither blank line goes out: the start request is followed by the three records only.
        QCOMPARE(rig->wire(), QStringList{wireOf("01", StartRequestText)} + wireOf("01", records));
        QCOMPARE(device().loader.records(), records);
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
        const Shown atEnd = shown.front();
        QCOMPARE(atEnd.caption, FirmwarePanel::SuccessCaption);
        // Progress reaches 3 of 5, because blank lines count toward the maximum but are never
        // sent.
        QCOMPARE(atEnd.progress, 3);
        QCOMPARE(atEnd.maximum, 5); // blank lines count in the maximum
        // While the closing box is up, polling and the file menu stay locked.
        QVERIFY(!atEnd.pollEnabled);
        QVERIFY(!atEnd.menuEnabled);

        // Every frame and every answer is in the log, the start request first.
        const QStringList sent = logLines("TX:  ");
        // Four frames: the start request plus three records, each with its own logged answer.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.front(), QString("TX:  01EAH6F56"));
        QCOMPARE(logLines("RX: ").size(), 4);

        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QVERIFY(panel->ProgressBarFW1->isVisible());
        // After the box the window is ready again, with the bar reset, the controls enabled and
        // the exchange timings at 100 and 2000 ms.
        QCOMPARE(panel->ProgressBarFW1->value(), 0);
        QVERIFY(Find<QPushButton>(*rig->main, "BtnAdrSend")->isEnabled());
        QVERIFY(Find<QAction>(*rig->main, "N7")->isEnabled());
        QCOMPARE(rig->main->Core().Exchange->Delay()->Interval(), 100);
        QCOMPARE(rig->main->Core().Exchange->TimeOut()->Interval(), 2000);

        // The count the first upload left is the second one's maximum.
        upload("1");
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
        // The first upload left a count of 3 lines sent, and that replaces 5 as the next maximum.
        QCOMPARE(shown.front().maximum, 3);
    }

    void startRequestAnswers_data() {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("E") << 'E' << 1 << QStringList{FirmwareUpload::DeviceErrorMessage};
        // An accepting answer from address 02 ends the upload with no box, after the single start
        // request.
        QTest::newRow("S from address 02") << 'S' << 2 << QStringList{};
    }
    void startRequestAnswers() {
        QFETCH(char, letter);
        QFETCH(int, from);
        QFETCH(QStringList, expected);
        device().loader.startLetter = letter;
        device().loader.startAnswerAddress = static_cast<uint8_t>(from);
        load(writeImage(JoinLines(IntelHexImage(2))));
        upload("1");
        QCOMPARE(rig->wire(), QStringList{wireOf("01", StartRequestText)});
        QCOMPARE(messages(), expected);
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        // Whatever the start answer, the file is closed and the button reads Start again.
        QVERIFY(!fw->FileOpen());
    }

    void threeUnansweredStartRequests() {
        device().faults.noAnswer = true;
        load(writeImage(JoinLines(IntelHexImage(2))));
        upload("1");
        // An unanswered start request is sent three times in all before the box appears.
        QCOMPARE(rig->wire(), QStringList(3, wireOf("01", StartRequestText)));
        QCOMPARE(messages(), QStringList{FirmwareUpload::NoStartAnswerMessage});
    }

    void lineAnswers_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("faultLine");
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("recordAnswerFrom");
        QTest::addColumn<int>("framesSent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("progress");
        QTest::newRow("R nine times then C")
            << 2 << 1 << 'R' << 9 << 0 << 1 + 10 + 1 << FirmwareUpload::FileSentMessage << 2;
        QTest::newRow("R ten times") << 2 << 1 << 'R' << 10 << 0 << 1 + 10
                                     << FirmwareUpload::DeviceSilentMessage << 1;
        // The fifth line is answered F, so 1 + 5 frames go out and 5 lines count as done out of
        // 100.
        QTest::newRow("F after the fifth of 100")
            << 100 << 5 << 'F' << 1 << 0 << 1 + 5 << FirmwareUpload::FinishedMessage << 5;
        QTest::newRow("E") << 3 << 2 << 'E' << 1 << 0 << 1 + 2 << FirmwareUpload::DeviceErrorMessage << 2;
        // Record answers from address 7 are read as go on, so all 3 records are sent and the file
        // counts as sent.
        QTest::newRow("another address taken as C")
            << 3 << 0 << 'R' << 1 << 7 << 1 + 3 << FirmwareUpload::FileSentMessage << 3;
    }
    void lineAnswers() {
        QFETCH(int, lines);
        QFETCH(int, faultLine);
        QFETCH(char, letter);
        QFETCH(int, times);
        QFETCH(int, recordAnswerFrom);
        QFETCH(int, framesSent);
        QFETCH(QString, message);
        QFETCH(int, progress);
        device().loader.fault = {faultLine, letter, times};
        if (recordAnswerFrom)
            device().loader.recordAnswerAddress = static_cast<uint8_t>(recordAnswerFrom);
        load(writeImage(JoinLines(IntelHexImage(lines, 16, false))));
        upload("1");
        QCOMPARE(rig->wire().size(), framesSent);
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(fw->FwLineCount(), progress);
        if (message == FirmwareUpload::FinishedMessage)
            QCOMPARE(shown.front().progress, progress);
        QCOMPARE(logLines("TX:  ").size(), framesSent);
    }

    // A USB adapter may hand the answer over in more than one read: R is still read as R.
    void answerSplitAcrossReadsIsJudgedWhole() {
        // Only answers to function EA are split: one byte per read, 12 ms apart, so a single R
        // arrives in pieces.
        device().faults.onlyFunction = 0xEA;
        device().faults.chunkSize = 1;
        device().faults.chunkGapMs = 12;
        device().loader.fault = {1, 'R', 1};
        const QList<QByteArray> records = IntelHexImage(2, 16, false);
        load(writeImage(JoinLines(records)));
        upload("1");
        QCOMPARE(rig->wire(), QStringList{wireOf("01", StartRequestText)} +
                                  wireOf("01", {records[0], records[0], records[1]}));
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
    }

    void oneDigitHexAddressGetsALeadingZero() {
        rig->bus.addDevice(0x0A);
        load(writeImage(JoinLines(IntelHexImage(1, 16, false))));
        // With hex addresses on, "A" is padded to "0A" in every frame.
        upload("A", true);
        QCOMPARE(rig->wire(),
                 QStringList{wireOf("0A", StartRequestText)} + wireOf("0A", IntelHexImage(1, 16, false)));
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
    }

    void emptyAddressSendsNothing() {
        load(writeImage(JoinLines(IntelHexImage(1))));
        upload("");
        QVERIFY(rig->wire().isEmpty());
        QCOMPARE(messages(), QStringList{FirmwareUpload::AddressEmptyMessage});
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        // QTRY is used because focus returns to the address field only after the box has closed.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<TAlignEdit>(*rig->main, "EditAdres")));
    }

    void abortWhileTheStartRequestIsAwaited() {
        device().faults.noAnswer = true;
        load(writeImage(JoinLines(IntelHexImage(2))));
        // With no answers, a press at 300 ms falls while the first start request is still awaited.
        clickSoon(300);
        upload("1");
        QCOMPARE(rig->wire(), QStringList{wireOf("01", StartRequestText)});
        QCOMPARE(messages(), QStringList{FirmwareUpload::CancelledMessage});
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        // The attempt count is back at 5 even though the abort cut the start requests short.
        QCOMPARE(fw->FwAttempt(), 5);
    }

    void broadcastSendsEveryLineWithoutReadingAnswers() {
        const QList<QByteArray> records = IntelHexImage(3, 16, false);
        load(writeImage(JoinLines(records)));
        upload("0");
        QCOMPARE(rig->wire(), QStringList{wireOf("00", StartRequestText)} + wireOf("00", records));
        // The device still takes every record, though the upload reads no answers.
        QCOMPARE(device().loader.records(), records);
        QCOMPARE(messages(), QStringList{FirmwareUpload::BroadcastSentMessage});
        QCOMPARE(logLines("TX:  ").size(), 4);
        // No RX line at all, since a broadcast never reads answers.
        QVERIFY(logLines("RX:").isEmpty());
    }

    void abortDuringTheBroadcastPause() {
        load(writeImage(JoinLines(IntelHexImage(3))));
        // A press at 500 ms falls in the pause after the start request, so no record goes out.
        clickSoon(500);
        upload("00", true);
        QCOMPARE(rig->wire(), QStringList{wireOf("00", StartRequestText)});
        QCOMPARE(messages(), QStringList{FirmwareUpload::CancelledMessage});
    }

    void refusedFilesAreNeverUploaded_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray good = IntelHexDataRecord(0, 16);
        // The third line is ":" plus 100 zeros, 101 characters, which is over the 96 a record may
        // hold.
        QTest::newRow("long line") << JoinLines({good, good, ":" + QByteArray(100, '0')})
                                   << BadFirmwareLineMessage(FirmwareLineVerdict::Kind::TooLong, 3);
        QTest::newRow("bad record checksum")
            << JoinLines({good, ":0400000001020304F3"})
            << BadFirmwareLineMessage(FirmwareLineVerdict::Kind::BadRecord, 2);
        QTest::newRow("first line without mark")
            << JoinLines({"x" + good, good}) << FirmwareUpload::NotIntelHexMessage;
    }
    void refusedFilesAreNeverUploaded() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // A good file is loaded first, so the refusal must leave its count and must not reopen the
        // panel as ready to start.
        load(writeImage(JoinLines(IntelHexImage(7)), "good.hex"));
        const QString bad = writeImage(content, "bad.hex");
        shown.clear();
        load(bad);
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(panel->AlignEditFW->Text(), bad);
        QVERIFY(panel->AlignEditFW->isVisible());
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::UpdateCaption);
        // The count is still the good file's 8 lines; the refused file changes only the path shown
        // and the caption.
        QCOMPARE(fw->FwLineCount(), 8);
        upload("1");
        QVERIFY(rig->wire().isEmpty());
        // After a refusal the press sends nothing and raises no box.
        QVERIFY(messages().isEmpty());
    }

    void laterLinesThatAreNotRecordsAreAccepted() {
        // Only the first line must be a record; the later text line still counts, making 2 lines.
        load(writeImage(IntelHexEndRecord + "\r\nnot a record\r\n"));
        QVERIFY(rig->dialogs.messages().isEmpty());
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QCOMPARE(fw->FwLineCount(), 2);
    }

    void cancellingTheDialogHidesThePanelAndKeepsTheCount() {
        load(writeImage(JoinLines(IntelHexImage(4))));
        // After a file is loaded the exchange timeout is 5000 ms and running, before any upload.
        QCOMPARE(rig->main->Core().Exchange->TimeOut()->Interval(), 5000);
        QVERIFY(rig->main->Core().Exchange->TimeOut()->Enabled());
        Find<QAction>(*rig->main, "N7")->trigger(); // nothing queued: the dialog is cancelled
        QVERIFY(!panel->BitBtnFW->isVisible());
        QVERIFY(!panel->AlignEditFW->isVisible());
        // Cancelling hides the panel but keeps the loaded file's count of 5.
        QCOMPARE(fw->FwLineCount(), 5);
    }

    // After the panel's reset an answer whose pieces are 50 ms apart is still one answer.
    void afterCancelAnswersEndAfterALongerSilence() {
        SimDevice& other = rig->bus.addDevice(17);
        // Device 17 answers in 3-byte pieces 50 ms apart, which would split the answer at a
        // shorter end-of-answer silence.
        other.faults.chunkSize = 3;
        other.faults.chunkGapMs = 50;
        load(writeImage(JoinLines(IntelHexImage(1))));
        QTest::mouseClick(panel->BitBtnFWCancel, Qt::LeftButton);
        QVERIFY(!panel->BitBtnFWCancel->isVisible());
        // Pressing cancel leaves the 100 ms delay in place, which is what lets 50 ms gaps stay
        // inside one answer.
        QCOMPARE(rig->main->Core().Exchange->Delay()->Interval(), 100);

        RequestFields& f = *Find<RequestFields>(*rig->main, "RequestFields");
        f.EditAdres->SetText("17");
        f.ComboboxCommand->SetText("4");
        f.EditData->SetText("00010002");
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(logLines("RX:").size(), 1, 3000);
        // The extra 300 ms lets any late piece arrive; it must not have produced a second RX line.
        QTest::qWait(300);
        QCOMPARE(logLines("RX:").size(), 1);
        // 2 spaces after "RX:" plus 8 between 9 bytes: all nine bytes are in the single line.
        QCOMPARE(logLines("RX:").front().count(' '), 2 + 8);
    }

    void errorBoxEndsTheUploadReady_data() {
        QTest::addColumn<bool>("portFails");
        QTest::newRow("port cannot be opened") << true;
        QTest::newRow("file gone since it was chosen") << false;
    }
    void errorBoxEndsTheUploadReady() {
        QFETCH(bool, portFails);
        const QString path = writeImage(JoinLines(IntelHexImage(2)));
        load(path);
        if (portFails)
            rig->transport->setOpenFailure(OpenFailure::CannotOpen);
        else
            QFile::remove(path);
        upload("1");
        QCOMPARE(rig->dialogs.calls().back().kind, ScriptedDialogs::CallKind::Error);
        if (!portFails)
            QVERIFY(rig->dialogs.lastMessage().contains("fw.hex"));
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QVERIFY(!fw->Running());
        QVERIFY(!fw->FileOpen());
        QVERIFY(Find<QPushButton>(*rig->main, "BtnAdrSend")->isEnabled());
    }

    // At 9600 bit/s a record frame takes 51 ms on the wire, longer than the pause itself: the pause
    // must follow the frame's end, or the next frame goes out before the last one's echo is back.
    // A busy computer may read each echo only after the next frame has gone: still an echo.
    void broadcastWithAnEchoingAdapterAtNineThousandSixHundred_data() {
        QTest::addColumn<int>("echoLateMs");
        QTest::newRow("echo read as the frame ends") << 0;
        // The echo is delivered 30 ms past the pause, after the next frame has already gone.
        QTest::newRow("echo read after the next frame went") << FirmwareUpload::BroadcastLinePauseMs + 30;
    }
    void broadcastWithAnEchoingAdapterAtNineThousandSixHundred() {
        QFETCH(int, echoLateMs);
        StampedRig stamped;
        stamped.bus.addDevice(1);
        // Echo is set both on the port and in the window through MMO_Echo, so the window expects
        // each frame back.
        stamped.transport->setEcho(true);
        stamped.transport->setEchoLateMs(echoLateMs);
        TMain& main = *stamped.main;
        Find<QAction>(main, "MMO_Echo")->trigger();
        QCOMPARE(main.Core().Comm32->BaudRate(), 9600);
        int decoded = 0;
        // Counts decoded answers; every echo must be dropped before decoding.
        main.Core().Exchange->DecodeAnswer = [&](const QString&, const QString&, const QString&) { ++decoded; };
        const QList<QByteArray> records = IntelHexImage(10, 16, false);
        // Ten records with no end record are broadcast from address 0.
        WriteFile(stamped.dir.path() + "/fw.hex", QString::fromLatin1(JoinLines(records)));
        stamped.dialogs.queueOpenFile(stamped.dir.path() + "/fw.hex");
        Find<QAction>(main, "N7")->trigger();
        Find<TAlignEdit>(main, "EditAdres")->SetText("0");
        QTest::mouseClick(main.findChild<QPushButton*>("BitBtnFW"), Qt::LeftButton);

        QCOMPARE(stamped.dialogs.messages(), QStringList{FirmwareUpload::BroadcastSentMessage});
        QCOMPARE(stamped.bus.device(1)->loader.records(), records);
        LogListBox& logBox = *Find<LogListBox>(main, "ListBox1");
        // The last frame's echo may come after the upload's end.
        QTRY_COMPARE(logBox.Lines().filter(QRegularExpression("^" + EchoLinePrefix)).size(), 1 + records.size());
        QCOMPARE(logBox.Lines().filter(QRegularExpression("^RX:")), QStringList{});
        QCOMPARE(decoded, 0);

        const QList<StampedTransport::Write>& writes = stamped.transport->writes;
        // One stamped write for the start request and one for each record.
        QCOMPARE(writes.size(), 1 + records.size());
        const LineSettings& line = main.Core().Comm32->Settings();
        for (int i = 1; i < writes.size(); ++i) {
            // A frame ends at its stamp plus its wire time at the current line settings; e.g. a
            // record stamped at 100 ms taking 51 ms ends at 151, and the next one may not go out
            // before 151 plus the pause.
            const double frameEnd = writes[i - 1].ms + WireMs(line, int(writes[i - 1].bytes.size()));
            const double silence = writes[i].ms - frameEnd;
            QVERIFY2(
                silence >= FirmwareUpload::BroadcastLinePauseMs,
                qPrintable(QString("frame %1 went out %2 ms after the last one ended").arg(i).arg(silence)));
        }
    }

    void noPortStopsAtTheFirstRefusal_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("broadcast") << "0";
        QTest::newRow("addressed") << "1";
    }
    void noPortStopsAtTheFirstRefusal() {
        QFETCH(QString, address);
        load(writeImage(JoinLines(IntelHexImage(5))));
        // With no ports available the window is not connected before the press.
        rig->transport->setAvailablePorts({});
        QVERIFY(!rig->main->Core().Comm32->Connected());
        upload(address);
        // Only one box appears, no matter how many lines the file has.
        QCOMPARE(messages(), QStringList{NoComPortMessage});
        QVERIFY(rig->wire().isEmpty());
        QVERIFY(!fw->Running());
        QVERIFY(!fw->FileOpen());
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QVERIFY(Find<QAction>(*rig->main, "N7")->isEnabled());
    }

    // A bus address is one byte: what reads as more is refused before anything is sent, never cut
    // down to its first two digits.
    void addressOfMoreThanOneByteIsRefused_data() {
        QTest::addColumn<QString>("address");
        // Hex mode is on, so "12C" and "0012" are both more than one byte; device 0x12 sits on the
        // bus so that a truncated address would be answered.
        QTest::newRow("decimal 300 as HEX 12C") << "12C";
        QTest::newRow("four digits beginning 00") << "0012";
    }
    void addressOfMoreThanOneByteIsRefused() {
        QFETCH(QString, address);
        rig->bus.addDevice(0x12);
        load(writeImage(JoinLines(IntelHexImage(2))));
        upload(address, true);
        // The refusal comes before anything is sent, and focus returns to the address field.
        QCOMPARE(messages(), QStringList{FirmwareUpload::AddressInvalidMessage});
        QVERIFY(rig->wire().isEmpty());
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<TAlignEdit>(*rig->main, "EditAdres")));
    }

    // Whatever is thrown inside the upload, the press ends with an error box and the window unlocked.
    void anErrorThatIsNoLibraryErrorStillUnlocks() {
        device().loader.startLetter = 'E';
        load(writeImage(JoinLines(IntelHexImage(2))));
        bool thrown = false;
        // This replaces init's recorder, so shown stays empty and the checks read dialogs.calls()
        // instead.
        rig->dialogs.OnShown = [&](const ScriptedDialogs::Call& call) {
            // Only the first message box throws; the error box that follows must still be shown.
            if (call.kind == ScriptedDialogs::CallKind::Message && !thrown) {
                thrown = true;
                throw std::runtime_error("box failed");
            }
        };
        upload("1");
        QVERIFY(thrown);
        QCOMPARE(rig->dialogs.calls().back().kind, ScriptedDialogs::CallKind::Error);
        QCOMPARE(rig->dialogs.lastMessage(), QString("box failed"));
        QVERIFY(!fw->Running());
        QCOMPARE(panel->BitBtnFW->text(), FirmwarePanel::StartCaption);
        QVERIFY(Find<QAction>(*rig->main, "N7")->isEnabled());
        QVERIFY(Find<QPushButton>(*rig->main, "BtnAdrSend")->isEnabled());
        // The port menu, the file menu and the poll button are all enabled again after the throw.
        QVERIFY(Find<QAction>(*rig->main, "MMO_Port")->isEnabled());
    }

    // The adapter pulled out mid-upload: one message naming the line, in the log as well, at once.
    void portLostMidUploadEndsItAtOnce_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("addressed") << "1";
        QTest::newRow("broadcast") << "0";
    }
    void portLostMidUploadEndsItAtOnce() {
        QFETCH(QString, address);
        load(writeImage(JoinLines(IntelHexImage(20, 16, false))));
        // The port goes when 3 lines are done, checked on every turn of the loop while the press
        // blocks.
        WhenReady(
            this, [this] { return fw->FwLineCount() == 3; }, [this] { rig->transport->deviceGone(); });
        upload(address);
        // The upload's own message, then what to do on this port.
        QCOMPARE(messages(), QStringList{FirmwareUpload::LineLostMessage(3) + '\n' +
                                         PortFailureAdvice("SIM", "Input/output error")});
        QCOMPARE(fw->FwLineCount(), 3);
        QCOMPARE(logLines(FirmwareUpload::LineLostMessage(3)).size(), 1);
        QVERIFY(logLines(FirmwareUpload::LineLostMessage(3)).front().contains("Input/output error"));
        // The lost port is not opened again under the upload.
        QCOMPARE(rig->transport->openCount(), 1);
        QVERIFY(!fw->Running());
        QVERIFY(Find<QAction>(*rig->main, "N7")->isEnabled());
    }

    void closingTheWindowAbortsTheUploadFirst() {
        device().faults.noAnswer = true;
        load(writeImage(JoinLines(IntelHexImage(2))));
        // The window is closed 300 ms in, while the unanswered start request is awaited.
        QTimer::singleShot(300, rig->main.get(), [this] { rig->main->close(); });
        upload("1");
        // Closing aborts without a box, and the window hides only after the upload has stopped.
        QVERIFY(messages().isEmpty());
        QVERIFY(!fw->Running());
        QTRY_VERIFY(!rig->main->isVisible());
    }
};

QTEST_MAIN(FirmwareUploadTest)
#include "firmware_upload_test.moc"
