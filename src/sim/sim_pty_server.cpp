#include "sim/sim_pty_server.h"

#include "link/frame.h"
#include "sim/sim_timing.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How often to look whether a client has opened the slave again after the last one closed it: a
// pseudo-terminal without a client reports a hang-up at every poll.
constexpr auto ClientAwayNap = simMs(2);

timespec toTimespec(SimLineClock::duration d) {
    const auto ns = std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// The speeds a client can set on the slave with the standard calls; 0 for any other.
int baudOfSpeedFlag(speed_t flag) {
    switch (flag) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

QString systemError(const QString& what) {
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SimPtyServer::SimPtyServer(SimBus& bus, const SimOptions& options) : bus_(bus), options_(options) {
    if (options_.lineFaultsAddress)
        lineFaults_.emplace(*options_.lineFaultsAddress);
    if (options_.stream)
        stream_.emplace(options_.stream->address, options_.stream->seconds);
}

SimPtyServer::~SimPtyServer() {
    if (lineFaults_) {
        for (int kind = 0; kind < int(SimLineFaults::Kind::Count); ++kind)
            std::fprintf(stderr, "line fault %s: %d\n", SimLineFaults::name(SimLineFaults::Kind(kind)),
                         lineFaults_->injected()[kind]);
    }
    if (stream_)
        std::fprintf(stderr,
                     "stream: %lld of %lld bytes on the line, lost %lld to a closed port and %lld to a full one\n",
                     static_cast<long long>(stream_->sent()), static_cast<long long>(stream_->total()),
                     static_cast<long long>(stream_->lostToClosedPort()),
                     static_cast<long long>(stream_->lostToFullPort()));
    if (linkMade_) {
        // Leave alone a link that someone else has made at the path since.
        if (QFileInfo(options_.linkPath).symLinkTarget() == QFileInfo(slavePath_).canonicalFilePath())
            ::unlink(QFile::encodeName(options_.linkPath).constData());
    }
    if (master_ >= 0)
        ::close(master_);
}

bool SimPtyServer::start(QString* error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = systemError("pseudo-terminal");
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    termios raw{};
    if (::tcgetattr(master_, &raw) != 0) {
        *error = systemError("pseudo-terminal settings");
        return false;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);

    if (!options_.logPath.isEmpty()) {
        log_.setFileName(options_.logPath);
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            *error = options_.logPath + ": " + log_.errorString();
            return false;
        }
    }

    const QByteArray link = QFile::encodeName(options_.linkPath);
    const QFileInfo existing(options_.linkPath);
    if (existing.isSymLink()) {
        ::unlink(link.constData());
    } else if (existing.exists()) {
        *error = options_.linkPath + " exists and is not a symbolic link";
        return false;
    }
    if (::symlink(QFile::encodeName(slavePath_).constData(), link.constData()) != 0) {
        *error = systemError(options_.linkPath);
        return false;
    }
    linkMade_ = true;
    return true;
}

void SimPtyServer::run(const volatile std::sig_atomic_t& stop) {
    while (!stop) {
        auto wake = splitter_.deadline();
        if (const auto due = pacer_.nextDue(); due && (!wake || *due < *wake))
            wake = due;
        if (!arriving_.empty() && (!wake || arriving_.front().first < *wake))
            wake = arriving_.front().first;
        if (stream_)
            if (const auto due = stream_->nextWake(SimLineClock::now()); due && (!wake || *due < *wake))
                wake = due;
        pollfd fd{master_, POLLIN, 0};
        const timespec timeout = toTimespec(wake ? *wake - SimLineClock::now() : SimLineClock::duration{});
        const int ready = ::ppoll(&fd, 1, wake ? &timeout : nullptr, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        const bool hangUp = fd.revents & POLLHUP;
        if (!hangUp)
            clientAway_ = false;
        if (fd.revents & POLLIN)
            readAvailable(SimLineClock::now());
        if (hangUp) {
            if (!clientAway_)
                clientGone();
            const timespec nap = toTimespec(ClientAwayNap);
            ::ppoll(nullptr, 0, &nap, nullptr);
        }
        if (const auto frame = splitter_.expire(SimLineClock::now()))
            frameArrived(*frame);
        takeArrived(SimLineClock::now());
        writeDue(SimLineClock::now());
        writeStream(SimLineClock::now());
    }
}

void SimPtyServer::readAvailable(SimLineClock::time_point now) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const double perChar = charMs(true);
        splitter_.setIdleGap(SimFrameSplitter::idleGap(perChar));
        if (options_.pace)
            requestWireEnd_ = std::max(now, requestWireEnd_) + simMs(n * perChar);
        else
            requestWireEnd_ = now;
        for (const QByteArray& frame : splitter_.feed(QByteArray(buffer, n), now))
            frameArrived(frame);
    }
}

void SimPtyServer::frameArrived(const QByteArray& frame) { arriving_.emplace_back(requestWireEnd_, frame); }

void SimPtyServer::takeArrived(SimLineClock::time_point now) {
    while (!arriving_.empty() && arriving_.front().first <= now) {
        auto [end, frame] = std::move(arriving_.front());
        arriving_.pop_front();
        takeFrame(frame, end);
    }
}

void SimPtyServer::takeFrame(const QByteArray& frame, SimLineClock::time_point now) {
    if (log_.isOpen()) {
        log_.write(SpacedText(frame).trimmed().toLatin1() + '\n');
        log_.flush();
    }
    // The client set its speed on the slave; the master sees the same settings.
    bus_.lineBaud = lineBaud();
    const double perChar = charMs(options_.pace);
    // A device that is talking holds the line: nobody hears a request over it.
    if (stream_ && stream_->busy(now))
        return;
    auto replies = bus_.submit(frame);
    if (clientAway_)
        return;
    if (stream_ && !stream_->started() && !replies.empty() && uint8_t(frame.at(0)) == stream_->address()) {
        QByteArray lead;
        for (const SimReply& reply : replies)
            lead += reply.bytes;
        stream_->begin(now + simMs(replies.front().delayMs), lead, charMs(true));
        return;
    }
    if (lineFaults_)
        replies = lineFaults_->apply(frame, replies);
    // The echo was on the line while the request was: it is due at once, the answers behind it.
    if (options_.echo)
        pacer_.schedule(SimReply{frame, 0, 0, 0}, now, 0);
    for (const SimReply& reply : replies)
        pacer_.schedule(reply, now, perChar);
}

void SimPtyServer::writeDue(SimLineClock::time_point now) {
    if (clientAway_)
        return;
    const QByteArray due = pacer_.takeDue(now);
    if (due.isEmpty())
        return;
    const ssize_t n = ::write(master_, due.constData(), due.size());
    if (n < 0 && errno == EAGAIN)
        pacer_.putBack(due, now);
    else if (n >= 0 && n < due.size())
        pacer_.putBack(due.mid(n), now);
}

void SimPtyServer::writeStream(SimLineClock::time_point now) {
    if (!stream_)
        return;
    const QByteArray due = stream_->takeDue(now);
    if (due.isEmpty())
        return;
    if (clientAway_) {
        stream_->noteLost(due.size(), true);
        return;
    }
    // A port that does not take the bytes loses them: a line does not wait for its reader.
    const ssize_t n = ::write(master_, due.constData(), due.size());
    stream_->noteLost(n < 0 ? due.size() : due.size() - n, false);
}

// Bytes the client did not read before it closed the slave would reach the next client, which a
// serial line never does: answers still on their way are lost with the closed port.
void SimPtyServer::clientGone() {
    clientAway_ = true;
    pacer_.clear();
    ::tcflush(master_, TCIOFLUSH);
}

int SimPtyServer::lineBaud() const {
    termios t{};
    return ::tcgetattr(master_, &t) == 0 ? baudOfSpeedFlag(::cfgetospeed(&t)) : 0;
}

// The client's character format and speed (it sets them on the slave); the simulator's speed
// when the client's is not a standard one.
double SimPtyServer::charMs(bool paced) const {
    if (!paced)
        return 0;
    termios t{};
    double bits = 10;
    if (::tcgetattr(master_, &t) == 0) {
        const tcflag_t size = t.c_cflag & CSIZE;
        const int data = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
        bits = 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    }
    const int baud = lineBaud();
    return simCharMs(bits, baud > 0 ? baud : options_.baud);
}
