/*
 * Checks the serial frame helpers with fixed values: the CRC-16 and its text, turning hex request
 * text into checked byte frames, answers back into text, the answer checksum test, and the number
 * conversions and small string helpers, including the exact error text each conversion raises.
 */
#include "link/frame.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Casts each int to char, so values from 0x80 to 0xFF become the same byte whatever the signedness
// of char.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(Crc16, KnownValues) {
    EXPECT_EQ(CalcCRC16(bytes({0x01, 0x04, 0x00, 0x01, 0x00, 0x02})), 0x0B20);
    // An empty buffer returns the start value 0xFFFF untouched.
    EXPECT_EQ(CalcCRC16(QByteArray()), 0xFFFF);
    EXPECT_EQ(CalcCRC16(bytes({0x01})), 0x807E);
    // The text gives the low byte first: 0x0B20 prints as "200B", the order in which the checksum
    // follows a frame.
    EXPECT_EQ(CrcText(0x0B20), "200B");
}

TEST(Crc16, CoversBuffersLongerThanSixteenBitsCount) {
    // A buffer followed by its own checksum (low byte first) checks to zero, whatever its length.
    QByteArray data(70000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    const uint16_t crc = CalcCRC16(data);
    // 4464 is 70000 minus 65536, the bytes a count held in 16 bits would cover; the checksum of
    // the whole buffer must differ from theirs.
    EXPECT_NE(crc, CalcCRC16(data.left(70000 - 65536)));
    data.append(static_cast<char>(crc & 0xFF)).append(static_cast<char>(crc >> 8));
    EXPECT_EQ(CalcCRC16(data), 0);
}

TEST(Frame, RegisterReadRequest) {
    EXPECT_EQ(FrameText("010400010002"), "010400010002200B");
    EXPECT_EQ(FrameTextToBytes("010400010002200B"), bytes({0x01, 0x04, 0x00, 0x01, 0x00, 0x02, 0x20, 0x0B}));
}

TEST(Frame, OddLastDigitIsIgnored) {
    // Five digits make two whole pairs; the lone trailing digit is dropped, not read as a half
    // byte.
    EXPECT_EQ(RequestTextToBuffer("01041"), bytes({0x01, 0x04}));
    EXPECT_EQ(FrameTextToBytes("0104F"), bytes({0x01, 0x04}));
}

TEST(Frame, NonHexPairRaisesTheConversionError) {
    try {
        FrameTextToBytes("01G4");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message quotes the failing pair with a '$' in front of it.
        EXPECT_EQ(e.text(), "'$G4' is not a valid integer value");
    }
}

TEST(Frame, TextForms) {
    const QByteArray answer = bytes({0x01, 0x04, 0x0A, 0xFF});
    // Each byte gets a leading space, so the text starts with one.
    EXPECT_EQ(SpacedText(answer), " 01 04 0A FF");
    EXPECT_EQ(ContiguousText(answer), "01040AFF");
}

TEST(Frame, AnswerChecksum) {
    EXPECT_TRUE(AnswerChecksumOk(bytes({0x01, 0x04, 0x00, 0x01, 0x00, 0x02, 0x20, 0x0B})));
    EXPECT_FALSE(AnswerChecksumOk(bytes({0x01, 0x04, 0x00, 0x01, 0x00, 0x02, 0x20, 0x0C})));
    // Its two trailing bytes are the correct checksum of 0x01 (0x807E, low byte first), so only
    // the length makes it fail.
    EXPECT_FALSE(AnswerChecksumOk(bytes({0x01, 0x7E, 0x80})));  // shorter than address, function, checksum
}

struct HexCase {
    const char* text;
    int32_t value;
};

TEST(HexToInt, NeverFailsAndCountsOnPastNine) {
    // Digits past '9' keep counting by character code: ':' gives 10 and '=' gives 13. Eight Fs
    // wrap to -1, and a ninth digit shifts the leading 1 out, giving 0.
    for (const HexCase& c : {HexCase{"00", 0}, {"FF", 255}, {"ff", 255}, {"=", 13}, {":", 10}, {"1A", 26},
                             {"FFFFFFFF", -1}, {"100000000", 0}})
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
}

TEST(HexStrToInt, StandardConversion) {
    // Leading zeros are allowed past eight digits, and 80000000 wraps to INT32_MIN; nine
    // significant digits, spaces or a sign throw.
    for (const HexCase& c : {HexCase{"", 0}, {"1A", 26}, {"1a", 26}, {"7FFFFFFF", 0x7FFFFFFF},
                             {"80000000", INT32_MIN}, {"0000000001", 1}})
        EXPECT_EQ(HexStrToInt(c.text), c.value) << c.text;
    for (const char* bad : {"1G", " 1", "1 ", "123456789", "-1"})
        EXPECT_THROW(HexStrToInt(bad), EConvertError) << bad;
    try {
        HexStrToInt("1G");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.text(), "'$1G' is not a valid integer value");
    }
}

TEST(StrToInt, Decimal) {
    EXPECT_EQ(StrToInt("255"), 255);
    // A leading space is accepted but a trailing one is not, and a value past INT32_MAX throws.
    EXPECT_EQ(StrToInt(" 7"), 7);
    EXPECT_EQ(StrToInt("-3"), -3);
    for (const char* bad : {"", "7 ", "1A", "2147483648"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

TEST(TextHelpers, LeftRightAndBits) {
    EXPECT_EQ(RightChars("ABC", 5), "ABC");
    EXPECT_EQ(RightChars("ABC", 2), "BC");
    EXPECT_EQ(RightChars("ABC", 0), "");
    EXPECT_EQ(LeftChars("ABC", 2), "AB");
    EXPECT_EQ(LeftChars("ABC", -1), "");
    EXPECT_TRUE(BitIsSet(0x80, 7));
    EXPECT_FALSE(BitIsSet(0x80, 0));
    EXPECT_EQ(HexByte(10), "0A");
    // Values over 255 are not clipped: the text has at least two digits, and more when needed.
    EXPECT_EQ(HexByte(300), "12C");
}

}  // namespace
