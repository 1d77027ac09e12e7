// Command files, the command table and its list, the file label, the editor's rules and hex data
// files: the rules beneath the window.
#include "commands/command_edit_rules.h"
#include "commands/command_file.h"
#include "commands/command_file_label_rules.h"
#include "commands/command_table_rules.h"
#include "commands/hex_data_file.h"
#include "platform/cp1251_text.h"
#include "platform/errors.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Converting to std::string lets gtest print readable values when an expectation fails.
std::string s(const QString& text) {
    return text.toStdString();
}

// Joining all three fields lets one comparison cover a whole row and shows every field on failure.
std::string rowText(const CommandRow& row) {
    return s(row.name + '|' + row.command + '|' + row.data);
}

class CommandFilesTest : public TempDirTest {};

TEST(CommandLine, SplitsAtEverySeparatorAndKeepsTheFieldsAsTheyStand) {
    const struct {
        const char* line;
        CommandRow row;
        const char* savedBack; // nullptr: the row is not written
    } cases[] = {
        {"Read registers;04;00010002", {"Read registers", "04", "00010002"}, "Read registers;04;00010002"},
        {"", {}, nullptr},
        {";note", {"", "note", ""}, ";note;"},
        {"a;b;c;d", {"a", "b", "c"}, "a;b;c"},
        {"no separator", {"no separator", "", ""}, "no separator;;"},
        {"  blanks ; 04 ;01 ", {"  blanks ", " 04 ", "01 "}, "  blanks ; 04 ;01 "},
        {";;", {}, nullptr},
        {"name;;", {"name", "", ""}, "name;;"},
    };
    // Fields after the third are dropped, missing ones are empty, and blanks are kept. A row with
    // every field empty, as from "" or ";;", is not written back at all.
    for (const auto& c : cases) {
        const CommandRow row = SplitCommandLine(c.line, u';');
        EXPECT_EQ(rowText(row), rowText(c.row)) << c.line;
        // Saving the single row gives one line or none, which checks that the split and the save
        // agree.
        const QStringList saved = CommandFileLines({row});
        EXPECT_EQ(saved, c.savedBack ? QStringList{c.savedBack} : QStringList{}) << c.line;
    }
}

TEST_F(CommandFilesTest, ReadsOneRowALineIncludingALastLineWithoutEnd) {
    // A blank line in the middle is kept as a blank row, and a last line with no CRLF is still
    // read, giving four rows.
    writeRaw("a.tcf", "A;04;0001\r\n\r\n;note\r\nC;2B;");
    const CommandRows rows = ReadCommandFile(path("a.tcf"), u';');
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rowText(rows[0]), "A|04|0001");
    EXPECT_TRUE(rows[1].isBlank());
    EXPECT_EQ(rowText(rows[2]), "|note|");
    EXPECT_EQ(rowText(rows[3]), "C|2B|");

    writeRaw("empty.tcf", "");
    EXPECT_TRUE(ReadCommandFile(path("empty.tcf"), u';').empty());
    // The error names the path with the platform's native separators.
    EXPECT_EQ(errorOf([&] { ReadCommandFile(path("missing.tcf"), u';'); }),
              "File not found: " + QDir::toNativeSeparators(path("missing.tcf")));
}

TEST_F(CommandFilesTest, OpeningGivesTheFullNameAndRowsOrNothingForAnAbsentFile) {
    writeRaw("a.tcf", "A;04;0001\r\n;note");
    const std::optional<OpenedCommandFile> opened = OpenCommandFile(path("a.tcf"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->fileName, QDir::toNativeSeparators(path("a.tcf")));
    ASSERT_EQ(opened->rows.size(), 2u);
    EXPECT_EQ(rowText(opened->rows[1]), "|note|");
    // An absent file gives no result, but a name that exists and cannot be read as a file throws.
    EXPECT_FALSE(OpenCommandFile(path("missing.tcf")));
    // A folder by that name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(path("")).mkdir("folder.tcf"));
    EXPECT_FALSE(errorOf([&] { OpenCommandFile(path("folder.tcf")); }).isEmpty());
}

TEST_F(CommandFilesTest, ACyrillicFileSurvivesOpenSaveOpenByteForByte) {
    // "Чтение регистров;04;00010002" and "Часы;60;" in Windows-1251, and an unnamed row that is kept.
    const QByteArray original("\xD7\xF2\xE5\xED\xE8\xE5 \xF0\xE5\xE3\xE8\xF1\xF2\xF0\xEE\xE2;04;00010002\r\n"
                              ";note;\r\n"
                              "\xD7\xE0\xF1\xFB;60;\r\n");
    writeRaw("ru.tcf", original);
    const CommandRows rows = ReadCommandFile(path("ru.tcf"), u';');
    // Names are decoded from Windows-1251 on reading and encoded back on saving, with CRLF after
    // every row.
    EXPECT_EQ(s(rows[0].name), "Чтение регистров");
    SaveCommandRows(path("copy.tcf"), rows);
    EXPECT_EQ(readRaw("copy.tcf"), original);
    EXPECT_EQ(ReadCommandFile(path("copy.tcf"), u';'), rows);
}

TEST_F(CommandFilesTest, SavingTheEmptyTableGivesAZeroByteFile) {
    writeRaw("old.tcf", "old;04;0001\r\n");
    // Saving the empty table truncates the existing file to zero bytes; it does not delete it.
    SaveCommandRows(path("old.tcf"), EmptyCommandTable());
    EXPECT_TRUE(QFile::exists(path("old.tcf")));
    EXPECT_EQ(readRaw("old.tcf"), QByteArray());
}

TEST_F(CommandFilesTest, AFailedSaveLeavesTheEarlierFileWholeAndNamesIt) {
    const QByteArray earlier("keep;04;00010002\r\n");
    writeRaw("keep.tcf", earlier);

    // The file system stops the write half-way: files may not grow beyond 4 KiB.
    CommandRows big(2000, CommandRow{"a long name for a command", "04", "00010002"});
    // With RLIMIT_FSIZE lowered, a write past 4096 bytes fails. SIGXFSZ is ignored first because
    // its default action ends the process. 2000 rows of 39 bytes each come to 78000 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = errorOf([&] { SaveCommandRows(path("keep.tcf"), big); });
    // The limit is restored before any expectation runs, so the checks and the save below work
    // under the usual limit.
    setrlimit(RLIMIT_FSIZE, &old);

    // The error message ends with the target file's native path.
    EXPECT_TRUE(error.endsWith(QDir::toNativeSeparators(path("keep.tcf")))) << s(error);
    EXPECT_EQ(readRaw("keep.tcf"), earlier);
    // Nothing of the attempt is left beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"keep.tcf"});

    const QString noFolder = path("no/such/x.tcf");
    // A missing folder gives its own message, distinct from the missing-file one.
    EXPECT_EQ(errorOf([&] { SaveCommandRows(noFolder, big); }),
              "Path not found: " + QDir::toNativeSeparators(noFolder));
}

// Each entry carries its row index and the text "index+1 name". Unnamed rows are skipped, and rows
// whose names are only blanks depend on the mode.
TEST(CommandTable, ListsNamedRowsUnderTheirOwnNumbers) {
    const CommandRows rows{
        {"A", "04", "0001"}, {"", "note", ""}, {"C", "2B", ""}, {"   ", "04", ""}, {"  lead", "06", "0001"}};
    auto texts = [](const std::vector<CommandListEntry>& entries) {
        QStringList out;
        for (const CommandListEntry& e : entries)
            out << QString::number(e.row) + ':' + e.text;
        return s(out.join('|'));
    };
    // After opening a file a name of blanks counts as none; any later refill lists it.
    EXPECT_EQ(texts(CommandListEntries(rows, BlankNames::Unnamed)), "0:1 A|2:3 C|4:5   lead");
    EXPECT_EQ(texts(CommandListEntries(rows, BlankNames::Named)), "0:1 A|2:3 C|3:4    |4:5   lead");
    EXPECT_EQ(texts(CommandListEntries(EmptyCommandTable(), BlankNames::Named)), "");
}

TEST(CommandTable, AddsIntoTheEmptyStateOrAtTheEndAndDeletesDownToIt) {
    const CommandRow x{"X", "04", "0001"};
    const CommandRow y{"Y", "06", "0002"};

    // Whatever EmptyCommandTable holds, the first add leaves exactly the new row.
    CommandRows table = EmptyCommandTable();
    AddCommandRow(table, x);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], x);
    AddCommandRow(table, y);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], y);

    // An unnamed first row of a longer table, and an unnamed row holding a command, are kept.
    CommandRows unnamedFirst{{"", "04", ""}, {"B", "04", "00"}};
    AddCommandRow(unnamedFirst, x);
    EXPECT_EQ(unnamedFirst.size(), 3u);
    EXPECT_EQ(unnamedFirst[2], x);
    // A lone unnamed row that holds a command is not the empty state, so the add appends after it.
    CommandRows lone{{"", "04", "0001"}};
    AddCommandRow(lone, x);
    ASSERT_EQ(lone.size(), 2u);
    EXPECT_EQ(rowText(lone[0]), "|04|0001");

    CommandRows three{{"A", "01", ""}, {"", "", ""}, {"C", "03", ""}};
    DeleteCommandRow(three, 0);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[1].name, "C");
    DeleteCommandRow(three, 1);
    DeleteCommandRow(three, 0);
    EXPECT_TRUE(IsEmptyCommandTable(three));
    // Deleting row 0 of the empty state leaves it unchanged rather than failing.
    DeleteCommandRow(three, 0);
    EXPECT_TRUE(IsEmptyCommandTable(three));
}

TEST(CommandFileLabel, ShowsTheTailFromItsFirstSeparator) {
    const struct {
        const char* path;
        const char* label;
    } cases[] = {
        {R"(C:\Work\cmd\x.tcf)", R"(... \Work\cmd\x.tcf)"},
        {R"(D:\Service\Configurator\commands\device settings.tcf)",
         R"(... \Configurator\commands\device settings.tcf)"},
        {"/home/technician/service/configurator/commands/device settings.tcf",
         "... /configurator/commands/device settings.tcf"},
        {"/srv/x.tcf", "... /srv/x.tcf"},
        // No separator among the last 45 characters: the whole tail.
        {"/a/very-long-file-name-without-any-folder-in-its-tail.tcf",
         "... -file-name-without-any-folder-in-its-tail.tcf"},
    };
    // The label is "... " plus the tail from its first separator within the last 45 characters.
    // For example, "\Configurator\commands\device settings.tcf" is 42 characters, while adding
    // "\Service" would make 50.
    for (const auto& c : cases)
        EXPECT_EQ(s(CommandFileLabel(c.path)), c.label) << c.path;
}

TEST(CommandEditor, ProposesTheCommandByteInHex) {
    const struct {
        const char* field;
        bool hex;
        const char* proposed;
    } cases[] = {{"43", false, "2B"}, {"4", false, "04"}, {"300", false, "12C"},
                 {"", false, ""},     {"2b", true, "2b"}, {"", true, ""}};
    // Decimal input is turned into uppercase hex padded to two digits, and 300 gives three digits,
    // 12C. Hex input passes unchanged, and empty stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(s(ProposedCommandByte(c.field, c.hex)), c.proposed) << c.field;
    EXPECT_THROW(ProposedCommandByte("x", false), EConvertError);
}

TEST(CommandEditor, OkChecksInOrder) {
    using T = CommandEditTexts;
    const struct {
        CommandRow typed;
        QString refusal; // empty: stored
    } cases[] = {
        {{"", "12C", "0"}, T::CommandOddMessage},
        {{"", "", "010"}, T::DataOddMessage},
        {{"   ", "", ""}, T::NameMissingMessage},
        {{"Name", "", "0001"}, T::CommandMissingMessage},
        {{"Name", "04", ""}, T::DataMissingMessage},
        {{"a;b", "04", "0001"}, T::NameSeparatorMessage},
        {{"T ≤ 50", "04", "0001"}, T::NameCodePageMessage},
        {{"Датчик №1 °C", "04", "0001"}, {}},
        {{"  Name  ", "04", "0001"}, {}},
    };
    // Only the first failed rule is reported, in the order of the cases. Names of blanks count as
    // missing, and a name holding the separator is refused. Characters outside Windows-1251, such
    // as ≤, are refused, while Cyrillic, № and ° pass; surrounding spaces are allowed.
    for (const auto& c : cases)
        EXPECT_EQ(s(CommandEditRefusal(c.typed).value_or(QString())), s(c.refusal)) << rowText(c.typed);
    // The message is compared verbatim, so any edit to its text must change this line too.
    EXPECT_EQ(s(T::DataMissingMessage), "Для сохранения команды необходимо необходимо заполнить поле Данные");
}

TEST_F(CommandFilesTest, HexDataFilesJoinTheirTrimmedLines) {
    const struct {
        QByteArray raw;
        std::optional<QString> data;
    } cases[] = {
        {";hex data file\r\n0304\r\n0506\r\n", "03040506"},
        {"  ;hex data file \t\r\n0304", "0304"},
        {";HEX DATA FILE\r\n0304\r\n", std::nullopt},
        {"", std::nullopt},
        {"0304\r\n;hex data file\r\n", std::nullopt},
        {";hex data file\r\n\r\n   \r\n01\r\n", "01"},
        {";hex data file\r\n  01 02 \r\n03\x1A", "01 0203"},
        {";hex data file\r\n", ""},
        {";hex data file", ""},
    };
    // Only an exact lowercase marker as the first line, trimmed, makes a data file. Blank lines
    // are skipped, and each line is trimmed with its inner spaces kept. A trailing \x1A does not
    // reach the data, and a file with only the marker gives an empty string rather than no result.
    for (const auto& c : cases) {
        writeRaw("d.txt", c.raw);
        EXPECT_EQ(ReadHexDataFile(path("d.txt")), c.data) << c.raw.toStdString();
    }
    // A missing file throws, whereas a file without the marker gives no result.
    EXPECT_THROW(ReadHexDataFile(path("missing.txt")), EInOutError);
}

} // namespace
