#include "protocol/bus_scan.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/function_codes.h"
#include "link/line_loan.h"
#include "platform/comm32.h"
#include "protocol/bus_scan_answer.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int ReadRequestBytes = 8;

// Register 0001, one register.
QByteArray readRequest(int address) {
    return WithChecksum(
        QByteArray::fromHex((HexByte(address) + Fn::Text(Fn::ReadInput) + "00010001").toLatin1()));
}

QByteArray identRequest(int address) {
    return WithChecksum(QByteArray::fromHex((HexByte(address) + Fn::Text(Fn::Identify)).toLatin1()));
}

} // namespace

BusScan::BusScan(ExchangeCycle& exchange, QObject* parent)
    : QObject(parent), exchange_(exchange), wait_(new QTimer(this)) {
    // The toolkit timer's 10 ms floor would outlast a whole address at the faster speeds.
    wait_->setObjectName("ScanWait");
    wait_->setSingleShot(true);
    wait_->setTimerType(Qt::PreciseTimer);
    connect(wait_, &QTimer::timeout, this, [this] {
        // Received data goes ahead of a timer: an answer that came while this program was kept
        // from running is taken in before its window counts as closed or the line as quiet.
        if (loan_)
            loan_->TakeWaiting();
        pump();
    });
    clock_.start();
}

BusScan::~BusScan() {
    if (running_)
        Cancel();
}

void BusScan::Start(int firstAddress, int lastAddress, const QList<int>& speeds) {
    if (running_ || speeds.isEmpty() || firstAddress > lastAddress)
        return;
    auto loan = std::make_unique<LineLoan>(exchange_, LineUser::Scan,
                                           [this](const QByteArray& bytes) { received(bytes); });
    if (!loan->Granted())
        return;
    loan->Open();
    loan_ = std::move(loan);
    echo_ = exchange_.Options().echo;

    first_ = firstAddress;
    last_ = lastAddress;
    speeds_ = speeds;
    speedIndex_ = 0;
    done_ = 0;
    total_ = (last_ - first_ + 1) * static_cast<int>(speeds_.size());
    badChecksums_ = 0;
    finds_.clear();
    pending_.clear();
    lastByteMs_ = -1e9;
    running_ = true;
    loan_->SetBaudRate(speeds_.front());
    beginPass();
    pump();
}

void BusScan::Cancel() {
    if (running_)
        finish();
}

double BusScan::nowMs() const {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e6;
}

ScanLine BusScan::line(int baud) const {
    const TComm32& port = exchange_.Port();
    return ScanLine{CharBits(port.Settings()), baud, port.Latency().ms, extraWaitMs_};
}

ScanLine BusScan::line() const {
    return line(exchange_.Port().BaudRate());
}

int BusScan::MsLeft() const {
    if (!running_)
        return 0;
    double ms = 0;
    for (int i = speedIndex_; i < speeds_.size(); ++i) {
        const ScanLine l = line(speeds_[i]);
        const int quick = ScanFirstByteMs(l, ReadRequestBytes, false);
        const int patient = ScanFirstByteMs(l, ReadRequestBytes, true);
        if (i > speedIndex_) {
            ms += (last_ - first_ + 1) * quick + patient;
            continue;
        }
        if (phase_ == Phase::Sweep)
            ms += (sweep_.size() - sweepIndex_) * quick + patient;
        else if (phase_ == Phase::Tail)
            ms += std::max(0.0, tailEndMs_ - nowMs());
        ms += retries_.size() * patient;
    }
    return static_cast<int>(ms);
}

// Everything the scan does follows from the time and the bytes seen: the line falling quiet ends
// what was gathered, a quiet line lets the next request go, a window without an answer closes.
void BusScan::pump() {
    while (running_) {
        const double now = nowMs();
        const double gap = ScanIdleGapMs(line());
        if (!pending_.isEmpty()) {
            if (now - lastByteMs_ < gap)
                break;
            takeAnswers(true);
            if (!pending_.isEmpty())
                noiseEnded(std::exchange(pending_, {}));
        } else if (!ask_) {
            if (now < tailEndMs_)
                break;
            if (!rechecking_ && !suspects_.isEmpty()) {
                rechecking_ = true;
                phase_ = Phase::Sweep;
                sweep_ = std::exchange(suspects_, {});
                sweepIndex_ = 0;
                ask_ = Ask{sweep_.front()};
            } else {
                phase_ = Phase::Retry;
                nextRetry();
            }
        } else if (!ask_->sent) {
            if (now - lastByteMs_ < gap)
                break;
            send();
        } else {
            if (now < ask_->deadlineMs)
                break;
            windowClosed();
        }
    }
    arm();
}

void BusScan::arm() {
    if (!running_) {
        wait_->stop();
        return;
    }
    double wake = 0;
    if (!pending_.isEmpty() || (ask_ && !ask_->sent))
        wake = lastByteMs_ + ScanIdleGapMs(line());
    else if (!ask_)
        wake = tailEndMs_;
    else
        wake = ask_->deadlineMs;
    wait_->start(static_cast<int>(std::max(0.0, std::ceil(wake - nowMs()))));
}

void BusScan::send() {
    Ask& ask = *ask_;
    const QByteArray request = ask.step == Step::Read ? readRequest(ask.address) : identRequest(ask.address);
    echoFilter_.Expect(echo_ ? request : QByteArray());
    // A port that refused the bytes is closed and has reported it: the scan cannot go on.
    if (!loan_->Transmit(request)) {
        finish();
        return;
    }
    ask.sent = true;
    lastSendMs_ = nowMs();
    ask.deadlineMs = lastSendMs_ + ScanFirstByteMs(line(), static_cast<int>(request.size()), ask.patient);
}

void BusScan::received(const QByteArray& bytes) {
    if (!running_)
        return;
    lastByteMs_ = nowMs();
    pending_.append(echoFilter_.Take(bytes).rest);
    takeAnswers(false);
    pump();
}

void BusScan::takeAnswers(bool lineQuiet) {
    while (running_) {
        const int length = ScanAnswerLength(pending_, lineQuiet);
        if (length == 0)
            break;
        const QByteArray answer = pending_.left(length);
        pending_.remove(0, length);
        answerArrived(answer);
    }
}

void BusScan::answerArrived(const QByteArray& answer) {
    const int from = static_cast<uint8_t>(answer.at(0));
    if (ask_ && ask_->sent && ask_->step == Step::Read && AnswersScanRead(answer, ask_->address)) {
        // An exception answer is an answer too: a device is there.
        ScanFind find;
        find.address = from;
        find.baud = exchange_.Port().BaudRate();
        finds_.append(find);
        foundHere_.insert(from);
        // The device is known to be there: its identification gets the patient wait, so a
        // late one (a loaded machine, a slow device) is never lost to the next address.
        ask_ = Ask{from, Step::Ident, true};
        return;
    }
    if (ask_ && ask_->sent && ask_->step == Step::Ident && AnswersScanIdent(answer, ask_->address)) {
        identEnded(answer);
        return;
    }
    // A late answer: its sender is asked again, and the asked device may answer after it.
    note(from);
    lineWasBusy(lastByteMs_);
}

void BusScan::noiseEnded(const QByteArray& bytes) {
    // Two answers may have met on the line: both the asked address and the one the bytes begin
    // with are asked again.
    if (ask_ && ask_->sent)
        ask_->noisy = true;
    note(static_cast<uint8_t>(bytes.at(0)));
    suspectSilentBefore(lastByteMs_);
    lineWasBusy(lastByteMs_);
}

void BusScan::lineWasBusy(double quietFromMs) {
    if (ask_ && ask_->sent)
        ask_->deadlineMs =
            std::max(ask_->deadlineMs, quietFromMs + ScanFirstByteAfterQuietMs(line(), ask_->patient));
}

void BusScan::windowClosed() {
    const Ask ask = *ask_;
    if (ask.step == Step::Ident) {
        // A noisy window gets one more patient request: two answers may have met.
        if (ask.noisy && !ask.again) {
            ask_ = Ask{ask.address, Step::Ident, true};
            ask_->again = true;
            return;
        }
        if (ask.noisy)
            ++badChecksums_;
        identEnded({});
        return;
    }
    if (ask.noisy && ask.patient)
        ++badChecksums_;
    else if (ask.noisy)
        note(ask.address);
    else if (!ask.patient)
        silent_.append({ask.address, lastSendMs_});
    advance();
}

void BusScan::suspectSilentBefore(double ms) {
    if (rechecking_)
        return;
    const double since = ms - ScanFirstByteMs(line(), ReadRequestBytes, true);
    for (const SilentAsk& ask : std::as_const(silent_))
        if (ask.sentMs >= since && !suspects_.contains(ask.address) && !foundHere_.contains(ask.address))
            suspects_.append(ask.address);
}

void BusScan::identEnded(const QByteArray& answer) {
    ScanFind& find = finds_.back();
    // A device that does not know the identification (silence, an exception) is listed all the same.
    if (answer.size() > ScanAnswer::ExceptionBytes) {
        const Identification id = DecodeIdentificationAnswer(ContiguousText(answer.mid(1)));
        if (!id.tooShort) {
            find.identified = true;
            find.ident = id;
        }
    }
    const ScanFind found = find;
    if (OnFound)
        OnFound(found);
    advance();
}

void BusScan::note(int address) {
    if (address < first_ || address > last_ || foundHere_.contains(address) ||
        askedPatiently_.contains(address) || retries_.contains(address))
        return;
    retries_.append(address);
}

void BusScan::advance() {
    if (!running_)
        return;
    if (phase_ != Phase::Sweep) {
        nextRetry();
        return;
    }
    if (!rechecking_)
        ++done_;
    while (++sweepIndex_ < sweep_.size() && foundHere_.contains(sweep_[sweepIndex_])) {
    }
    if (sweepIndex_ < sweep_.size()) {
        ask_ = Ask{sweep_[sweepIndex_]};
    } else {
        // Late answers to the last requests still have time to come.
        phase_ = Phase::Tail;
        ask_.reset();
        tailEndMs_ = lastSendMs_ + ScanFirstByteMs(line(), ReadRequestBytes, true);
    }
    if (OnProgress)
        OnProgress();
}

void BusScan::beginPass() {
    phase_ = Phase::Sweep;
    sweep_.clear();
    for (int address = first_; address <= last_; ++address)
        sweep_.append(address);
    sweepIndex_ = 0;
    rechecking_ = false;
    retries_.clear();
    askedPatiently_.clear();
    foundHere_.clear();
    silent_.clear();
    suspects_.clear();
    ask_ = Ask{first_};
}

void BusScan::nextRetry() {
    while (!retries_.isEmpty()) {
        const int address = retries_.takeFirst();
        if (foundHere_.contains(address))
            continue;
        askedPatiently_.insert(address);
        ask_ = Ask{address, Step::Read, true};
        return;
    }
    if (speedIndex_ + 1 >= speeds_.size()) {
        finish();
        return;
    }
    ++speedIndex_;
    loan_->SetBaudRate(speeds_[speedIndex_]);
    pending_.clear();
    beginPass();
}

void BusScan::finish() {
    running_ = false;
    wait_->stop();
    ask_.reset();
    pending_.clear();
    loan_.reset();
    if (OnProgress)
        OnProgress();
    if (OnFinished)
        OnFinished();
}
