/*
 * Plays the talking device's stream against the clock. begin fixes the start, the lead and the
 * byte count. takeDue then hands out every byte whose time has come, counted from the start, so
 * bytes keep their pace however seldom it is called; busy and nextWake read the same state.
 */
#include "sim/sim_stream.h"

#include <algorithm>
#include <cmath>

void SimStream::begin(SimLineClock::time_point start, const QByteArray& lead, double charMs) {
    start_ = start;
    lead_ = lead;
    // The floor keeps the divisions below finite when the line is unpaced (charMs 0).
    charMs_ = std::max(charMs, 1e-3);
    // At least the whole lead goes out; for example, 2 seconds at 1 ms a character gives 2000
    // bytes.
    total_ = std::max<qint64>(lead.size(), qint64(std::floor(seconds_ * 1000.0 / charMs_)));
}

bool SimStream::busy(SimLineClock::time_point now) const {
    return start_ && now >= *start_ && sent_ < total_;
}

char SimStream::byteAt(qint64 index) const {
    if (index < lead_.size())
        return lead_[index];
    // Anything but a quiet line: a counter the eye can follow in the log.
    return char(index & 0xFF);
}

QByteArray SimStream::takeDue(SimLineClock::time_point now) {
    if (!start_ || now < *start_ || sent_ >= total_)
        return {};
    const double elapsedMs = std::chrono::duration<double, std::milli>(now - *start_).count();
    // Byte i is due at start + i·charMs, hence the +1: at 2.5 ms and 1 ms a character, bytes 0..2
    // are due.
    const qint64 due = std::min(total_, qint64(elapsedMs / charMs_) + 1);
    QByteArray bytes;
    bytes.reserve(due - sent_);
    for (; sent_ < due; ++sent_)
        bytes += byteAt(sent_);
    return bytes;
}

std::optional<SimLineClock::time_point> SimStream::nextWake(SimLineClock::time_point now) const {
    if (!start_ || sent_ >= total_)
        return std::nullopt;
    if (now < *start_)
        return *start_;
    return now + simMs(1);
}
