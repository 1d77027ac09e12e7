// The simulated device's answers, byte for byte.
#include "link/frame.h"
#include "sim/sim_device.h"

#include <gtest/gtest.h>

namespace {

// Raw bytes from hex, with no checksum added.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A request or answer given without its checksum.
QByteArray frame(const char* body) {
    return withCrc(hex(body));
}

// A 10C at 0x01 with serial 1234567 whose register 2 reads 0x8140: status is its high byte and
// control its low byte, as the table's first rows show.
SimDevice testDevice() {
    SimDevice device(0x01, SimModel::Korvanta10C, 1234567);
    device.status = 0x81;
    device.control = 0x40;
    return device;
}

// One row of the answer table; what also becomes the generated test's name.
struct AnswerCase {
    const char* what;
    const char* request;
    const char* answer; // nullptr: the request is echoed
};

class SimDeviceAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(SimDeviceAnswers, AnswerIsExact) {
    const AnswerCase& c = GetParam();
    SimDevice device = testDevice();
    const QByteArray request = frame(c.request);
    // handle answers every row, error answers included; an empty optional would mean no reply at
    // all.
    const auto answer = device.handle(request);
    ASSERT_TRUE(answer.has_value());
    // Compared as spaced hex strings, so a mismatch prints readable bytes.
    EXPECT_EQ(answer->toHex(' ').toStdString(),
              (c.answer ? frame(c.answer) : request).toHex(' ').toStdString());
}

// Register 1 is address then speed code (0x0104) and register 2 is status then control (0x8140).
// Reads outside registers 1 and 2 get exception 02, and a zero or missing count gets 03, both
// under function | 0x80. Writes echo the request, and bad values get 03. Clock and date writes
// must be valid BCD and a real date, else 0xF0 or 0xF1 with 03. The serial write needs its key
// bytes and full length, else 0xB0 with 03. Unknown function 0x55 gets 0xD5 with 01.
INSTANTIATE_TEST_SUITE_P(Table, SimDeviceAnswers,
                         testing::Values(AnswerCase{"both registers", "010400010002", "01040401048140"},
                                         AnswerCase{"register 0001 alone", "010400010001", "0104020104"},
                                         AnswerCase{"register 0002 alone", "010400020001", "0104028140"},
                                         AnswerCase{"register 0003", "010400030001", "018402"},
                                         AnswerCase{"register 0000", "010400000001", "018402"},
                                         AnswerCase{"read past register 0002", "010400020002", "018402"},
                                         AnswerCase{"count 0", "010400010000", "018403"},
                                         AnswerCase{"read without count", "01040001", "018403"},
                                         AnswerCase{"write status and control", "010600028001", nullptr},
                                         AnswerCase{"write register 0003", "010600030000", "018602"},
                                         AnswerCase{"speed code 09", "010600011109", "018603"},
                                         AnswerCase{"new address 0", "010600010004", "018603"},
                                         AnswerCase{"identification", "012B", "012B0C3D0212D687"},
                                         AnswerCase{"write clock", "0170230000", nullptr},
                                         AnswerCase{"hour 24", "0170240000", "01F003"},
                                         AnswerCase{"minute not BCD", "01701A0000", "01F003"},
                                         AnswerCase{"clock without seconds", "017012", "01F003"},
                                         AnswerCase{"write date", "017103251224", nullptr},
                                         AnswerCase{"weekday 8", "017108251224", "01F103"},
                                         AnswerCase{"31 February", "017103310224", "01F103"},
                                         AnswerCase{"serial number", "013062581934000005", nullptr},
                                         AnswerCase{"wrong serial key", "013062581935000005", "01B003"},
                                         AnswerCase{"serial number too short", "01306258193400", "01B003"},
                                         AnswerCase{"loader start", "01EA48", "01EA53"},
                                         AnswerCase{"record before start", "01EA3A30300D0A", "0145"},
                                         AnswerCase{"unknown function", "0155", "01D501"}),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character of what becomes an underscore.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SimDevice, RegisterReadExampleGoesOutAsOnTheLine) {
    // The request with its checksum as it appears on the line; the next check ties withCrc to it.
    const QByteArray request = hex("010400010002200B");
    EXPECT_EQ(withCrc(hex("010400010002")), request);
    SimDevice device(0x01, SimModel::Korvanta10, 5);
    // Speed code 0x03 shows up as the low byte of register 1, giving 0x0103 in the answer.
    device.speedCode = 0x03;
    device.status = 0x81;
    device.control = 0x40;
    EXPECT_EQ(device.handle(request), frame("01040401038140"));
}

TEST(SimDevice, AddressChangeTakesEffectAfterTheEcho) {
    SimDevice device = testDevice();
    const QByteArray write = frame("010600011105");
    // The echo is the request itself, still carrying the old address 0x01.
    EXPECT_EQ(device.handle(write), write);
    EXPECT_EQ(device.address, 0x11);
    EXPECT_EQ(device.speedCode, 0x05);
    // Only after the echo does the device listen at 0x11, and register 1 then reads 0x1105.
    EXPECT_EQ(device.handle(frame("110400010001")), frame("1104021105"));
}

TEST(SimDevice, ClockAndDateReadBackWhatWasWritten) {
    SimDevice device = testDevice();
    // Sets the clock to 09:05:00 and the date to weekday 03, day 25, month 12, year 24, all in
    // BCD.
    device.handle(frame("0170090500"));
    device.handle(frame("017103251224"));
    const auto clock = device.handle(frame("0160"));
    // Seven bytes: address, function, hour, minute, second and two checksum bytes.
    ASSERT_TRUE(clock && clock->size() == 7);
    EXPECT_EQ(clock->mid(0, 4), hex("01600905"));
    EXPECT_LE(static_cast<uint8_t>(clock->at(4)), 0x01); // seconds run on from 00
    // The date reads back exactly as written.
    EXPECT_EQ(device.handle(frame("0161")), frame("016103251224"));
}

TEST(SimDevice, SerialWriteChangesTheIdentification) {
    SimDevice device = testDevice();
    // Serial 5 is written with the key bytes, and the identification's last three bytes follow it
    // at once as 000005.
    device.handle(frame("013062581934000005"));
    EXPECT_EQ(device.serial, 5u);
    EXPECT_EQ(device.handle(frame("012B")), frame("012B0C3D02000005"));
}

TEST(SimDevice, NineByteIdentificationLeavesOutTheFunctionCode) {
    SimDevice device = testDevice();
    device.nineByteIdent = true;
    // In this form the answer is the address, the six identification bytes and the checksum: nine
    // bytes in all, with 0x2B dropped and the checksum computed over what is sent.
    const auto answer = device.handle(frame("012B"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 9);
    EXPECT_EQ(*answer, frame("010C3D0212D687"));
    EXPECT_TRUE(AnswerChecksumOk(*answer));
}

} // namespace
