#include "platform/serial_low_latency.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

// A pseudo-terminal has no driver latency to lower: the request is refused quietly and the line
// stays usable.
TEST(SerialLowLatency, RefusedQuietlyWhereTheDeviceHasNoSuchMode) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(RequestLowLatency(slave));
    EXPECT_EQ(::write(slave, "x", 1), 1);
    char c = 0;
    EXPECT_EQ(::read(master, &c, 1), 1);
    ::close(master);
    ::close(slave);
    EXPECT_FALSE(RequestLowLatency(-1));
}
