/*
 * Checks the serial number rules: which text may be written to a device, the hex data a write
 * sends, how serial list lines are matched and numbered, and how the serial field filters keys and
 * judges its text. Each check calls one free function with fixed input, so no case needs setup or
 * a set order.
 */
#include "protocol/serial_number_rules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The limit is 24 bits, 16777215 (FFFFFF). One more, too many digits, a letter, a sign or empty
// text each give no value.
TEST(SerialNumberToWrite, DecimalWithin24Bits) {
    EXPECT_EQ(SerialNumberToWrite("1234567"), 1234567);
    EXPECT_EQ(SerialNumberToWrite("16777215"), 16777215);
    EXPECT_EQ(SerialNumberToWrite("0"), 0);
    EXPECT_EQ(SerialNumberToWrite("16777216"), std::nullopt);
    EXPECT_EQ(SerialNumberToWrite("99999999"), std::nullopt);
    EXPECT_EQ(SerialNumberToWrite("123456789012"), std::nullopt);
    EXPECT_EQ(SerialNumberToWrite("12A"), std::nullopt);
    EXPECT_EQ(SerialNumberToWrite("-5"), std::nullopt);
    EXPECT_EQ(SerialNumberToWrite(""), std::nullopt);
}

// After the fixed leading part come the number's three bytes, high first: 1234567 is 12 D6 87, and
// 5 is padded to 00 00 05.
TEST(SerialWriteData, KeyThenThreeBytesMostSignificantFirst) {
    EXPECT_EQ(SerialWriteData(1234567), "6258193412D687");
    EXPECT_EQ(SerialWriteData(5), "62581934000005");
    EXPECT_EQ(SerialWriteData(16777215), "62581934FFFFFF");
}

// These cases expect a line of at least ten characters in which the first eight digits among those
// ten form the number, whatever stands between them. Fewer than eight digits there, or a shorter
// line, does not match.
TEST(SerialListLookup, EightDigitsInTheFirstTenCharacters) {
    const struct {
        const char* what;
        QString line;
        int number;
        bool holds;
    } cases[] = {
        {"serial key", "01 234 567\t25.12.2024", 1234567, true},
        {"other number", "01 234 568\t25.12.2024", 1234567, false},
        {"ten digits, the first eight count", "0123456799", 1234567, true},
        {"letters in place of the blanks", "01x234y567", 1234567, true},
        {"seven digits only", "01 234 56\t", 123456, false},
        {"key of 0", "00 000 000\t01.01.2024", 0, true},
        {"shorter than ten", "01234567", 1234567, false},
        {"head line", ";серийный номер, дата изменения", 0, false},
        {"digits beyond the tenth do not count", ";;;;;;;;;;01234567", 1234567, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialListLineHolds(c.line, c.number), c.holds) << c.what;

    // The first line is the header, whatever it holds.
    EXPECT_FALSE(SerialListHolds({"01 234 567", ";", ";"}, 1234567));
    EXPECT_TRUE(
        SerialListHolds({";Список серийных номеров изделия 10C", "00 000 005", "01 234 567\tx"}, 1234567));
    EXPECT_FALSE(SerialListHolds({}, 5));
}

// The next number is one above the highest entry below the header. It is 1 when there is none, and
// no value once it would pass 16777215.
TEST(SerialListLookup, NextNumberFollowsTheHighest) {
    const QString head = ";Список серийных номеров изделия 10C";
    const struct {
        const char* what;
        QStringList lines;
        std::optional<int> next;
    } cases[] = {
        {"highest, not last", {head, "00 000 007\tx", "00 000 009\tx", "00 000 003\tx"}, 10},
        {"the header's digits do not count", {"99 999 999", "00 000 007\tx"}, 8},
        {"lines that hold no number", {head, ";", "", "12 34\tx", "00 000 005"}, 6},
        {"none yet", {head, ";", ";", ";"}, 1},
        {"no lines", {}, 1},
        {"the highest a device keeps", {head, "16 777 214\tx"}, 16777215},
        {"none left", {head, "16 777 215\tx"}, std::nullopt},
        {"beyond 24 bits", {head, "99 999 999\tx"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextSerialNumber(c.lines), c.next) << c.what;
}

TEST(SerialListLines, EntryLineAndHead) {
    const QDate day(2024, 12, 25);
    // The date is formatted as the code under test formats it, so the check does not depend on the
    // machine's locale.
    const QString date = QLocale::system().toString(day, QLocale::ShortFormat);
    // Numbers are padded to eight digits and grouped two, three, three before the tab.
    EXPECT_EQ(SerialEntryLine("1234567", day), "01 234 567\t" + date);
    EXPECT_EQ(SerialEntryLine("5", day), "00 000 005\t" + date);
    EXPECT_EQ(SerialEntryLine("16777215", day), "16 777 215\t" + date);

    // Only the number before the tab is compared; the dates may differ.
    EXPECT_TRUE(SerialListHasEntryKey({"x", "01 234 567\told"}, "01 234 567\tnew"));
    EXPECT_FALSE(SerialListHasEntryKey({"x", "01 234 568\told"}, "01 234 567\tnew"));

    EXPECT_EQ(NewSerialListHead("10C"),
              (QStringList{QStringLiteral(";Список серийных номеров изделия 10C"),
                           QStringLiteral(";серийный номер, дата изменения"), ";", ";"}));
    // An empty model name falls back to a default one in the first header line.
    EXPECT_EQ(NewSerialListHead("").first(), QStringLiteral(";Список серийных номеров изделия KV10C-X"));
}

// FilterSerialKey returns the character to insert, or QChar(0) to drop it. A leading zero, a
// non-digit, or a digit once nine are held is dropped, while backspace (8) still passes.
TEST(SerialField, KeyFilterAndColour) {
    const QChar drop(0);
    const QChar backspace(8);
    EXPECT_EQ(FilterSerialKey("", u'0'), drop);
    EXPECT_EQ(FilterSerialKey("", u'1'), u'1');
    EXPECT_EQ(FilterSerialKey("1", u'0'), u'0');
    EXPECT_EQ(FilterSerialKey("1", u'A'), drop);
    EXPECT_EQ(FilterSerialKey("123456789", u'1'), drop);
    EXPECT_EQ(FilterSerialKey("123456789", backspace), backspace);

    // Text is acceptable only within 24 bits, so 16777216 and nine-digit text fail.
    EXPECT_TRUE(SerialTextAcceptable("16777215"));
    EXPECT_FALSE(SerialTextAcceptable("16777216"));
    EXPECT_FALSE(SerialTextAcceptable("123456789"));
}

} // namespace
