#pragma once
// USB serial adapters hold received bytes for a latency timer (FTDI: 16 ms by default on Linux)
// before passing them on, long enough to split an answer across the idle gap that ends it.
// Asking the driver for low latency makes it pass bytes on at once. The mode outlives the port,
// so it is put back as it was found when the port closes.
#include <QString>
#include <functional>
#include <optional>

// The driver's flags word of an open terminal, read and written; the system's by default.
struct SerialFlagsAccess {
    std::function<std::optional<int>(int fd)> read;
    std::function<bool(int fd, int flags)> write;
};
const SerialFlagsAccess& SystemSerialFlags();

struct LowLatencyRequest {
    bool granted = false; // the mode is on now
    bool changed = false; // it was off, and this request turned it on
};

// Asks the driver of the open terminal behind the descriptor for low latency. A device without
// the setting (a pseudo-terminal) is left as it is.
LowLatencyRequest RequestLowLatency(int fd, const SerialFlagsAccess& flags = SystemSerialFlags());
// Turns the mode off again where the request turned it on; leaves the device alone otherwise.
void ReleaseLowLatency(int fd, const LowLatencyRequest& request,
                       const SerialFlagsAccess& flags = SystemSerialFlags());

// The latency timer a USB adapter's driver shows for the port (FTDI does), in milliseconds;
// nothing when the system does not tell it. sysRoot stands for /sys.
std::optional<int> AdapterLatencyTimerMs(const QString& port,
                                         const QString& sysRoot = QStringLiteral("/sys"));

// How long the open port may hold received bytes before passing them on: about a millisecond
// when nothing holds them (low latency granted, or a pseudo-terminal), else the adapter's
// latency timer, 16 ms when it does not tell it.
int AssumedLatencyMs(bool pseudoTerminal, bool lowLatencyGranted, std::optional<int> latencyTimerMs);
