#include "protocol/bus_scan.h"

#include "link/exchange_log_format.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/ttimer.h"
#include "protocol/bus_scan_timing.h"

namespace {

constexpr uint8_t ReadFunction = 0x04;
constexpr uint8_t IdentFunction = 0x2B;
constexpr uint8_t ExceptionBit = 0x80;
// Address, function, byte count, one register, checksum.
constexpr int ReadAnswerBytes = 7;
constexpr int ExceptionAnswerBytes = 5;
// Address, function, six data bytes, checksum.
constexpr int IdentAnswerBytes = 10;

QByteArray withChecksum(QByteArray bytes) {
    const uint16_t crc = CalcCRC16(bytes);
    bytes.append(static_cast<char>(crc & 0xFF));
    bytes.append(static_cast<char>(crc >> 8));
    return bytes;
}

QByteArray readRequest(int address) {
    return withChecksum(QByteArray::fromHex(HexByte(address).toLatin1() + "0400010001"));
}

QByteArray identRequest(int address) {
    return withChecksum(QByteArray::fromHex(HexByte(address).toLatin1() + "2B"));
}

} // namespace

BusScan::BusScan(TComm32& comm, QObject* parent)
    : QObject(parent), comm_(comm), wait_(new TTimer(this, 0, false)) {
    wait_->setObjectName("ScanWait");
    wait_->OnTimer = [this] {
        wait_->SetEnabled(false);
        judge();
    };
}

BusScan::~BusScan() {
    if (running_)
        Cancel();
}

void BusScan::Start(int firstAddress, int lastAddress, const QList<int>& speeds) {
    if (running_ || speeds.isEmpty() || firstAddress > lastAddress)
        return;
    openedPort_ = !comm_.Connected();
    if (openedPort_)
        comm_.Open();
    savedBaud_ = comm_.BaudRate();
    savedReceive_ = comm_.OnReceiveData;
    comm_.OnReceiveData = [this](const QByteArray& bytes) { received(bytes); };

    first_ = firstAddress;
    last_ = lastAddress;
    speeds_ = speeds;
    speedIndex_ = 0;
    address_ = first_;
    done_ = 0;
    total_ = (last_ - first_ + 1) * static_cast<int>(speeds_.size());
    badChecksums_ = 0;
    finds_.clear();
    running_ = true;
    comm_.SetBaudRate(speeds_.front());
    askNext();
}

void BusScan::Cancel() {
    if (running_)
        finish();
}

int BusScan::waitMs(int baud, int requestBytes, int answerBytes) const {
    return ScanWaitMs(CharBits(comm_.Settings()), baud, requestBytes, answerBytes);
}

int BusScan::MsLeft() const {
    if (!running_)
        return 0;
    const int perSpeed = last_ - first_ + 1;
    int ms = 0;
    for (int i = speedIndex_; i < speeds_.size(); ++i) {
        const int addresses = i == speedIndex_ ? last_ - address_ + 1 : perSpeed;
        ms += addresses * waitMs(speeds_[i], readRequest(1).size(), ReadAnswerBytes);
    }
    return ms;
}

void BusScan::askNext() {
    step_ = Step::Read;
    send(readRequest(address_), ReadAnswerBytes);
}

void BusScan::send(const QByteArray& request, int answerBytes) {
    rx_.clear();
    extended_ = false;
    pendingEcho_ = echo_ ? request : QByteArray();
    heldEcho_.clear();
    // A port that refused the bytes is closed and has reported it: the scan cannot go on.
    if (!comm_.Write(request)) {
        finish();
        return;
    }
    wait_->SetInterval(waitMs(comm_.BaudRate(), static_cast<int>(request.size()), answerBytes));
    wait_->SetEnabled(true);
}

void BusScan::received(const QByteArray& bytes) {
    if (!running_)
        return;
    QByteArray rest = bytes;
    if (!pendingEcho_.isEmpty()) {
        // Bytes that may still be the start of the echo are held; if the echo breaks off they
        // were the answer after all.
        const QByteArray request = heldEcho_ + pendingEcho_;
        const QByteArray seen = heldEcho_ + bytes;
        const int n = EchoLength(request, seen);
        const bool partial = n == seen.size() && n < request.size();
        heldEcho_ = partial ? seen : QByteArray();
        pendingEcho_ = partial ? request.mid(n) : QByteArray();
        rest = partial ? QByteArray() : seen.mid(n);
    }
    rx_.append(rest);
    if (complete()) {
        wait_->SetEnabled(false);
        judge();
    }
}

bool BusScan::complete() const {
    if (rx_.size() >= 2 && (static_cast<uint8_t>(rx_[1]) & ExceptionBit))
        return rx_.size() >= ExceptionAnswerBytes;
    if (step_ == Step::Read)
        return rx_.size() >= ReadAnswerBytes;
    // Some firmware leaves the function code out of its identification answer.
    return rx_.size() >= IdentAnswerBytes || (rx_.size() == IdentAnswerBytes - 1 && AnswerChecksumOk(rx_));
}

void BusScan::judge() {
    if (!running_)
        return;
    // An answer still coming in when the wait ends (a slow device) gets one more wait.
    if (!rx_.isEmpty() && !complete() && !AnswerChecksumOk(rx_) && !extended_) {
        extended_ = true;
        wait_->SetInterval(waitMs(comm_.BaudRate(), 0, 0));
        wait_->SetEnabled(true);
        return;
    }
    const bool checksumOk = AnswerChecksumOk(rx_);
    if (step_ == Step::Ident)
        judgeIdent(checksumOk);
    else if (rx_.isEmpty())
        advance();
    else
        judgeRead(checksumOk);
}

void BusScan::judgeRead(bool checksumOk) {
    if (!checksumOk) {
        ++badChecksums_;
        advance();
        return;
    }
    if (static_cast<uint8_t>(rx_[0]) != address_) {
        advance();
        return;
    }
    // An exception answer is an answer too: a device is there.
    ScanFind find;
    find.address = address_;
    find.baud = comm_.BaudRate();
    finds_.append(find);
    step_ = Step::Ident;
    send(identRequest(address_), IdentAnswerBytes);
}

void BusScan::judgeIdent(bool checksumOk) {
    ScanFind& find = finds_.back();
    // A device that does not know the identification (silence, an exception) is listed all the same.
    if (!rx_.isEmpty() && !checksumOk) {
        ++badChecksums_;
    } else if (checksumOk && static_cast<uint8_t>(rx_[0]) == address_ &&
               !(static_cast<uint8_t>(rx_[1]) & ExceptionBit)) {
        const Identification id = DecodeIdentificationAnswer(ContiguousText(rx_.mid(1)));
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

void BusScan::advance() {
    if (!running_)
        return;
    ++done_;
    if (address_ < last_) {
        ++address_;
    } else if (speedIndex_ + 1 < speeds_.size()) {
        ++speedIndex_;
        address_ = first_;
        comm_.SetBaudRate(speeds_[speedIndex_]);
    } else {
        finish();
        return;
    }
    if (OnProgress)
        OnProgress();
    askNext();
}

void BusScan::finish() {
    running_ = false;
    wait_->SetEnabled(false);
    comm_.OnReceiveData = savedReceive_;
    savedReceive_ = nullptr;
    comm_.SetBaudRate(savedBaud_);
    if (openedPort_)
        comm_.Close();
    openedPort_ = false;
    if (OnProgress)
        OnProgress();
    if (OnFinished)
        OnFinished();
}
