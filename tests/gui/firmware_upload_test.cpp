// Choosing a firmware file and uploading it, in the real main window against the in-process
// simulator's loader.
#include "intel_hex_image.h"
#include "main_rig.h"

#include "commands/request_fields.h"
#include "firmware/firmware_file_check.h"
#include "firmware/firmware_frame.h"
#include "firmware/firmware_panel.h"
#include "firmware/firmware_upload.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/log_list_box.h"
#include "platform/talign_edit.h"
#include "platform/ttimer.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Expected wire text of one loader frame: the frame built with function EA around the text,
// rendered by ContiguousText, so it compares directly with entries of rig->wire().
QString wireOf(const QString& address, const QByteArray& text) {
    return ContiguousText(BuildFirmwareFrame(address, "EA", text)->bytes);
}

// Keeps the order of lines, so that an expected upload can be written as the start request
// followed by these frames.
QStringList wireOf(const QString& address, const QList<QByteArray>& lines) {
    QStringList frames;
    for (const QByteArray& line : lines)
        frames << wireOf(address, line);
    return frames;
}

// What the panel showed while a message box was up.
struct Shown {
    QString text;
    QString caption;
    // Both -1 defaults only matter for a default-built Shown; each entry appended in init fills
    // all six fields.
    int progress = -1;
    int maximum = -1;
    // Holds whether BtnAdrSend was enabled; menuEnabled holds the same for the N7 action.
    bool pollEnabled = true;
    bool menuEnabled = true;
};

} // namespace

// Each test gets a fresh MainRig from init, which cleanup destroys. shown gathers one snapshot of
// the panel for each dialog other than the file chooser.
class FirmwareUploadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    // Both point into rig->main, so they are valid only between init and cleanup.
    FirmwarePanel* panel = nullptr;
    FirmwareUpload* fw = nullptr;
    QList<Shown> shown;

    // The address must already be on the bus; init adds address 1.
    SimDevice& device(uint8_t address = 1) { return *rig->bus.device(address); }

    QString writeImage(const QByteArray& content, const QString& name = "fw.hex") {
        const QString path = rig->programDir() + name;
        QFile file(path);
        // qFatal stops the whole run, because later tests could not rely on any image.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }
    // The queued path is used by the file dialog that the N7 trigger opens. With nothing queued,
    // that dialog is cancelled, as in cancellingTheDialogHidesThePanelAndKeepsTheCount.
    void load(const QString& path) {
        rig->dialogs.queueOpenFile(path);
        rig->main->N7->trigger();
    }
    // Runs a whole upload: the press returns when it has ended.
    void upload(const QString& address, bool hex = false) {
        // With the box checked, the address is read as hex, so "A" becomes device 0x0A.
        rig->main->Fields->CheckBoxHEXAdr->setChecked(hex);
        rig->main->Fields->EditAdres->SetText(address);
        // Both lists are cleared so that wire() and messages() show only this upload.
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
    // "TX:  " with two spaces matches the plain TX line form; "RX:" is matched without them.
    QStringList logLines(const QString& prefix) const {
        QStringList lines;
        for (const QString& line : rig->log())
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
    // The click that upload() makes returns only when the upload ends, so this timer fires during
    // that wait. Its second click on the same button aborts the run, or closes nothing in the
    // tests that expect CancelledMessage.
    void clickSoon(int ms) {
        QTimer::singleShot(ms, this, [this] { QTest::mouseClick(panel->BitBtnFW, Qt::LeftButton); });
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(1);
        panel = rig->main->Firmware;
        fw = rig->main->FirmwareUpdate;
        // The snapshot is taken while the box is still up, so it holds the caption, progress and
        // enabled states of that moment. The panel resets them once the box closes.
        rig->dialogs.OnShown = [this](const ScriptedDialogs::Call& call) {
            if (call.kind == ScriptedDialogs::CallKind::OpenFile)
                return;
            shown.append({call.text, panel->BitBtnFW->text(), panel->ProgressBarFW1->value(),
                          panel->ProgressBarFW1->maximum(), rig->main->BtnAdrSend->isEnabled(),
                          rig->main->N7->isEnabled()});
        };
    }
    // panel and fw dangle from here until the next init sets them again.
    void cleanup() { rig.reset(); }

    void addressedUploadSendsEveryRecordInOrderAndSkipsBlankLines() {
        const QList<QByteArray> records = IntelHexImage(3, 16, false);
        // Five lines, two of them blank (one only spaces). All five count in FwLineCount, but only
        // the three records go out.
        load(writeImage(records[0] + "\r\n\r\n" + records[1] + "\n   \r\n" + records[2] + "\r\n"));
        QCOMPARE(fw->FwLineCount, 5);
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        QVERIFY(panel->BitBtnFWCancel->isVisible());

        upload("1");
        QCOMPARE(rig->wire(), QStringList{wireOf("01", StartRequestText)} + wireOf("01", records));
        QCOMPARE(device().loader.records(), records);
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
        const Shown atEnd = shown.front();
        QCOMPARE(atEnd.caption, FirmwareUpload::SuccessCaption);
        // Progress equals the three records sent, while the maximum keeps all five lines.
        QCOMPARE(atEnd.progress, 3);
        QCOMPARE(atEnd.maximum, 5); // blank lines count in the maximum
        QVERIFY(!atEnd.pollEnabled);
        QVERIFY(!atEnd.menuEnabled);

        // Every frame and every answer is in the log, the start request first.
        const QStringList sent = logLines("TX:  ");
        // One start request plus three records.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.front(), QString("TX:  01EAH6F56"));
        QCOMPARE(logLines("RX: ").size(), 4);

        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        QVERIFY(panel->ProgressBarFW1->isVisible());
        QCOMPARE(panel->ProgressBarFW1->value(), 0);
        QVERIFY(rig->main->BtnAdrSend->isEnabled());
        QVERIFY(rig->main->N7->isEnabled());
        // After an upload the timers hold 100 and 2000 ms. Right after a load the timeout is 5000,
        // as cancellingTheDialogHidesThePanelAndKeepsTheCount checks.
        QCOMPARE(rig->main->Exchange->Delay()->Interval(), 100);
        QCOMPARE(rig->main->Exchange->TimeOut()->Interval(), 2000);

        // The count the first upload left is the second one's maximum.
        upload("1");
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
        QCOMPARE(shown.front().maximum, 3);
    }

    // An 'E' from the addressed device gives the device-error box. An 'S' that comes from address
    // 2 ends the upload with no box at all. Either way only the start request goes out, and the
    // file ends up closed.
    void startRequestAnswers_data() {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("E") << 'E' << 1 << QStringList{FirmwareUpload::DeviceErrorMessage};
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
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        QVERIFY(!fw->FwFile.isOpen());
    }

    // The start request goes out three times in all before the upload gives up.
    void threeUnansweredStartRequests() {
        device().faults.noAnswer = true;
        load(writeImage(JoinLines(IntelHexImage(2))));
        upload("1");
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
        QTest::newRow("R nine times then C") << 2 << 1 << 'R' << 9 << 0 << 1 + 10 + 1
                                             << FirmwareUpload::FileSentMessage << 2;
        QTest::newRow("R ten times") << 2 << 1 << 'R' << 10 << 0 << 1 + 10 << FirmwareUpload::DeviceSilentMessage << 1;
        QTest::newRow("F after the fifth of 100") << 100 << 5 << 'F' << 1 << 0 << 1 + 5
                                                  << FirmwareUpload::FinishedMessage << 5;
        QTest::newRow("E") << 3 << 2 << 'E' << 1 << 0 << 1 + 2 << FirmwareUpload::DeviceErrorMessage << 2;
        QTest::newRow("another address taken as C") << 3 << 0 << 'R' << 1 << 7 << 1 + 3
                                                     << FirmwareUpload::FileSentMessage << 3;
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
        // A zero leaves the loader's own address for record answers.
        if (recordAnswerFrom)
            device().loader.recordAnswerAddress = static_cast<uint8_t>(recordAnswerFrom);
        load(writeImage(JoinLines(IntelHexImage(lines, 16, false))));
        upload("1");
        QCOMPARE(rig->wire().size(), framesSent);
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(fw->FwLineCount, progress);
        if (message == FirmwareUpload::FinishedMessage)
            QCOMPARE(shown.front().progress, progress);
        QCOMPARE(logLines("TX:  ").size(), framesSent);
    }

    // A USB adapter may hand the answer over in more than one read: R is still read as R.
    void answerSplitAcrossReadsIsJudgedWhole() {
        // Only frames of function 0xEA come back one byte at a time, 12 ms apart.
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
        upload("A", true);
        // The hex address "A" is sent as "0A" in both the start request and the records.
        QCOMPARE(rig->wire(), QStringList{wireOf("0A", StartRequestText)} + wireOf("0A", IntelHexImage(1, 16, false)));
        QCOMPARE(messages(), QStringList{FirmwareUpload::FileSentMessage});
    }

    void emptyAddressSendsNothing() {
        load(writeImage(JoinLines(IntelHexImage(1))));
        upload("");
        QVERIFY(rig->wire().isEmpty());
        QCOMPARE(messages(), QStringList{FirmwareUpload::AddressEmptyMessage});
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        // QTRY_COMPARE keeps processing events until the focus is on the address edit, or its
        // timeout passes.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig->main->Fields->EditAdres));
    }

    void abortWhileTheStartRequestIsAwaited() {
        device().faults.noAnswer = true;
        load(writeImage(JoinLines(IntelHexImage(2))));
        // The device never answers, so 300 ms lands while the start answer is awaited.
        clickSoon(300);
        upload("1");
        QCOMPARE(rig->wire(), QStringList{wireOf("01", StartRequestText)});
        QCOMPARE(messages(), QStringList{FirmwareUpload::CancelledMessage});
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        // The test pins FwAttempt to this value once a cancel has ended the wait.
        QCOMPARE(fw->FwAttempt, 5);
    }

    void broadcastSendsEveryLineWithoutReadingAnswers() {
        const QList<QByteArray> records = IntelHexImage(3, 16, false);
        load(writeImage(JoinLines(records)));
        upload("0");
        QCOMPARE(rig->wire(), QStringList{wireOf("00", StartRequestText)} + wireOf("00", records));
        QCOMPARE(device().loader.records(), records);
        QCOMPARE(messages(), QStringList{FirmwareUpload::BroadcastSentMessage});
        QCOMPARE(logLines("TX:  ").size(), 4);
        // At address 0 no answer is read, so the log has TX lines only, yet the device still
        // stores every record.
        QVERIFY(logLines("RX:").isEmpty());
    }

    void abortDuringTheBroadcastPause() {
        load(writeImage(JoinLines(IntelHexImage(3))));
        clickSoon(500);
        // "00" read as hex is the broadcast address. The click at 500 ms falls in the pause after
        // the start request, before any record.
        upload("00", true);
        QCOMPARE(rig->wire(), QStringList{wireOf("00", StartRequestText)});
        QCOMPARE(messages(), QStringList{FirmwareUpload::CancelledMessage});
    }

    void refusedFilesAreNeverUploaded_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray good = IntelHexDataRecord(0, 16);
        QTest::newRow("long line") << JoinLines({good, good, ":" + QByteArray(100, '0')})
                                   << BadFirmwareLineMessage(FirmwareLineVerdict::Kind::TooLong, 3);
        QTest::newRow("bad record checksum") << JoinLines({good, ":0400000001020304F3"})
                                             << BadFirmwareLineMessage(FirmwareLineVerdict::Kind::BadRecord, 2);
        QTest::newRow("first line without mark") << JoinLines({"x" + good, good}) << FirmwareUpload::NotIntelHexMessage;
    }
    void refusedFilesAreNeverUploaded() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // A good file is loaded first, so the test can check that the refused file leaves its line
        // count of 8 but not its start caption.
        load(writeImage(JoinLines(IntelHexImage(7)), "good.hex"));
        const QString bad = writeImage(content, "bad.hex");
        shown.clear();
        load(bad);
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(panel->AlignEditFW->Text(), bad);
        QVERIFY(panel->AlignEditFW->isVisible());
        // The refused file shows UpdateCaption rather than StartCaption, and pressing the button
        // then sends nothing and opens no box.
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::UpdateCaption);
        QCOMPARE(fw->FwLineCount, 8);
        upload("1");
        QVERIFY(rig->wire().isEmpty());
        QVERIFY(messages().isEmpty());
    }

    void laterLinesThatAreNotRecordsAreAccepted() {
        // Only the first line has to carry the record mark. The later text line is accepted and
        // counted, making 2 lines.
        load(writeImage(IntelHexEndRecord + "\r\nnot a record\r\n"));
        QVERIFY(rig->dialogs.messages().isEmpty());
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        QCOMPARE(fw->FwLineCount, 2);
    }

    void cancellingTheDialogHidesThePanelAndKeepsTheCount() {
        load(writeImage(JoinLines(IntelHexImage(4))));
        QCOMPARE(rig->main->Exchange->TimeOut()->Interval(), 5000);
        QVERIFY(rig->main->Exchange->TimeOut()->Enabled());
        rig->main->N7->trigger(); // nothing queued: the dialog is cancelled
        // The button and path edit are hidden, but FwLineCount still holds the count of 5 from the
        // load.
        QVERIFY(!panel->BitBtnFW->isVisible());
        QVERIFY(!panel->AlignEditFW->isVisible());
        QCOMPARE(fw->FwLineCount, 5);
    }

    // After the panel's reset an answer whose pieces are 50 ms apart is still one answer.
    void afterCancelAnswersEndAfterALongerSilence() {
        // Device 17 answers in 3-byte pieces 50 ms apart, so an answer split by short gaps would
        // show as several RX lines.
        SimDevice& other = rig->bus.addDevice(17);
        other.faults.chunkSize = 3;
        other.faults.chunkGapMs = 50;
        load(writeImage(JoinLines(IntelHexImage(1))));
        QTest::mouseClick(panel->BitBtnFWCancel, Qt::LeftButton);
        QVERIFY(!panel->BitBtnFWCancel->isVisible());
        // Cancelling the panel leaves the Delay at 100 ms.
        QCOMPARE(rig->main->Exchange->Delay()->Interval(), 100);

        TRequestFields& f = *rig->main->Fields;
        f.EditAdres->SetText("17");
        f.ComboboxCommand->SetText("4");
        f.EditData->SetText("00010002");
        // Sends command 4 with data 00010002 to address 17 from the request fields.
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(logLines("RX:").size(), 1, 3000);
        // The extra 300 ms wait shows that no second RX line follows the late pieces.
        QTest::qWait(300);
        QCOMPARE(logLines("RX:").size(), 1);
        // Ten spaces are one after "RX:" and one before each of nine bytes, so the whole answer is
        // on one line.
        QCOMPARE(logLines("RX:").front().count(' '), 2 + 8);
    }

    void errorBoxEndsTheUploadReady_data() {
        QTest::addColumn<bool>("portFails");
        QTest::newRow("port cannot be opened") << true;
        QTest::newRow("file gone since it was chosen") << false;
    }
    // Either the port cannot open or the chosen file has been removed. In both cases the last
    // dialog is an error box, and the upload ends ready for another try.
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
        QCOMPARE(panel->BitBtnFW->text(), FirmwareUpload::StartCaption);
        QVERIFY(!fw->Running());
        QVERIFY(!fw->FwFile.isOpen());
        QVERIFY(rig->main->BtnAdrSend->isEnabled());
    }

    void closingTheWindowAbortsTheUploadFirst() {
        device().faults.noAnswer = true;
        load(writeImage(JoinLines(IntelHexImage(2))));
        // The device stays silent, so the close comes while the start answer is awaited. The
        // upload stops without any box, and the window then closes.
        QTimer::singleShot(300, rig->main.get(), [this] { rig->main->close(); });
        upload("1");
        QVERIFY(messages().isEmpty());
        QVERIFY(!fw->Running());
        QTRY_VERIFY(!rig->main->isVisible());
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because this Q_OBJECT class is declared in
// a .cpp file.
QTEST_MAIN(FirmwareUploadTest)
#include "firmware_upload_test.moc"
