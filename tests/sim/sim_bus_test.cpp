// Devices sharing one line: addressing, broadcast, the requests seen and the switchable faults.
#include "link/frame.h"
#include "sim/sim_bus.h"

#include <gtest/gtest.h>

namespace {

QByteArray frame(const char* body) {
    return withCrc(QByteArray::fromHex(body));
}

class SimBusTest : public testing::Test {
protected:
    SimBusTest() {
        bus.addDevice(0x01, SimModel::Korvanta10, 100);
        bus.addDevice(0x11, SimModel::Korvanta10C, 1234567);
    }
    SimBus bus;
};

TEST_F(SimBusTest, EachDeviceAnswersItsOwnAddressOnly) {
    // The identification answer ends in the serial: 1234567 is 0x12D687 here, and 100 is 0x64 in
    // the answer for 0x01 below; the byte before the serial differs by model, 02 for the 10C and
    // 01 for the 10.
    auto replies = bus.submit(frame("112B"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, frame("112B0C3D0212D687"));
    // With no fault set, a reply waits 2 ms and goes out unchunked, with a chunk size of 0.
    EXPECT_EQ(replies[0].delayMs, 2);
    EXPECT_EQ(replies[0].chunkSize, 0);
    replies = bus.submit(frame("012B"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, frame("012B0C3D01000064"));
    // No device sits at 0x05, so nothing answers.
    EXPECT_TRUE(bus.submit(frame("052B")).empty());
}

TEST_F(SimBusTest, FramesWithAWrongChecksumOrTooShortReachNoDevice) {
    QByteArray spoilt = frame("110600020001");
    // Flipping the lowest bit of the last checksum byte spoils the frame.
    spoilt[spoilt.size() - 1] = static_cast<char>(spoilt.back() ^ 1);
    EXPECT_TRUE(bus.submit(spoilt).empty());
    // The register write inside the spoilt frame was never applied.
    EXPECT_EQ(bus.device(0x11)->register2(), 0x0000);
    EXPECT_TRUE(bus.submit(QByteArray::fromHex("1104")).empty());
    // Both rejected frames are still logged, byte for byte as submitted.
    EXPECT_EQ(bus.requests(), (QList<QByteArray>{spoilt, QByteArray::fromHex("1104")}));
}

TEST_F(SimBusTest, BroadcastActsOnEveryDeviceAndNobodyAnswers) {
    // Address 0x00 is the broadcast address: a register write, a serial write (0x2A is 42), a
    // loader start and a register read, none of which gets a reply.
    EXPECT_TRUE(bus.submit(frame("000600028001")).empty());
    EXPECT_TRUE(bus.submit(frame("00306258193400002A")).empty());
    EXPECT_TRUE(bus.submit(frame("00EA48")).empty());
    EXPECT_TRUE(bus.submit(frame("000400010002")).empty());
    // Each device took every broadcast write, not just the first device.
    for (const auto& d : bus.devices()) {
        EXPECT_EQ(d->register2(), 0x8001);
        EXPECT_EQ(d->serial, 42u);
        EXPECT_TRUE(d->loader.loading());
    }
}

TEST_F(SimBusTest, RecordsEveryRequestInOrder) {
    bus.submit(frame("110400010002"));
    bus.submit(frame("00EA48"));
    bus.submit(frame("302B"));
    EXPECT_EQ(bus.requests(), (QList<QByteArray>{frame("110400010002"), frame("00EA48"), frame("302B")}));
    bus.clearRequests();
    EXPECT_TRUE(bus.requests().isEmpty());
}

TEST_F(SimBusTest, SilentDeviceNeitherActsNorAnswers) {
    bus.device(0x11)->faults.noAnswer = true;
    // A silenced device also ignores the write, not just its reply.
    EXPECT_TRUE(bus.submit(frame("110600028001")).empty());
    EXPECT_EQ(bus.device(0x11)->register2(), 0x0000);
    // The fault belongs to 0x11 alone; 0x01 still answers.
    EXPECT_EQ(bus.submit(frame("012B")).size(), 1u);
}

TEST_F(SimBusTest, FaultsShapeTheReplyOfTheChosenFunctionOnly) {
    SimDevice& d = *bus.device(0x11);
    d.faults.lateMs = 900;
    d.faults.chunkSize = 3;
    d.faults.chunkGapMs = 20;
    d.faults.badCrc = true;
    d.faults.onlyFunction = 0x2B;

    const auto faulty = bus.submit(frame("112B"));
    ASSERT_EQ(faulty.size(), 1u);
    // The 900 ms lateness adds to the usual 2 ms.
    EXPECT_EQ(faulty[0].delayMs, 902);
    EXPECT_EQ(faulty[0].chunkSize, 3);
    EXPECT_EQ(faulty[0].chunkGapMs, 20);
    EXPECT_FALSE(AnswerChecksumOk(faulty[0].bytes));
    // Every byte but the last matches the clean answer, so the bad checksum leaves the content
    // untouched.
    EXPECT_EQ(faulty[0].bytes.chopped(1), frame("112B0C3D0212D687").chopped(1));

    // A read, function 0x04, is outside onlyFunction, so it goes out with none of the faults.
    const auto plain = bus.submit(frame("110400010002"));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].delayMs, 2);
    EXPECT_EQ(plain[0].chunkSize, 0);
    EXPECT_TRUE(AnswerChecksumOk(plain[0].bytes));
}

TEST_F(SimBusTest, DeviceIsFoundAtItsNewAddressAfterAnAddressWrite) {
    // Writing 0x2004 to register 1 moves the device to address 0x20 and keeps speed code 0x04.
    bus.submit(frame("110600012004"));
    EXPECT_EQ(bus.device(0x11), nullptr);
    ASSERT_NE(bus.device(0x20), nullptr);
    // Register 1 reads back as the new address followed by the speed code.
    EXPECT_EQ(bus.submit(frame("200400010001"))[0].bytes, frame("2004022004"));
}

} // namespace
