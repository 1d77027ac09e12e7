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
#include "platform/ui/log_list_box.h"
#include "platform/ttimer.h"

#include <QAbstractButton>
#include <QListWidget>
#include <algorithm>

const QString TExchange::TooLongMessage =
    "Запрос не помещается в кадр: не больше 254 байт вместе с адресом и функцией.";
const QString TExchange::ChecksumErrorMark = "   <- ошибка контрольной суммы";
const QString TExchange::DroppedBytesMark = "   <- ответ длиннее 256 байт, отброшено ещё %1 байт";

TExchange::TExchange(TComm32& comm, SharedState& state, Dialogs& dialogs, TLogListBox& log, QObject* parent)
    : QObject(parent), comm_(comm), state_(state), dialogs_(dialogs), log_(log),
      delay_(new TTimer(this, 2, false)), timeOut_(new TTimer(this, 2000, false)), line_(new LineUse(this)) {
    delay_->setObjectName("Delay");
    timeOut_->setObjectName("TimeOut");
    delay_->OnTimer = [this] {
        Guarded(dialogs_, [this] {
            if (!bytesWaiting())
                DelayTimer();
        });
    };
    timeOut_->OnTimer = [this] { Guarded(dialogs_, [this] { TimeOutTimer(); }); };
    clock_.start();
}

bool TExchange::SendFrame(const QString& address, const QString& function, const QString& data) {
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

bool TExchange::OpenIfNeeded() {
    if (comm_.Connected())
        return true;
    if (!ComPortsPresent())
        return false;
    comm_.Open();
    return true;
}

bool TExchange::Transmit(const QByteArray& frame, const QString& logText) {
    if (line_->IsShut())
        return false;
    // A port that refused the bytes has reported its failure already; nothing went out.
    if (!comm_.Write(frame))
        return false;
    noteSent(frame);
    if (!logText.isEmpty())
        log_.Add(format_.TxLine(logText, QTime::currentTime()));
    return true;
}

void TExchange::noteSent(const QByteArray& bytes) {
    requestEndMs_ = clock_.nsecsElapsed() / 1e6 + WireMs(comm_.Settings(), static_cast<int>(bytes.size()));
    requestFunction_.reset();
    if (bytes.size() >= 2)
        requestFunction_ = static_cast<uint8_t>(bytes[1]);
    pendingEcho_ = format_.options.echo ? bytes : QByteArray();
    echo_.clear();
}

bool TExchange::ComPortsPresent() {
    QStringList ports;
    EnumComPorts(ports, "COM", comm_, comm_.CommPort());
    if (listBox0_) {
        listBox0_->clear();
        listBox0_->addItems(ports);
    }
    if (ports.isEmpty()) {
        dialogs_.showMessage(NoComPortMessage);
        return false;
    }
    return true;
}

void TExchange::EndAnswer() {
    if (!RxBytes.isEmpty())
        DelayTimer();
}

void TExchange::LogNote(const QString& text) {
    log_.Add(text);
}

bool TExchange::bytesWaiting() {
    const quint64 before = chunks_;
    comm_.TakeWaiting();
    return chunks_ != before;
}

void TExchange::Comm32ReceiveData(const QByteArray& received) {
    if (received.isEmpty())
        return;
    ++chunks_;
    const QByteArray buffer = takeEcho(received);
    if (buffer.isEmpty()) {
        // Bytes held as the start of an echo: a quiet line from here on gives them back.
        delay_->SetEnabled(false);
        delay_->SetEnabled(true);
        return;
    }
    gather(buffer);
}

void TExchange::gather(const QByteArray& buffer) {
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

TExchange::TakenAnswer TExchange::takeAnswer() {
    // The line went quiet in the middle of what looked like an echo; an echo never pauses, so
    // those bytes were the start of an answer.
    if (!echo_.isEmpty()) {
        const QByteArray held = echo_;
        echo_.clear();
        pendingEcho_.clear();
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

void TExchange::DelayTimer() {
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
        TExchange* self;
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

void TExchange::finishAnswer(const TakenAnswer& answer) {
    const bool haveAnswer = !answer.bytes.isEmpty();
    const bool tooLong = answer.dropped > 0;
    const bool checksumOk = AnswerChecksumOk(answer.bytes);
    if (haveAnswer) {
        QString mark;
        if (tooLong)
            mark = DroppedBytesMark.arg(answer.dropped);
        else if (!checksumOk)
            mark = ChecksumErrorMark;
        log_.Add(format_.RxLine(answer.spaced, mark, answer.bytes, requestFunction_, answer.end,
                                answer.responseMs));
    }
    AnswerReceived = 1;

    ProcessMessages();

    log_.ScrollToEnd();
    // Not while an operation holds the line: the button would only be refused.
    if (sendButton_)
        sendButton_->setEnabled(!line_->Held());
    if (!haveAnswer || tooLong || !checksumOk)
        return;

    const AnswerParts parts = SplitAnswer(answer.bytes, state_.AwaitingIdent);
    if (DecodeAnswer)
        DecodeAnswer(parts.address, parts.function, parts.data);
}

void TExchange::TimeOutTimer() {
    timeOut_->SetEnabled(false);
    comm_.Close();
    emit windowClosed();
    if (sendButton_)
        sendButton_->setEnabled(!line_->Held());
}

void TExchange::Shut() {
    line_->Shut();
    timeOut_->SetEnabled(false);
    comm_.Close();
}

QByteArray TExchange::takeEcho(const QByteArray& buffer) {
    if (pendingEcho_.isEmpty())
        return buffer;
    const QByteArray request = echo_ + pendingEcho_;
    const QByteArray seen = echo_ + buffer;
    const int n = EchoLength(request, seen);
    if (n == seen.size() && n < request.size()) {
        // All that came so far may still be the echo: held until the rest of it comes.
        echo_ = seen;
        pendingEcho_ = request.mid(n);
        return {};
    }
    echo_.clear();
    pendingEcho_.clear();
    if (n == 0)
        return seen; // no echo: what was held belongs to the answer
    log_.Add(format_.EchoLine(seen.left(n), QTime::currentTime()));
    return seen.mid(n);
}
