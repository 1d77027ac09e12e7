/*
 * Turns a serial driver's low-latency mode on for an open descriptor and back off at close, and
 * estimates how long received bytes may wait. On Linux the driver's flags word is read and written
 * with TIOCGSERIAL and TIOCSSERIAL. Elsewhere reading yields nothing, so a request returns {false,
 * false} and a release does nothing. The LowLatencyRequest returned at open must be handed to
 * ReleaseLowLatency at close.
 */
#include "platform/serial_low_latency.h"

#include "platform/serial_transport.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace {
constexpr int LowLatencyFlag = ASYNC_LOW_LATENCY;
}

const SerialFlagsAccess& SystemSerialFlags() {
    static const SerialFlagsAccess access{[](int fd) -> std::optional<int> {
                                              serial_struct serial{};
                                              if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
                                                  return std::nullopt;
                                              return serial.flags;
                                          },
                                          [](int fd, int flags) {
                                              // The write reads the whole serial_struct first, so
                                              // every other field goes back as the driver gave it
                                              // and only flags changes.
                                              serial_struct serial{};
                                              if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
                                                  return false;
                                              serial.flags = flags;
                                              return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
                                          }};
    return access;
}
#else
namespace {
constexpr int LowLatencyFlag = 0x2000;
}

const SerialFlagsAccess& SystemSerialFlags() {
    static const SerialFlagsAccess access{[](int) -> std::optional<int> { return std::nullopt; },
                                          [](int, int) { return false; }};
    return access;
}
#endif

LowLatencyRequest RequestLowLatency(int fd, const SerialFlagsAccess& flags) {
    const std::optional<int> before = flags.read(fd);
    if (!before)
        return {};
    // Already on: granted but not changed, so the release leaves the mode on as it was found.
    if (*before & LowLatencyFlag)
        return {true, false};
    // A refused write gives {false, false}, which the release skips.
    const bool granted = flags.write(fd, *before | LowLatencyFlag);
    return {granted, granted};
}

void ReleaseLowLatency(int fd, const LowLatencyRequest& request, const SerialFlagsAccess& flags) {
    if (!request.changed)
        return;
    // Read again: only the one flag is the program's to put back.
    if (const std::optional<int> now = flags.read(fd))
        flags.write(fd, *now & ~LowLatencyFlag);
}

std::optional<int> AdapterLatencyTimerMs(const QString& port, const QString& sysRoot) {
    const QString device = QFileInfo(port).canonicalFilePath();
    if (device.isEmpty())
        return std::nullopt;
    // A stable name such as a by-id link resolving to /dev/ttyUSB0 reads
    // /sys/class/tty/ttyUSB0/device/latency_timer.
    QFile timer(sysRoot + QStringLiteral("/class/tty/") + QFileInfo(device).fileName() +
                QStringLiteral("/device/latency_timer"));
    if (!timer.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int ms = QString::fromLatin1(timer.readAll()).trimmed().toInt(&ok);
    // Zero, negative or non-numeric content counts as untold.
    return ok && ms > 0 ? std::optional<int>(ms) : std::nullopt;
}

int AssumedLatencyMs(bool pseudoTerminal, bool lowLatencyGranted, std::optional<int> latencyTimerMs) {
    // With no pseudo-terminal and no grant, a timer of 4 gives 4 ms; no timer gives 16 ms.
    if (pseudoTerminal || lowLatencyGranted)
        return ReceiveLatency::LowMs;
    return latencyTimerMs.value_or(ReceiveLatency::DefaultTimerMs);
}
