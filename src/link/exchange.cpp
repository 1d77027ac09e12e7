#include "link/exchange.h"

#include "link/answer_split.h"
#include "link/com_ports.h"
#include "link/frame.h"
#include "link/line_timing.h"
#include "platform/comm32.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/handler_guard.h"
#include "platform/ttimer.h"

#include <algorithm>
#include <utility>

const QString ExchangeCycle::TooLongMessage =
    "Запрос не помещается в кадр: не больше 254 байт вместе с адресом и функцией.";
const QString ExchangeCycle::ChecksumErrorMark = "   <- ошибка контрольной суммы";
const QString ExchangeCycle::DroppedBytesMark = "   <- ответ длиннее 256 байт, отброшено ещё %1 байт";

ExchangeCycle::ExchangeCycle(TComm32& comm, SharedState& state, Dialogs& dialogs, QObject* parent)
    : QObject(parent), comm_(comm), state_(state), dialogs_(dialogs), delay_(new TTimer(this, 2, false)),
      timeOut_(new TTimer(this, 2000, false)), line_(new LineUse(this)) {
    delay_->setObjectName("Delay");
    timeOut_->setObjectName("TimeOut");
    delay_->OnTimer = [this] {
        Guarded(dialogs_, [this] {
            if (!bytesWaiting())
                DelayTimer();
        });
    };
    timeOut_->OnTimer = [this] { Guarded(dialogs_, [this] { TimeOutTimer(); }); };
    comm_.OnReceiveData = [this](const QByteArray& buffer) { Comm32ReceiveData(buffer); };
    clock_.start();
}

bool ExchangeCycle::SendFrame(const QString& address, const QString& function, const QString& data) {
    // A handler still running when the window closed (a write in its pause) sends nothing more.
    if (line_->IsShut())
        return false;
    // The window runs from the first send since the last time-out; a running one goes on.
    timeOut_->SetEnabled(true);

    const QString request = address + function + data;
    if (request.size() / 2 > MaxFrameBytesBeforeCrc) {
        dialogs_.showMessage(TooLongMessage);
        return false;
    }
    const QString frameText = FrameText(request);
    const QByteArray bytes = FrameTextToBytes(frameText);

    if (!OpenIfNeeded())
        return false;
    WaitMs(100);
    return Transmit(bytes, frameText);
}

bool ExchangeCycle::OpenIfNeeded() {
    if (comm_.Connected())
        return true;
    if (!ComPortsPresent())
        return false;
    comm_.Open();
    return true;
}

bool ExchangeCycle::Transmit(const QByteArray& frame, const QString& logText) {
    if (line_->IsShut())
        return false;
    // A port that refused the bytes has reported its failure already; nothing went out.
    if (!comm_.Write(frame))
        return false;
    if (loans_ == 0)
        noteSent(frame);
    if (!logText.isEmpty())
        emit lineLogged(format_.TxLine(logText, QTime::currentTime()));
    return true;
}

void ExchangeCycle::noteSent(const QByteArray& bytes) {
    requestEndMs_ = clock_.nsecsElapsed() / 1e6 + WireMs(comm_.Settings(), static_cast<int>(bytes.size()));
    requestFunction_.reset();
    if (bytes.size() >= 2)
        requestFunction_ = static_cast<uint8_t>(bytes[1]);
    echo_.Expect(format_.options.echo ? bytes : QByteArray());
    lastRequest_ = bytes;
    if (!bytes.isEmpty())
        windowRequest_ = SilentWindow{static_cast<uint8_t>(bytes[0]), comm_.CommPort(), comm_.BaudRate(), 0};
}

bool ExchangeCycle::ComPortsPresent() {
    QStringList ports;
    EnumComPorts(ports, "COM", comm_, comm_.CommPort());
    emit portsListed(ports);
    if (ports.isEmpty()) {
        dialogs_.showMessage(NoComPortMessage);
        return false;
    }
    return true;
}

void ExchangeCycle::EndAnswer() {
    if (!RxBytes.isEmpty())
        DelayTimer();
}

void ExchangeCycle::LogNote(const QString& text) {
    emit lineLogged(text);
}

bool ExchangeCycle::bytesWaiting() {
    const quint64 before = chunks_;
    comm_.TakeWaiting();
    return chunks_ != before;
}

void ExchangeCycle::Comm32ReceiveData(const QByteArray& received) {
    if (received.isEmpty())
        return;
    ++chunks_;
    const EchoFilter::Split split = echo_.Take(received);
    for (const QByteArray& echo : split.echoes)
        emit lineLogged(format_.EchoLine(echo, QTime::currentTime()));
    const QByteArray& buffer = split.rest;
    if (buffer.isEmpty()) {
        // Bytes held as the start of an echo: a quiet line from here on gives them back.
        delay_->SetEnabled(false);
        delay_->SetEnabled(true);
        return;
    }
    gather(buffer);
}

void ExchangeCycle::gather(const QByteArray& buffer) {
    windowHeard_ = true;
    lastChunkMs_ = clock_.nsecsElapsed() / 1e6;
    lastChunkTime_ = QTime::currentTime();
    // Only the new bytes are turned into text: a line that never goes quiet costs the same for
    // every chunk, however much has arrived before it.
    const qsizetype room = std::max<qsizetype>(0, MaxAnswerBytes - RxBytes.size());
    const QByteArray kept = buffer.left(room);
    RxBytes.append(kept);
    RxHexSpaced += SpacedText(kept);
    RxDropped += buffer.size() - kept.size();
    if (RxHex.size() < RxHexLimitDigits)
        RxHex += ContiguousText(buffer.left((RxHexLimitDigits - RxHex.size()) / 2));
    delay_->SetEnabled(false);
    delay_->SetEnabled(true);
}

ExchangeCycle::TakenAnswer ExchangeCycle::takeAnswer() {
    // The line went quiet in the middle of what looked like an echo; an echo never pauses, so
    // those bytes were the start of an answer.
    const QByteArray held = echo_.Release();
    if (!held.isEmpty()) {
        gather(held);
        delay_->SetEnabled(false);
    }
    TakenAnswer answer{RxBytes, RxHexSpaced, RxDropped, lastChunkTime_, std::nullopt};
    // The first answer after a request is its answer: it alone gets a response time.
    if (!answer.bytes.isEmpty() && requestEndMs_) {
        answer.responseMs = lastChunkMs_ - *requestEndMs_;
        requestEndMs_.reset();
    }
    RxBytes.clear();
    RxHexSpaced.clear();
    RxDropped = 0;
    return answer;
}

void ExchangeCycle::DelayTimer() {
    delay_->SetEnabled(false);
    // The answer is taken before pending events are handled: bytes arriving meanwhile begin the
    // next answer and are never logged or decoded with this one.
    queuedAnswers_.append(takeAnswer());
    // Handling events below can let Delay tick again; that tick leaves its answer in the queue
    // and the outer step handles it after its own, so answers are decoded in arrival order.
    if (inEndOfAnswer_)
        return;
    inEndOfAnswer_ = true;
    struct Leave {
        ExchangeCycle* self;
        ~Leave() {
            self->inEndOfAnswer_ = false;
            // A decoder error ended the step early: the answers behind it still get their turn.
            if (!self->queuedAnswers_.isEmpty())
                self->delay_->SetEnabled(true);
        }
    } leave{this};
    while (!queuedAnswers_.isEmpty())
        finishAnswer(queuedAnswers_.takeFirst());
}

void ExchangeCycle::finishAnswer(const TakenAnswer& answer) {
    const bool haveAnswer = !answer.bytes.isEmpty();
    const bool tooLong = answer.dropped > 0;
    const bool checksumOk = AnswerChecksumOk(answer.bytes);
    if (haveAnswer) {
        QString mark;
        if (tooLong)
            mark = DroppedBytesMark.arg(answer.dropped);
        else if (!checksumOk)
            mark = ChecksumErrorMark;
        emit lineLogged(format_.RxLine(answer.spaced, mark, answer.bytes, requestFunction_, answer.end,
                                       answer.responseMs));
    }
    AnswerReceived = 1;

    ProcessMessages();

    emit answerEnded();
    // Not while an operation holds the line: a manual send would only be refused.
    emit readyForSend(!line_->Held());
    if (haveAnswer && !tooLong &&
        LooksLikeEchoedAnswer(answer.bytes, lastRequest_, checksumOk, format_.options.echo))
        emit answerLooksEchoed();
    if (!haveAnswer || tooLong || !checksumOk)
        return;

    const AnswerParts parts = SplitAnswer(answer.bytes, state_.AwaitingIdent);
    if (DecodeAnswer)
        DecodeAnswer(parts.address, parts.function, parts.data);
}

void ExchangeCycle::TimeOutTimer() {
    timeOut_->SetEnabled(false);
    if (!holdPort_)
        comm_.Close();
    std::optional<SilentWindow> silent = std::exchange(windowRequest_, std::nullopt);
    if (std::exchange(windowHeard_, false) || (silent && silent->address == 0))
        silent.reset();
    if (silent) {
        silent->waitMs = timeOut_->Interval();
        if (format_.options.noAnswer)
            emit lineLogged(format_.NoAnswerLine(silent->waitMs, QTime::currentTime()));
        emit windowClosedSilent(*silent);
    }
    emit windowClosed();
    emit readyForSend(!line_->Held());
}

void ExchangeCycle::CloseWindowEarly() {
    windowRequest_.reset();
    TimeOutTimer();
}

void ExchangeCycle::Shut() {
    line_->Shut();
    windowRequest_.reset();
    timeOut_->SetEnabled(false);
    comm_.Close();
}

// --- The firmware upload's accessors: the window and the end-of-answer silence. ---
void ExchangeCycle::SetWindowMs(int ms) { timeOut_->SetInterval(ms); }

void ExchangeCycle::OpenWindow() { timeOut_->SetEnabled(true); }

void ExchangeCycle::RestartWindow(int ms) {
    timeOut_->SetEnabled(false);
    timeOut_->SetInterval(ms);
    timeOut_->SetEnabled(true);
}

void ExchangeCycle::SetAnswerQuietMs(int ms) { delay_->SetInterval(ms); }
