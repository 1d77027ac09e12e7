// A device's line speed: it answers a speed write at its old speed, then hears only its new one.
#include "sim/sim_bus.h"
#include "sim/sim_options.h"
#include "sim/sim_speed.h"

#include <gtest/gtest.h>

namespace {

QByteArray frame(const char* body) {
    return withCrc(QByteArray::fromHex(body));
}

TEST(SimSpeed, CodesAndSpeeds) {
    EXPECT_EQ(simBaudOfSpeedCode(0x01), 1200);
    EXPECT_EQ(simBaudOfSpeedCode(0x04), 9600);
    EXPECT_EQ(simBaudOfSpeedCode(0x07), 115200);
    EXPECT_EQ(simBaudOfSpeedCode(0x08), 230400);
    EXPECT_EQ(simBaudOfSpeedCode(0x00), 0);
    EXPECT_EQ(simBaudOfSpeedCode(0x09), 0);
    EXPECT_EQ(simSpeedCodeOfBaud(19200), 0x05);
    EXPECT_EQ(simSpeedCodeOfBaud(57600), std::nullopt); // the devices have no code for it
}

TEST(SimSpeed, NewAddressAndSpeedTakeEffectAfterTheAnswer) {
    SimBus bus;
    bus.addDevice(0x01);
    bus.lineBaud = 9600;
    auto replies = bus.submit(frame("010600012A05"));
    ASSERT_EQ(replies.size(), 1u);
    // The answer still carries the old address.
    EXPECT_EQ(replies[0].bytes, frame("010600012A05"));
    ASSERT_NE(bus.device(0x2A), nullptr);
    EXPECT_EQ(bus.device(0x2A)->register1(), 0x2A05);

    EXPECT_TRUE(bus.submit(frame("2A0400010002")).empty()) << "heard at the old speed";
    bus.lineBaud = 19200;
    EXPECT_EQ(bus.submit(frame("2A0400010002")).size(), 1u);
    // The requests the device did not hear are still on the line.
    EXPECT_EQ(bus.requests().size(), 3);
}

TEST(SimSpeed, LineWithoutSpeedReachesEveryDevice) {
    SimBus bus;
    bus.addDevice(0x01).speedCode = 0x08;
    EXPECT_EQ(bus.submit(frame("012B")).size(), 1u);
}

TEST(SimSpeed, CommandLineSpeedMustBeADeviceSpeed) {
    QString error;
    EXPECT_TRUE(parseSimOptions({"/tmp/link", "--baud", "230400"}, &error));
    EXPECT_FALSE(parseSimOptions({"/tmp/link", "--baud", "57600"}, &error));
    EXPECT_TRUE(error.contains("--baud")) << error.toStdString();
}

} // namespace
