#pragma once
// Uploading a firmware file through the device's loader: one line of the file a frame, each
// answered by a letter (addressed), or every line to all devices with a pause (broadcast). The
// upload runs inside the call that starts it and handles events while it waits, so the call that
// aborts it runs nested inside it. It reads no control: it takes its inputs as values, keeps its
// state, and says what happened through its signals; its face shows that.
#include "firmware/firmware_file_check.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <optional>

class Dialogs;
class QTimer;
class TComm32;
class ExchangeCycle;
class TTimer;

class FirmwareUpload : public QObject {
    Q_OBJECT
public:
    static const QString NotIntelHexMessage;
    static const QString AddressEmptyMessage;
    // A bus address is one byte: more than two hex digits ("12C") is refused as the poll refuses it.
    static const QString AddressInvalidMessage;
    static const QString CancelledMessage;
    static const QString NoStartAnswerMessage;
    static const QString DeviceErrorMessage;
    static const QString DeviceSilentMessage;
    static const QString FinishedMessage;
    static const QString FileSentMessage;
    static const QString BroadcastSentMessage;
    // An error that is no library error ended the upload.
    static const QString UnexpectedErrorMessage;
    // The port was lost at this line of the file (1-based, blank lines counted; 0: at the start
    // request).
    static QString LineLostMessage(int fileLine);
    // Lines sent of the lines in the file, the time so far and the time left at the pace so far.
    static QString ProgressText(int sent, int total, qint64 elapsedMs);

    // The wait for the answer to a start request, on every attempt.
    static constexpr int StartAnswerWaitMs = 5000;
    static constexpr int LineAnswerWaitMs = 10000;
    static constexpr int BroadcastSettleMs = 2000;
    static constexpr int BroadcastLinePauseMs = 50;
    static constexpr int StartAttempts = 3;
    static constexpr int LineSends = 10;
    // The blocking pause after the message that the whole file went out.
    static constexpr int SentPauseMs = 1500;
    // How long the rest of a judged answer may keep the line quiet before it is taken as whole.
    static constexpr int AnswerTailQuietMs = 20;
    // The progress text is refreshed at most this often.
    static constexpr int ProgressTextPeriodMs = 250;

    // How an upload ended. OtherStartAnswer: another device or letter answered the start request
    // (no message). NotSent: a frame did not go out (after the message that refused it). BadLine:
    // a line of the file no longer fits a frame. Failed: an error box ended it.
    enum class Ending {
        Cancelled,
        NoStartAnswer,
        DeviceError,
        DeviceSilent,
        Finished,
        FileSent,
        BroadcastSent,
        LineLost,
        OtherStartAnswer,
        NotSent,
        BadLine,
        Failed
    };
    Q_ENUM(Ending)

    FirmwareUpload(ExchangeCycle& exchange, TComm32& comm, Dialogs& dialogs, QObject* parent = nullptr);

    // A file is about to be chosen: the exchange's window opens at the upload's length, so an open
    // port closes about 5 s later whatever is chosen.
    void BeginChoice();
    // Reads and checks the chosen file. An accepted one becomes the file to upload and its line
    // count the next progress maximum; a refused one is never uploaded and the count stays.
    // Raises EInOutError when the file cannot be read.
    FirmwareFileCheck Choose(const QString& path);
    // The last file that passed the check; empty when the last one chosen was refused.
    const QString& AcceptedPath() const { return acceptedPath_; }

    // Runs a whole upload to address (one or two hex digits; 0 is the broadcast) of the file at
    // path, and returns when it has ended. Nothing happens while one runs, nor for an address
    // that is empty or longer than a byte.
    void Start(const QString& address, const QString& path);
    // The user aborts the running upload: it ends at its next check, and is ready at once.
    void Abort();
    // Back to the ready state: the exchange's intervals as after an upload.
    void Reset();
    // The user puts the firmware upload away; under a running upload its wait ends at once.
    void Cancel();
    // The window is closing: the running upload ends at its next check without a message.
    void AbortForClose();
    // The port failed (adapter pulled, write refused). A running upload ends at once with its own
    // message, logged, and takes the report (true); false when no upload runs to take it.
    bool LineFailed(const QString& systemText);

    bool Running() const { return running_; }
    // Lines in the chosen file until an upload starts; then the non-blank lines sent so far.
    int FwLineCount() const { return fwLineCount_; }
    // The progress maximum of the running or last upload.
    int ProgressMaximum() const { return progressMaximum_; }
    // Transmissions of the start request or of the current line; 5 after a reset.
    int FwAttempt() const { return fwAttempt_; }
    bool FwAborted() const { return fwAborted_; }
    bool FileOpen() const { return fwFile_.isOpen(); }
    // Limits every wait of the upload.
    TTimer* TimerFW() const { return timerFW_; }

    // Raises ECommsError when the port cannot be opened. False when the frame did not go out: the
    // system has no port (after its message) or the port refused it (reported as a lost line).
    bool SendFirmwareFrame(const QString& address, const QString& function, const QByteArray& text);

signals:
    // An upload began (true), or has ended completely (false).
    void runningChanged(bool running);
    // The upload is under way: progress 0 of maximum.
    void began(int maximum);
    // Non-blank lines sent so far.
    void progressed(int sent);
    void progressTextChanged(const QString& text);
    // Ready for another upload of the accepted file (empty: none is accepted).
    void ready(const QString& acceptedPath);
    // The user put the upload away.
    void dismissed();
    // The upload succeeded; its message follows.
    void succeeded();
    // The upload has ended; the window is still locked (runningChanged follows).
    void ended(FirmwareUpload::Ending ending);

private:
    void prepare();
    void run(const QString& address, const QString& path);
    void upload(const QString& address, const QString& path);
    // The error box for what ended the upload by an exception.
    void fail(const QString& text);
    void addressedUpload(const QString& address, const QString& path);
    void broadcastUpload(const QString& path);
    // Sends a line that was checked; false after the upload ended because of it.
    bool checkLine(const QByteArray& line, int lineNumber);
    std::optional<QByteArray> nextLine();
    void countLine();
    bool sendExpectingAnswer(const QString& address, const QByteArray& text);
    // A frame did not go out: the upload ends there, on a lost line with its message, else after
    // the message that refused it.
    void endAtRefusal();
    // The broadcast pause, counted from the moment the last frame has left the port.
    void pauseAfterFrame(int pauseMs);
    void waitForAnswer(int judgedDigits);
    void takeRestOfAnswer(int wholeDigits);
    void pause();
    void restartTimerFW(int intervalMs);
    void timerFWTimer();
    void end(Ending ending);
    void endWithMessage(const QString& text);
    // Reached the ending: a line lost from here on is no longer the upload's to report.
    void reach(Ending ending);
    void showProgressText(bool now);
    void restoreExchangeIntervals();

    ExchangeCycle& exchange_;
    TComm32& comm_;
    Dialogs& dialogs_;
    TTimer* timerFW_;
    QTimer* wake_;
    int fwLineCount_ = 0;
    int progressMaximum_ = 0;
    int fwAttempt_ = 0;
    bool fwAborted_ = false;
    QFile fwFile_;
    QString acceptedPath_;
    bool running_ = false;
    bool closing_ = false;
    // How the running upload ended; nothing while it goes on.
    std::optional<Ending> ending_;
    // The system's text of the failure that lost the port during the upload.
    std::optional<QString> lineLost_;
    // The line of the file being sent, 0 before the first.
    int fileLine_ = 0;
    // Bytes of the last frame written.
    int lastFrameBytes_ = 0;
    QElapsedTimer uploadClock_;
    QElapsedTimer progressClock_;
};
