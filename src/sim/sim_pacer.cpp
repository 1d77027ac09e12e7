#include "sim/sim_pacer.h"

#include "sim/sim_timing.h"

#include <algorithm>

namespace {
// A piece of an answer goes to the line in one write when its last character is due. Written a
// character at a time, a simulator that lost the processor halfway would leave a gap inside the
// answer that no device makes, and the reader would take the answer as two.
double pieceDueMs(const SimReply& reply, int index, double charMs) {
    const int size = int(reply.bytes.size());
    const int last = reply.chunkSize > 0 ? std::min(size, (index / reply.chunkSize + 1) * reply.chunkSize) - 1
                                         : size - 1;
    return simByteDueMs(reply, last, charMs);
}
} // namespace

void SimPacer::schedule(const SimReply& reply, SimLineClock::time_point requestEnd, double charMs) {
    if (reply.bytes.isEmpty())
        return;
    const int size = int(reply.bytes.size());
    const auto ownEnd = requestEnd + simMs(simByteDueMs(reply, size - 1, charMs));
    const auto entry = [&](SimLineClock::time_point from, int i) {
        return Pending{from + simMs(pieceDueMs(reply, i, charMs)),
                       from + simMs(simByteDueMs(reply, i, charMs) - charMs), reply.bytes[i]};
    };
    if (!pending_.empty() && ownEnd < pending_.front().onWire) {
        for (int i = size - 1; i >= 0; --i)
            pending_.push_front(entry(requestEnd, i));
        return;
    }
    const SimLineClock::time_point start =
        pending_.empty() ? requestEnd : std::max(requestEnd, pending_.back().due);
    for (int i = 0; i < size; ++i)
        pending_.push_back(entry(start, i));
}

std::optional<SimLineClock::time_point> SimPacer::nextDue() const {
    if (pending_.empty())
        return std::nullopt;
    return pending_.front().due;
}

QByteArray SimPacer::takeDue(SimLineClock::time_point now) {
    QByteArray due;
    while (!pending_.empty() && pending_.front().due <= now) {
        due.append(pending_.front().byte);
        pending_.pop_front();
    }
    return due;
}

void SimPacer::putBack(const QByteArray& bytes, SimLineClock::time_point now) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        pending_.push_front(Pending{now, now, *it});
}
