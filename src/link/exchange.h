#pragma once
// The exchange cycle: requests out as framed hex text, answers gathered until the line is quiet,
// both logged, answers handed to the decoder, the port closed one window after the first send.
#include "link/com_ports.h"
#include "link/echo_filter.h"
#include "link/exchange_log_format.h"
#include "link/line_feedback_rules.h"
#include "link/line_use.h"
#include "link/shared_state.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

class Dialogs;
class TComm32;
class TTimer;

// How requests leave the program; the request fields, the poll and the writes send through it.
class FrameSender {
public:
    virtual ~FrameSender() = default;
    // Raises EConvertError for a request that is not hex text, ECommsError when the port cannot
    // be opened: the calling handler ends there. Returns whether the frame went out; a caller
    // sets the flags that expect an answer only then.
    virtual bool SendFrame(const QString& address, const QString& function, const QString& data) = 0;
    // Who holds the line; a handler that starts a send asks it first.
    virtual LineUse& Line() = 0;
};

class ExchangeCycle : public QObject, public FrameSender {
    Q_OBJECT
public:
    // Text of the refusal of a request that does not fit one frame.
    static const QString TooLongMessage;
    // Marks an answer whose checksum is wrong in its log line.
    static const QString ChecksumErrorMark;
    // RxHex keeps the first bytes of what arrived since it was last emptied, no more.
    static constexpr int RxHexLimitDigits = 512;
    // The largest answer the program can use is a whole RTU frame; what a run without an idle gap
    // brings beyond it is counted, not kept.
    static constexpr int MaxAnswerBytes = 256;
    // Says in the log line how much of an over-long answer was dropped (%1: the count).
    static const QString DroppedBytesMark;

    // Takes the port's received bytes from now on (a line loan takes them for its scope).
    ExchangeCycle(TComm32& comm, SharedState& state, Dialogs& dialogs, QObject* parent = nullptr);

    // Sends nothing once the line is shut (the window closed).
    bool SendFrame(const QString& address, const QString& function, const QString& data) override;
    LineUse& Line() override { return *line_; }
    void Comm32ReceiveData(const QByteArray& buffer);
    void DelayTimer();
    void TimeOutTimer();
    // Ends an open window now, as its time-out would, for an operation that needs the line at
    // once; the wait was cut short, so a device that has not answered yet is not reported silent.
    void CloseWindowEarly();
    // A station runs one operation after another on its own port: the port stays open when a
    // window closes, and the next send neither lists the ports nor opens it again. The window
    // closes its port with each window, as it always has.
    void HoldPortBetweenWindows(bool hold) { holdPort_ = hold; }

    // The log's options and the echo of half-duplex adapters; in effect from the next line.
    void SetOptions(const ExchangeOptions& options) { format_.options = options; }
    const ExchangeOptions& Options() const { return format_.options; }

    // Refreshes the list of the ports present (portsListed); false, after the message, when there
    // is none.
    bool ComPortsPresent();
    // Opens the port when it is closed. The ports are listed only then: an open port proves one is
    // there, and listing them costs the system more than a whole exchange at the higher speeds.
    // False, after the message, when the system has none.
    bool OpenIfNeeded();
    // The one path by which bytes reach the port: a whole frame, checksum included. Its answer is
    // timed and its echo removed (by the borrower, while the line is lent); logged with logText
    // unless that is empty. False when the port refused the bytes (it has reported its failure
    // and closed) or the line is shut.
    bool Transmit(const QByteArray& frame, const QString& logText);
    // Ends the answer being gathered now, as if the line had been quiet: logged and decoded
    // before the next request goes out, so that two answers never run together.
    void EndAnswer();
    // Adds a line of the program's own to the log (an upload that lost its line says so there).
    void LogNote(const QString& text);
    // The port as it is set; it is changed only through the exchange and its loans.
    const TComm32& Port() const { return comm_; }

    TTimer* Delay() const { return delay_; }
    TTimer* TimeOut() const { return timeOut_; }
    // The window is closing: nothing is sent from now on, and the port stays closed.
    void Shut();

    // Receives each answer whose checksum is right: address, function ("BadVersion2B" while an
    // identification answer is awaited) and data text with the checksum digits.
    std::function<void(const QString&, const QString&, const QString&)> DecodeAnswer;

    // Receive state, read and emptied by the firmware upload.
    QByteArray RxBytes;
    QString RxHexSpaced;
    QString RxHex;
    int AnswerReceived = 0;
    // Bytes of the current run beyond MaxAnswerBytes.
    qint64 RxDropped = 0;

    // --- What the firmware upload reads and sets here. It judges an answer by its first bytes,
    // as they come, and runs the window and the end-of-answer silence at its own lengths. ---
    // The bytes received since the last ClearReceived, as contiguous hex text.
    const QString& ReceivedHex() const { return RxHex; }
    void ClearReceived() { RxHex.clear(); }
    // The next frame goes out as if no answer had ended since the last one.
    void ResetAnswerEnded() { AnswerReceived = 0; }
    // The window's length (TimeOut); a new length restarts a running count.
    void SetWindowMs(int ms);
    // Starts the window; a running count goes on.
    void OpenWindow();
    // Starts the window's count anew with this length.
    void RestartWindow(int ms);
    // The silence that ends an answer (Delay).
    void SetAnswerQuietMs(int ms);
    // --- end of the firmware upload's accessors ---

signals:
    // A line for the exchange log, in the order the log shows them.
    void lineLogged(const QString& line);
    // An answer (or a quiet window) has been logged: the log shows its end.
    void answerEnded();
    // The ports present, listed before the port is opened.
    void portsListed(const QStringList& ports);
    // At the end of each answer and of the exchange window: whether a manual send may start now
    // (not while an operation holds the line).
    void readyForSend(bool ready);
    // The exchange window has closed the port: a poll still under way is over.
    void windowClosed();
    // Just before windowClosed: not a byte came in the window after its request (never for a
    // broadcast, which no device answers).
    void windowClosedSilent(const SilentWindow& window);
    // An answer failed its checksum and begins with the request itself: the adapter echoes and
    // the echo removal is off.
    void answerLooksEchoed();

private:
    friend class LineLoan;

    struct TakenAnswer {
        QByteArray bytes;
        QString spaced;
        qint64 dropped = 0;
        QTime end; // arrival of the last chunk
        std::optional<double> responseMs;
    };
    TakenAnswer takeAnswer();
    void finishAnswer(const TakenAnswer& answer);
    // A request went out: its answer is timed from the end of these bytes on the wire.
    void noteSent(const QByteArray& bytes);
    // Received data always went ahead of a timer: bytes that came while this program was kept
    // from running are taken in before the line counts as quiet, and then it does not. True when
    // some came (the idle interval starts again from them).
    bool bytesWaiting();
    // Takes received bytes into the answer being gathered.
    void gather(const QByteArray& buffer);

    // An end-of-answer step is running; a tick meanwhile queues its answer behind it.
    bool inEndOfAnswer_ = false;
    // Chunks received so far, to tell whether any came in meanwhile.
    quint64 chunks_ = 0;
    QList<TakenAnswer> queuedAnswers_;
    TComm32& comm_;
    SharedState& state_;
    Dialogs& dialogs_;
    TTimer* delay_;
    TTimer* timeOut_;
    ExchangeLogFormat format_;
    // For time stamps and response times: a steady clock, the end of the last request on the
    // wire, and the arrival of the last chunk of the answer being gathered.
    QElapsedTimer clock_;
    std::optional<double> requestEndMs_;
    double lastChunkMs_ = 0;
    QTime lastChunkTime_;
    LineUse* line_;
    // The function of the last request: an answer is an exception only to a request it names.
    std::optional<uint8_t> requestFunction_;
    // Takes off the echo of the last request, when the adapter hands it back.
    EchoFilter echo_;
    // The last request, to tell an echo in front of its answer when the echo removal is off.
    QByteArray lastRequest_;
    // The window's last request, until the window closes; and whether any byte came in it.
    std::optional<SilentWindow> windowRequest_;
    bool windowHeard_ = false;
    bool holdPort_ = false;
    // Loans of the line running now: what goes out meanwhile is answered to the borrower, so the
    // exchange neither times nor expects its answer or echo.
    int loans_ = 0;
};
