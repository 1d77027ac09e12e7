#pragma once
// Choosing a firmware file and uploading it through the device's loader: one line of the file a
// frame, each answered by a letter (addressed), or every line to all devices with a pause
// (broadcast). The upload runs inside the press on BitBtnFW and handles events while it waits,
// so the press that aborts it runs nested inside it.
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Dialogs;
class FirmwarePanel;
class QTimer;
class QWidget;
class TComm32;
class TExchange;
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
    static const QString StartCaption;
    static const QString AbortCaption;
    static const QString UpdateCaption;
    static const QString SuccessCaption;
    // An error that is no library error ended the upload.
    static const QString UnexpectedErrorMessage;
    // The port was lost at this line of the file (1-based, blank lines counted; 0: at the start
    // request).
    static QString LineLostMessage(int fileLine);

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

    // readAddressHex reads the address field (nothing after it refused the value); addressField
    // gets the focus when it is empty.
    FirmwareUpload(FirmwarePanel& panel, TExchange& exchange, TComm32& comm, Dialogs& dialogs,
                   std::function<std::optional<QString>()> readAddressHex, QWidget* addressField,
                   QObject* parent = nullptr);

    TTimer* TimerFW;
    int FwLineCount = 0;
    int FwAttempt = 0;
    bool FwAborted = false;
    QFile FwFile;
    // The file name the file dialog shows next.
    QString OpenDialogFWFileName;

    void N7Click();
    void BitBtnFWClick();
    void BitBtnFWCancelClick();
    void TimerFWTimer();
    void FWDefault();
    void FWDefaultRepeat();
    // Raises ECommsError when the port cannot be opened. False when the frame did not go out: the
    // system has no port (after its message) or the port refused it (reported as a lost line).
    bool SendFirmwareFrame(const QString& address, const QString& function, const QByteArray& text);

    bool Running() const { return running_; }
    // The window is closing: the running upload ends at its next check without a message.
    void AbortForClose();
    // The port failed (adapter pulled, write refused). A running upload ends at once with its own
    // message, logged, and takes the report (true); false when no upload runs to take it.
    bool LineFailed(const QString& systemText);
    // Told when an upload begins and when it has ended completely.
    std::function<void(bool running)> OnRunningChanged;

private:
    enum class Ending {
        Cancelled,
        NoStartAnswer,
        DeviceError,
        DeviceSilent,
        Finished,
        FileSent,
        BroadcastSent,
        LineLost
    };

    void abort();
    void prepare();
    void run(const QString& address);
    void upload(const QString& address);
    // The error box for what ended the upload by an exception.
    void fail(const QString& text);
    void addressedUpload(const QString& address);
    void broadcastUpload();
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
    void end(Ending ending);
    void endWithMessage(const QString& text);
    void showProgressText(bool now);

    FirmwarePanel& panel_;
    TExchange& exchange_;
    TComm32& comm_;
    Dialogs& dialogs_;
    std::function<std::optional<QString>()> readAddressHex_;
    QWidget* addressField_;
    QTimer* wake_;
    // The last file that passed the check: the only one the panel offers to upload.
    QString acceptedPath_;
    bool running_ = false;
    bool closing_ = false;
    // The upload has reached its ending; a line lost from here on is no longer its to report.
    bool ended_ = false;
    // The system's text of the failure that lost the port during the upload.
    std::optional<QString> lineLost_;
    // The line of the file being sent, 0 before the first.
    int fileLine_ = 0;
    // Bytes of the last frame written.
    int lastFrameBytes_ = 0;
    QElapsedTimer uploadClock_;
    QElapsedTimer progressClock_;
};
