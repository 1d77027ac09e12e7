/*
 * Tests for the shared file layer. ReadStationFile reads a UTF-8 file of at most
 * MaxStationFileBytes. WriteStationFile replaces a file's contents. SignificantLines keeps
 * trimmed, non-comment lines with their 1-based numbers, and StationFileErrorText formats a
 * message with or without a line.
 */
#include "station/station_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(SignificantLines, KeepsNumbersOfTheLinesThatHoldSomething) {
    const std::vector<StationLine> lines = SignificantLines("# head\r\n\r\n  a = 1 \r\n\t# note\nb\n  \n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].text, "a = 1");
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_EQ(lines[1].text, "b");
}

class StationFileTest : public TempDirTest {};

TEST_F(StationFileTest, ReadsUtf8AndRefusesWhatIsNotAStationFile) {
    // A UTF-8 byte order mark is dropped. A file of exactly MaxStationFileBytes is read, while one
    // byte more is refused with the 1048576 limit in the message. Invalid UTF-8 is refused. These
    // are file-level faults, so their line is 0.
    writeRaw("bom", "\xEF\xBB\xBFspeed=9600\n");
    writeRaw("cp1251", "\xF1\xEA\xEE\xF0\xEE\xF1\xF2\xFC\n");
    writeRaw("large", QByteArray(MaxStationFileBytes + 1, '#'));
    writeRaw("limit", QByteArray(MaxStationFileBytes, '#'));

    EXPECT_EQ(ReadStationFile(path("bom")).value, "speed=9600\n");
    EXPECT_EQ(ReadStationFile(path("limit")).value->size(), MaxStationFileBytes);
    const struct {
        const char* name;
        QString message;
    } refused[] = {
        {"missing", "файл не найден"},
        {"cp1251", "файл не в кодировке UTF-8"},
        {"large", "файл слишком велик (больше 1048576 байт)"},
    };
    for (const auto& c : refused) {
        const StationParsed<QString> read = ReadStationFile(path(c.name));
        EXPECT_FALSE(read.value) << c.name;
        EXPECT_EQ(read.error.line, 0);
        EXPECT_EQ(read.error.message, c.message) << c.name;
    }
}

TEST_F(StationFileTest, WriteReplacesTheWholeFile) {
    writeRaw("f", "a much longer earlier text\n");
    // The shorter text must leave no tail of the longer one behind.
    ASSERT_EQ(WriteStationFile(path("f"), "короче\n"), "");
    EXPECT_EQ(readRaw("f"), QString("короче\n").toUtf8());
    EXPECT_TRUE(
        WriteStationFile(path("no/such/folder/f"), "x").startsWith("Файл «" + path("no/such/folder/f")));
}

TEST(StationFileErrorText, NamesTheLineWhenThereIsOne) {
    EXPECT_EQ(StationFileErrorText("/a/job.txt", {4, "ошибка"}), "Файл «/a/job.txt», строка 4: ошибка");
    EXPECT_EQ(StationFileErrorText("/a/job.txt", {0, "файл не найден"}), "Файл «/a/job.txt»: файл не найден");
}

} // namespace
