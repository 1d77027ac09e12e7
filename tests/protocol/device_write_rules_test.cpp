/*
 * Tests the text and checks behind writing settings to a device: the address, the speed code, the
 * register bytes, the BCD clock and date fields, parsing the time field, and the key filter and
 * limit of the new-address field. Each function is called alone, and its result is compared with a
 * worked expectation.
 */
#include "protocol/device_write_rules.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// The text is read in decimal or hex and then written as two upper-case hex digits, so "26" in
// decimal gives 1A. A hex letter in decimal input raises EConvertError.
TEST(DeviceAddressText, EachBaseGivesTwoUpperCaseDigits) {
    const struct {
        QString text;
        bool hex;
        QString expected;
    } cases[] = {
        {"26", false, "1A"}, {"1A", true, "1A"},   {"A", true, "0A"}, {"1a", true, "1A"},
        {"1", false, "01"},  {"255", false, "FF"}, {"0", true, "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceAddressText(c.text, c.hex), c.expected) << c.text.toStdString();
    EXPECT_THROW(DeviceAddressText("1A", false), EConvertError);
}

// The speed code is the index plus one, as two digits. RegisterByte maps the first flag to bit 7
// and the last to bit 0, so flags 1 and 7 give 0x41, and the two registers below give 80 and 01
// after the 0002.
TEST(WriteData, AddressSpeedRegistersAndBcd) {
    EXPECT_EQ(SpeedCodeText(0), "01");
    EXPECT_EQ(SpeedCodeText(3), "04");
    EXPECT_EQ(SpeedCodeText(7), "08");
    EXPECT_EQ(BcdByte(23), "23");
    EXPECT_EQ(BcdByte(5), "05");
    // CheckRSD7 and CheckRU0 only.
    EXPECT_EQ(RegisterWriteData(RegisterByte({true, false, false, false, false, false, false, false}),
                                RegisterByte({false, false, false, false, false, false, false, true})),
              "00028001");
    EXPECT_EQ(RegisterByte({false, true, false, false, false, false, false, true}), 0x41);
}

// Every field is BCD: the clock is hours, minutes and 00, and the date is weekday, day, month and
// two-digit year, so 2100 is written as year 00.
TEST(WriteData, ClockAndDate) {
    EXPECT_EQ(ClockWriteData(QTime(9, 5)), "090500");
    EXPECT_EQ(ClockWriteData(QTime(23, 59)), "235900");
    // 25.12.2024 is a Wednesday; Sunday is 07, Monday 01.
    EXPECT_EQ(DateWriteData(QDate(2024, 12, 25)), "03251224");
    EXPECT_EQ(DateWriteData(QDate(2023, 1, 1)), "07010123");
    EXPECT_EQ(DateWriteData(QDate(2024, 1, 1)), "01010124");
    EXPECT_EQ(DateWriteData(QDate(2100, 3, 9)), "02090300");
}

// Both parts need two digits, the hour below 24 and the minute below 60. A space, a letter or a
// missing part gives nullopt.
TEST(TimeToWrite, BothPartsTwoDigitsWithinTheDay) {
    const struct {
        QString field;
        std::optional<QTime> expected;
    } cases[] = {
        {"09:05", QTime(9, 5)},  {"23:59", QTime(23, 59)}, {"00:00", QTime(0, 0)},
        {" 9:05", std::nullopt}, // one-digit hour
        {"24:00", std::nullopt}, {"12:60", std::nullopt},  {"  :  ", std::nullopt},
        {"12:  ", std::nullopt}, {"  :30", std::nullopt},  {"12: 5", std::nullopt},
        {"ab:cd", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeToWrite(c.field), c.expected) << "'" << c.field.toStdString() << "'";
}

// A zero QChar means the key is dropped: a leading zero, a digit that would go past 255, a letter,
// or a control key such as Ctrl+V. Backspace passes, even on empty text.
TEST(NewAddressField, KeyFilterAndColour) {
    const QChar drop(0);
    const QChar backspace(8);
    const struct {
        QString text;
        QChar key;
        QChar expected;
    } keys[] = {
        {"", u'0', drop},           {"", u'1', u'1'},    {"1", u'0', u'0'},
        {"25", u'5', u'5'},         {"255", u'1', drop}, {"255", backspace, backspace},
        {"", backspace, backspace}, {"1", u'a', drop},   {"1", QChar(22), drop}, // Ctrl+V
    };
    for (const auto& k : keys)
        EXPECT_EQ(FilterNewAddressKey(k.text, k.key), k.expected)
            << k.text.toStdString() << " + " << int(k.key.unicode());

    // An empty field counts as acceptable; otherwise only whole numbers up to 255 pass.
    EXPECT_TRUE(NewAddressAcceptable(""));
    EXPECT_TRUE(NewAddressAcceptable("255"));
    EXPECT_FALSE(NewAddressAcceptable("256"));
    EXPECT_FALSE(NewAddressAcceptable("1000"));
    EXPECT_FALSE(NewAddressAcceptable("x"));
}

} // namespace
