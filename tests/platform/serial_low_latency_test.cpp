/*
 * Checks the serial low-latency helpers on a real pseudo-terminal and on a fake flags word. It
 * covers asking the driver for its low-latency mode and releasing it, choosing the receive latency
 * to assume, and reading an adapter's latency timer from a device folder tree. RequestLowLatency
 * returns a request whose granted and changed fields ReleaseLowLatency reads, so each release must
 * be given the request from its own open.
 */
#include "platform/serial_low_latency.h"
#include "platform/serial_transport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A driver's flags word in memory; write fails when refused.
struct FakeDriver {
    // The word the fake reports when asked; nullopt makes the read fail, as for a driver that
    // cannot report its flags.
    std::optional<int> flags;
    bool refuses = false;
    // Counts every write attempt, refused ones included.
    int writes = 0;

    // Both lambdas ignore the descriptor and capture this, so the FakeDriver must outlive the
    // access it hands out; a refused write leaves flags untouched.
    SerialFlagsAccess access() {
        return {[this](int) { return flags; },
                [this](int, int value) {
                    ++writes;
                    if (refuses)
                        return false;
                    flags = value;
                    return true;
                }};
    }
};

} // namespace

// A pseudo-terminal has no driver latency to lower: the request is refused quietly and the line
// stays usable.
TEST(SerialLowLatency, RefusedQuietlyWhereTheDeviceHasNoSuchMode) {
    int master = -1, slave = -1;
    // A pseudo-terminal pair gives a real descriptor without hardware; the slave end plays the
    // port, and the master end checks that data still flows.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const LowLatencyRequest request = RequestLowLatency(slave);
    EXPECT_FALSE(request.granted);
    EXPECT_FALSE(request.changed);
    // Releasing an ungranted request must leave the line working: the byte written on the slave
    // still arrives on the master.
    ReleaseLowLatency(slave, request);
    EXPECT_EQ(::write(slave, "x", 1), 1);
    char c = 0;
    EXPECT_EQ(::read(master, &c, 1), 1);
    ::close(master);
    ::close(slave);
    // An invalid descriptor is refused as well, not granted.
    EXPECT_FALSE(RequestLowLatency(-1).granted);
}

// The mode outlives the port: what the program turned on it turns off again, and only that.
TEST(SerialLowLatency, TheCloseLeavesTheAdapterAsTheOpenFoundIt) {
    const int otherFlags = 0x0040;
    struct Case {
        std::optional<int> before;
        bool refuses;
        bool granted;
    };
    // The four cases are: the plain word, the word with 0x2000 also set, a driver refusing the
    // write, and a driver whose flags cannot be read. Whatever was granted, the word after release
    // must equal the word before, so release undoes only its own change.
    for (const Case& c : {Case{otherFlags, false, true}, Case{otherFlags | 0x2000, false, true},
                          Case{otherFlags, true, false}, Case{std::nullopt, false, false}}) {
        FakeDriver driver{c.before, c.refuses};
        // Descriptor 3 is only passed through; the fake never uses it.
        const LowLatencyRequest request = RequestLowLatency(3, driver.access());
        EXPECT_EQ(request.granted, c.granted);
        ReleaseLowLatency(3, request, driver.access());
        EXPECT_EQ(driver.flags, c.before) << (c.before ? *c.before : -1);
    }
    // Turned on by the program: on while open.
    FakeDriver driver{otherFlags};
    const LowLatencyRequest request = RequestLowLatency(3, driver.access());
    // From otherFlags alone, the request has to write a new word, so changed is true and the word
    // stays different until release.
    EXPECT_TRUE(request.changed);
    EXPECT_NE(driver.flags, otherFlags);
}

TEST(SerialLowLatency, LatencyToAssume) {
    // If either of the first two arguments is true, the result is 1 ms whatever the third is.
    // Otherwise the third is used when present, else 16 ms, which is also the default of
    // ReceiveLatency.
    EXPECT_EQ(AssumedLatencyMs(true, false, std::nullopt), 1);
    EXPECT_EQ(AssumedLatencyMs(false, true, 16), 1);
    EXPECT_EQ(AssumedLatencyMs(false, false, std::nullopt), 16);
    EXPECT_EQ(AssumedLatencyMs(false, false, 4), 4);
    EXPECT_EQ(ReceiveLatency{}.ms, 16);
}

TEST(SerialLowLatency, TheAdapterTellsItsLatencyTimerThroughTheDeviceFolder) {
    QTemporaryDir dir;
    const QString port = dir.filePath("ttyUSB3");
    QFile(port).open(QIODevice::WriteOnly);
    const QString link = dir.filePath("by-id-adapter");
    QFile::link(port, link);
    // The port is named through a link. The later result of 8 shows that the lookup follows the
    // link to ttyUSB3 under the given root, and before the class/tty folder exists it yields
    // nothing.
    EXPECT_FALSE(AdapterLatencyTimerMs(link, dir.path()));
    QDir(dir.path()).mkpath("class/tty/ttyUSB3/device");
    QFile timer(dir.filePath("class/tty/ttyUSB3/device/latency_timer"));
    ASSERT_TRUE(timer.open(QIODevice::WriteOnly));
    // The timer file ends in a newline, which the reader must tolerate.
    timer.write("8\n");
    timer.close();
    EXPECT_EQ(AdapterLatencyTimerMs(link, dir.path()), 8);
    // A port path that does not exist gives no value.
    EXPECT_FALSE(AdapterLatencyTimerMs(dir.filePath("absent"), dir.path()));
}
