// The firmware file check, the loader frames and the reading of the loader's answers.
#include "firmware/firmware_file_check.h"
#include "firmware/firmware_frame.h"
#include "firmware/loader_answers.h"
#include "intel_hex_image.h"

#include <gtest/gtest.h>

namespace {

using Kind = FirmwareFileCheck::Kind;

TEST(FirmwareFrame, StartRequestAndEndRecordAreTheDocumentedBytes) {
    const auto start = BuildFirmwareFrame("01", "EA", "H");
    ASSERT_TRUE(start);
    // The frame is the address byte, the function byte, the text's bytes, and then two trailing
    // bytes.
    EXPECT_EQ(start->bytes, QByteArray::fromHex("01EA486F56"));
    // The log text shows the address and function as hex, the text as characters, and the two
    // trailing bytes as hex.
    EXPECT_EQ(start->logText, "01EAH6F56");

    const auto end = BuildFirmwareFrame("01", "EA", ":00000001FF");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->bytes, QByteArray::fromHex("01EA3A3030303030303031464"
                                              "60D0AE3F8"));
    // 17 = 2 header bytes + 11 record characters + CR LF + 2 trailing bytes.
    EXPECT_EQ(end->bytes.size(), 17);
    // The log shows the characters, not the CR LF.
    EXPECT_EQ(end->logText, "01EA:00000001FFE3F8");
}

TEST(FirmwareFrame, OnlyARecordGetsALineEndAndTheLineIsSentAsRead) {
    const auto text = BuildFirmwareFrame("0A", "EA", " x:1 ");
    ASSERT_TRUE(text);
    // Leading and trailing blanks are kept: all 5 characters of " x:1 " follow the two header
    // bytes unchanged.
    EXPECT_EQ(text->bytes.mid(0, 7), QByteArray("\x0A\xEA x:1 ", 7));
    // 9 = 2 + 5 + 2 trailing bytes, so a line that does not start with ':' gets no CR LF.
    EXPECT_EQ(text->bytes.size(), 9);
}

TEST(FirmwareFrame, LinesUpToTheHundredByteBufferFit) {
    // ":" plus 95 zeros makes 96 characters, the most a record may hold; one more character is
    // refused.
    const QByteArray record96 = ":" + QByteArray(95, '0');
    // 98 characters is the most any other line may hold, because it carries no CR LF.
    const QByteArray other98(98, 'x');
    EXPECT_TRUE(BuildFirmwareFrame("01", "EA", record96));
    EXPECT_FALSE(BuildFirmwareFrame("01", "EA", record96 + "0"));
    EXPECT_TRUE(BuildFirmwareFrame("01", "EA", other98));
    EXPECT_FALSE(BuildFirmwareFrame("01", "EA", other98 + "x"));
    // 102 = 2 header bytes + 96 characters + CR LF + 2 trailing bytes.
    EXPECT_EQ(BuildFirmwareFrame("01", "EA", record96)->bytes.size(), 102);
}

// One row of the file table: the file content, its verdict, the number of lines counted and the
// number of the first refused line, counted from 1.
struct FileCase {
    const char* what;
    QByteArray content;
    Kind kind;
    int lineCount;
    int badLine;
};

class FirmwareFileChecks : public testing::TestWithParam<FileCase> {};

TEST_P(FirmwareFileChecks, Verdict) {
    const FirmwareFileCheck check = CheckFirmwareFile(GetParam().content);
    EXPECT_EQ(check.kind, GetParam().kind);
    EXPECT_EQ(check.lineCount, GetParam().lineCount);
    // badLine is compared only on a refusal; accepted rows carry 0, which is never checked.
    if (check.kind != Kind::Accepted) {
        EXPECT_EQ(check.badLine, GetParam().badLine);
    }
}

const QByteArray Good32 = IntelHexDataRecord(0, 32); // 75 characters

// Row names come from the what field, so each row reports under its own name.
INSTANTIATE_TEST_SUITE_P(
    Table, FirmwareFileChecks,
    testing::Values(
        FileCase{"only_end_record", ":00000001FF", Kind::Accepted, 1, 0},
        FileCase{"records_then_two_empty_lines", JoinLines(IntelHexImage(119)) + "\r\n\r\n", Kind::Accepted,
                 122, 0},
        FileCase{"lf_counts_as_crlf", JoinLines(IntelHexImage(119), "\n") + "\n\n", Kind::Accepted, 122, 0},
        FileCase{"later_lines_not_records", ":00000001FF\r\nsome text\r\n   \r\n", Kind::Accepted, 3, 0},
        FileCase{"thirty_two_byte_records", JoinLines({Good32, Good32}), Kind::Accepted, 2, 0},
        FileCase{"first_line_blank_before_mark", " :00000001FF\r\n", Kind::NotIntelHex, 1, 1},
        FileCase{"first_line_empty", "\r\n:00000001FF\r\n", Kind::NotIntelHex, 2, 1},
        FileCase{"empty_file", "", Kind::NotIntelHex, 1, 1},
        FileCase{"record_too_long", JoinLines({Good32, ":" + QByteArray(96, '0')}), Kind::TooLong, 2, 2},
        FileCase{"text_line_too_long", JoinLines({Good32, QByteArray(99, 'x'), QByteArray(98, 'x')}),
                 Kind::TextTooLong, 3, 2},
        FileCase{"text_line_at_limit", JoinLines({Good32, QByteArray(98, 'x')}), Kind::Accepted, 2, 0},
        FileCase{"bad_checksum_on_line_3", ":020000040000FA\r\n\r\n:0400000001020304F3\r\n", Kind::BadRecord,
                 3, 3},
        FileCase{"byte_count_wrong", ":020000040000FA\n:0500000001020304F1\n", Kind::BadRecord, 2, 2},
        FileCase{"not_hex", ":020000040000FA\n:00000001FG\n", Kind::BadRecord, 2, 2},
        FileCase{"blank_after_record", ":020000040000FA \n", Kind::BadRecord, 1, 1}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.what); });

// Only the empty piece after a final LF is dropped; an empty line between two LFs stays a line,
// and a CR is removed only as part of CR LF.
TEST(FirmwareFile, LinesSplitAtLfWithTheCrOfCrLf) {
    EXPECT_EQ(SplitFirmwareLines("a\r\nb\nc"), (QList<QByteArray>{"a", "b", "c"}));
    EXPECT_EQ(SplitFirmwareLines("a\n\n"), (QList<QByteArray>{"a", ""}));
    EXPECT_TRUE(IsBlankFirmwareLine(" \t "));
}

TEST(FirmwareFile, MessageNamesTheLine) {
    // The refusal text includes the line number.
    EXPECT_TRUE(BadFirmwareLineMessage(FirmwareLineVerdict::Kind::BadRecord, 17).contains("17"));
    EXPECT_TRUE(BadFirmwareLineMessage(FirmwareLineVerdict::Kind::TooLong, 5).contains("5"));
}

// A record may hold 96 characters, any other line 98: the refusal names the limit that line broke.
TEST(FirmwareFile, MessageNamesTheLimitThatWasBroken) {
    const QByteArray good = IntelHexDataRecord(0, 16);
    const struct {
        QByteArray longLine;
        const char* limit;
        const char* otherLimit;
    } cases[] = {{":" + QByteArray(96, '0'), "96", "98"}, {QByteArray(99, 'x'), "98", "96"}};
    for (const auto& c : cases) {
        const FirmwareFileCheck check = CheckFirmwareFile(JoinLines({good, c.longLine}));
        const QString message = BadFirmwareLineMessage(check);
        EXPECT_TRUE(message.startsWith("Строка 2 ")) << message.toStdString();
        EXPECT_TRUE(message.contains(QString(" %1 символов").arg(c.limit))) << message.toStdString();
        EXPECT_FALSE(message.contains(c.otherLimit)) << message.toStdString();
        EXPECT_EQ(message, BadFirmwareLineMessage(CheckFirmwareLine(c.longLine).kind, 2));
    }
    // The record's text stays as it was.
    EXPECT_EQ(BadFirmwareLineMessage(FirmwareLineVerdict::Kind::TooLong, 3),
              "Строка 3 файла прошивки не помещается в кадр: в записи не больше 96 символов.");
}

// A bus address is one byte as the loader's answers carry it: one digit is its low digit, more
// than two are no byte.
TEST(FirmwareFrame, LoaderAddressIsTwoUpperCaseDigits) {
    // A single digit is padded and lower case is raised; an empty address and anything longer than
    // two digits give no address, even "0012", whose value would fit in a byte.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"1", "01"},  {"a", "0A"},        {"0a", "0A"},          {"00", "00"},
        {"FF", "FF"}, {"", std::nullopt}, {"12C", std::nullopt}, {"0012", std::nullopt}};
    for (const auto& [hex, expected] : cases)
        EXPECT_EQ(LoaderAddress(hex), expected) << hex.toStdString();
}

TEST(LoaderAnswers, StartRequest) {
    // No text at all is None; an answer carrying another address or another function is Other
    // rather than an error.
    EXPECT_EQ(JudgeStartAnswer("", "01"), StartAnswer::None);
    EXPECT_EQ(JudgeStartAnswer("01EA53", "01"), StartAnswer::Accepted);
    // The error verdict holds even when more bytes follow the letter.
    EXPECT_EQ(JudgeStartAnswer("01EA45AABB", "01"), StartAnswer::Error);
    EXPECT_EQ(JudgeStartAnswer("02EA53", "01"), StartAnswer::Other);
    EXPECT_EQ(JudgeStartAnswer("01EA", "01"), StartAnswer::Other); // the letter never came
    EXPECT_EQ(JudgeStartAnswer("010453", "01"), StartAnswer::Other);
}

TEST(LoaderAnswers, RecordLine) {
    // Only an empty answer is None here; answers from another address, with an unknown letter or
    // with no letter all give Next, and two different letters both give Finished.
    EXPECT_EQ(JudgeLineAnswer("", "0A"), LineAnswer::None);
    EXPECT_EQ(JudgeLineAnswer("0A43", "0A"), LineAnswer::Next);
    EXPECT_EQ(JudgeLineAnswer("0A52", "0A"), LineAnswer::Repeat);
    EXPECT_EQ(JudgeLineAnswer("0A45", "0A"), LineAnswer::Error);
    EXPECT_EQ(JudgeLineAnswer("0A46", "0A"), LineAnswer::Finished);
    EXPECT_EQ(JudgeLineAnswer("0A4F", "0A"), LineAnswer::Finished);
    EXPECT_EQ(JudgeLineAnswer("0B52", "0A"), LineAnswer::Next); // another device
    EXPECT_EQ(JudgeLineAnswer("0A58", "0A"), LineAnswer::Next); // a letter the loader does not use
    EXPECT_EQ(JudgeLineAnswer("0A", "0A"), LineAnswer::Next);   // the letter never came
}

} // namespace
