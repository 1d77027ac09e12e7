#include "protocol/bus_scan_answer.h"
#include "protocol/bus_scan_timing.h"

#include "link/frame.h"

#include <gtest/gtest.h>

namespace {

QByteArray frame(const char* hex) {
    QByteArray bytes = QByteArray::fromHex(hex);
    const uint16_t crc = CalcCRC16(bytes);
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}

} // namespace

TEST(BusScanTiming, CharacterBitsFollowTheLineSettings) {
    LineSettings s;
    EXPECT_DOUBLE_EQ(CharBits(s), 10);
    s.parity = ParitySetting::pEven;
    s.stopBits = StopBitsSetting::sb2_0;
    EXPECT_DOUBLE_EQ(CharBits(s), 12);
    s.byteSize = ByteSizeSetting::sz_7;
    s.stopBits = StopBitsSetting::sb1_5;
    EXPECT_DOUBLE_EQ(CharBits(s), 10.5);
}

// A silent address costs the time by which a quick device's first answer byte would have
// arrived: request on the wire, frame-end silence (3.5 characters, 1.75 ms above 19200 bit/s),
// 3 ms of reaction (500 when patient), one character, the port's latency, the user's addition.
TEST(BusScanTiming, TheWaitFollowsSpeedFrameLengthsAndLatency) {
    struct Row {
        double charBits;
        int baud, latencyMs, extraMs, requestBytes;
        bool patient;
        int firstByteMs;
    };
    const Row rows[] = {
        {10, 9600, 1, 0, 8, false, 18},    // pseudo-terminal or low latency granted: 17.02 ms
        {10, 9600, 16, 0, 8, false, 33},   // an adapter that refused low latency
        {10, 9600, 1, 0, 4, false, 13},    // the identification request is shorter
        {12, 9600, 1, 0, 8, false, 20},    // 8E2: 1.25 ms a character
        {10, 1200, 16, 0, 8, false, 124},  // the wire dominates
        {10, 115200, 1, 0, 8, false, 7},   // fixed 1.75 ms gap above 19200
        {10, 230400, 16, 0, 8, false, 22}, // the adapter dominates
        {10, 9600, 1, 100, 8, false, 118}, // lengthened by the user
        {10, 9600, 1, 0, 8, true, 515},    // patient: a device that answered late
        {10, 115200, 1, 0, 8, true, 504},  {10, 9600, 1, 0, 0, false, 9}, // after someone else's answer
    };
    for (const Row& r : rows) {
        const ScanLine line{r.charBits, r.baud, r.latencyMs, r.extraMs};
        EXPECT_EQ(ScanFirstByteMs(line, r.requestBytes, r.patient), r.firstByteMs)
            << r.baud << " bit/s, latency " << r.latencyMs << ", request " << r.requestBytes;
    }
    // 247 silent addresses at 9600 bit/s over a pseudo-terminal stay well within 6 s.
    EXPECT_LE(247 * ScanFirstByteMs(ScanLine{10, 9600, 1, 0}, 8, false), 4500);
}

TEST(BusScanTiming, TheIdleGapIsTheFrameEndSilencePlusTheLatency) {
    EXPECT_NEAR(ScanIdleGapMs(ScanLine{10, 9600, 1, 0}), 3.5 * 10000.0 / 9600 + 1, 1e-9);
    EXPECT_NEAR(ScanIdleGapMs(ScanLine{10, 115200, 16, 0}), 1.75 + 16, 1e-9);
    EXPECT_NEAR(ScanIdleGapMs(ScanLine{10, 19200, 1, 0}), 3.5 * 10000.0 / 19200 + 1, 1e-9);
}

// Only the checksum tells where an answer ends: an identification without its function code
// whose version byte has bit 7 set is no exception answer.
TEST(BusScanAnswer, TheChecksumTellsTheAnswerAndWhereItEnds) {
    const QByteArray nineByteIdent = frame("07913D01123456");    // version 0x91
    const QByteArray identAsException = frame("07AB3D01123456"); // version 0xAB, still nine bytes
    ASSERT_EQ(nineByteIdent.size(), 9);
    // A ten-byte identification whose first nine bytes happen to carry a right checksum too.
    const QByteArray tenLookingNine = QByteArray::fromHex("0e2b0c3d020036cea000");
    ASSERT_TRUE(AnswerChecksumOk(tenLookingNine.left(9)));
    struct Row {
        QByteArray bytes;
        bool lineQuiet;
        int length;
    };
    const Row rows[] = {
        {frame("070402070C"), false, 7},
        {frame("078402"), false, 5},
        {frame("07AB01"), false, 5},
        {nineByteIdent, false, 9},
        {identAsException.left(5), false, 0},
        {identAsException, false, 9},
        {frame("072B0C3D01123456"), false, 10},
        {nineByteIdent + frame("080402080C"), false, 9}, // the next answer right behind it
        {tenLookingNine.left(9), false, 0},              // the tenth byte may still come
        {tenLookingNine, false, 10},
        {tenLookingNine.left(9), true, 9}, // it did not: nine bytes of firmware whose version is 2B
        {nineByteIdent.left(8), true, 0},
        {frame("07040207"), true, 0},
        {QByteArray::fromHex("0704"), true, 0},
        {QByteArray::fromHex("00000000000000000000"), true, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ScanAnswerLength(r.bytes, r.lineQuiet), r.length) << r.bytes.toHex().toStdString();

    EXPECT_TRUE(AnswersScanRead(frame("070402070C"), 7));
    EXPECT_TRUE(AnswersScanRead(frame("078402"), 7));
    EXPECT_FALSE(AnswersScanRead(frame("070402070C"), 8));
    EXPECT_FALSE(AnswersScanRead(frame("07AB01"), 7));
    EXPECT_TRUE(AnswersScanIdent(nineByteIdent, 7));
    EXPECT_TRUE(AnswersScanIdent(frame("072B0C3D01123456"), 7));
    EXPECT_TRUE(AnswersScanIdent(frame("07AB01"), 7));
    EXPECT_FALSE(AnswersScanIdent(frame("070402070C"), 7));
    EXPECT_FALSE(AnswersScanIdent(nineByteIdent, 6));
}
