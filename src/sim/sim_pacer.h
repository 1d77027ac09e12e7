#pragma once
// Holds the answers going out on a line that has no speed of its own (a pseudo-terminal) and
// lets each piece of an answer go, whole, only when its last byte would have been sent at the
// line speed.
#include "sim/sim_bus.h"
#include "sim/sim_line_clock.h"

#include <QByteArray>
#include <deque>
#include <optional>

class SimPacer {
public:
    // charMs 0 sends each piece of the answer as soon as the device has made it. An answer queues
    // behind the bytes still waiting, as on one line, unless it is over before the first of them
    // is due: a quick device answers while a slow one has yet to start.
    void schedule(const SimReply& reply, SimLineClock::time_point requestEnd, double charMs);

    std::optional<SimLineClock::time_point> nextDue() const;
    QByteArray takeDue(SimLineClock::time_point now);
    // Bytes that could not be written yet go out first next time.
    void putBack(const QByteArray& bytes, SimLineClock::time_point now);
    void clear() { pending_.clear(); }

private:
    struct Pending {
        SimLineClock::time_point due;    // when the byte's piece is written
        SimLineClock::time_point onWire; // when the byte itself starts on the line
        char byte;
    };
    std::deque<Pending> pending_;
};
