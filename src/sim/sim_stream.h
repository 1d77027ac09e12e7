#pragma once
// A device that will not stop talking: after its answer to one request it keeps the line busy for
// a set time, byte after byte at the line's speed with no gap anywhere. The bytes go out whether
// or not anyone listens; what the port does not take is lost, as on a real line.
#include "sim/sim_line_clock.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

class SimStream {
public:
    SimStream(uint8_t address, int seconds) : address_(address), seconds_(seconds) {}

    uint8_t address() const { return address_; }
    bool started() const { return start_.has_value(); }
    // True from the start until the last byte has been sent.
    bool busy(SimLineClock::time_point now) const;

    // Begins at `start` with `lead` (the device's answer) and runs on for the set time.
    void begin(SimLineClock::time_point start, const QByteArray& lead, double charMs);

    // The bytes that have become due since the last call.
    QByteArray takeDue(SimLineClock::time_point now);
    // When to come back for more: every millisecond while the stream runs.
    std::optional<SimLineClock::time_point> nextWake(SimLineClock::time_point now) const;

    // Bytes no port took: it was closed, or it was open and its buffer full (a reader too slow).
    void noteLost(qint64 bytes, bool portClosed) { (portClosed ? lostClosed_ : lostFull_) += bytes; }
    qint64 sent() const { return sent_; }
    qint64 lostToClosedPort() const { return lostClosed_; }
    qint64 lostToFullPort() const { return lostFull_; }
    qint64 total() const { return total_; }

private:
    char byteAt(qint64 index) const;

    uint8_t address_;
    int seconds_;
    std::optional<SimLineClock::time_point> start_;
    QByteArray lead_;
    double charMs_ = 0;
    qint64 total_ = 0;
    qint64 sent_ = 0;
    qint64 lostClosed_ = 0;
    qint64 lostFull_ = 0;
};
