/*
 * Tests INI settings handling. IniValue looks up a key in a list of lines and IniInteger parses a
 * value strictly. SetIniValue edits the list in place. IniProfile applies these to a code-page
 * 1251 file: a missing file reads as defaults, and each write rewrites the file with CR LF line
 * ends while keeping unrelated lines. A failed write raises EInOutError with "Unable to write to"
 * and the native path.
 */
#include "platform/cp1251_text.h"
#include "platform/errors.h"
#include "platform/ini_profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Each test gets a fresh temporary folder, and settings.ini inside it is the file under test.
class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("settings.ini"); }
    void writeBytes(const QByteArray& bytes) {
        QFile file(path());
        // An ASSERT in a void helper only returns from the helper, and the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST(IniValueTest, FindsKeysLikeTheSystemReader) {
    // Section names are trimmed and matched case-insensitively, so "  [ port ]  " is the Port
    // section. Only the first section of a name is searched, so Parity in the second [Port] is not
    // found. A key outside any section, or in another section, is not found either.
    const QStringList lines = {
        "Port=outside any section",
        "[Other]",
        "Port=other section",
        "  [ port ]  ",
        "junk line without equals",
        "BoudRate =  4  ",
        "Name=\"quoted value\"",
        "Single='x'",
        "Unbalanced=\"open",
        "Empty=",
        "bOuDrAtE=second copy",
        "[Port]",
        "Parity=second section of the same name",
    };
    struct Case {
        const char* section;
        const char* key;
        std::optional<QString> value;
    };
    // Values are trimmed, and one matching pair of quotes is removed while an unbalanced quote is
    // kept. The first copy of a duplicate key wins, so "bOuDrAtE=second copy" is ignored and "4"
    // is returned.
    const Case cases[] = {
        {"Port", "BoudRate", "4"},
        {"PORT", "boudrate", "4"},
        {"Port", "Name", "quoted value"},
        {"Port", "Single", "x"},
        {"Port", "Unbalanced", "\"open"},
        {"Port", "Empty", ""},
        {"Other", "Port", "other section"},
        {"Port", "Port", std::nullopt},
        {"Port", "Parity", std::nullopt},
        {"Port", "junk line without equals", std::nullopt},
        {"Missing", "BoudRate", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniValue(lines, c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST(IniIntegerTest, OnlyWholeDecimalNumbersCount) {
    // A sign and outer spaces are accepted, while hex, fractions, inner spaces and a number beyond
    // the int range give no value.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"5", 5},
        {" 12 ", 12},
        {"-1", -1},
        {"+3", 3},
        {"0", 0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(IniInteger(text), value) << text;
}

TEST(SetIniValueTest, ReplacesInPlaceOrAddsAtTheEndOfTheSection) {
    // The replaced line loses its indentation and the spaces around '=', but keeps its own key
    // spelling "boudrate". A new key goes after the section's last key, before the blank line, and
    // a new section is appended at the end.
    QStringList lines = {"; first line", "[port]", "  boudrate = 7", "Parity=1", "", "[Tail]", "X=1"};
    SetIniValue(lines, "Port", "BoudRate", "2");
    SetIniValue(lines, "Port", "Streem", "0");
    SetIniValue(lines, "New", "Key", "v");
    const QStringList expected = {"; first line", "[port]", "boudrate=2", "Parity=1", "Streem=0", "",
                                  "[Tail]",       "X=1",    "[New]",      "Key=v"};
    EXPECT_EQ(lines, expected);
}

TEST_F(IniFileTest, MissingFileReadsDefaults) {
    IniProfile ini(path());
    EXPECT_EQ(ini.ReadString("Port", "Port", "COM1"), "COM1");
    EXPECT_EQ(ini.ReadInteger("Port", "BoudRate", 2), 2);
}

TEST_F(IniFileTest, ReadIntegerTreatsNonNumbersAsMissing) {
    // An empty value and a non-number both give the default, while " 1 " reads as 1 and the Port
    // value is trimmed.
    writeBytes("[Port]\r\nBoudRate=fast\r\nParity=\r\nStopBits= 1 \r\nPort=  COM3  \r\n");
    IniProfile ini(path());
    EXPECT_EQ(ini.ReadInteger("Port", "BoudRate", 2), 2);
    EXPECT_EQ(ini.ReadInteger("Port", "Parity", 2), 2);
    EXPECT_EQ(ini.ReadInteger("port", "stopbits", 0), 1);
    EXPECT_EQ(ini.ReadString("Port", "Port", "COM1"), "COM3");
}

TEST_F(IniFileTest, WritesKeysInOrderAndKeepsForeignLines) {
    // "[PORT]" ends with a bare LF and "X=1" has no line end; the rewritten file uses CR LF
    // throughout. The foreign line "Key = Value " is kept byte for byte but reads back trimmed.
    writeBytes(EncodeCp1251("; Настройки\r\n[Other]\r\nKey = Value \r\n\r\n[PORT]\n"
                            "Extra=Текст\r\nBoudRate=11\r\n\r\n[Tail]\r\nX=1"));
    IniProfile ini(path());
    ini.WriteString("Port", "Port", "COM3");
    // BoudRate is replaced in place, while Port and then BitsSize are appended after it in write
    // order.
    ini.WriteInteger("Port", "BoudRate", 4);
    ini.WriteInteger("Port", "BitsSize", -1);

    const QByteArray expected = EncodeCp1251("; Настройки\r\n[Other]\r\nKey = Value \r\n\r\n[PORT]\r\n"
                                             "Extra=Текст\r\nBoudRate=4\r\nPort=COM3\r\nBitsSize=-1\r\n\r\n"
                                             "[Tail]\r\nX=1\r\n");
    EXPECT_EQ(fileBytes(path()), expected);
    EXPECT_EQ(ini.ReadString("Other", "Key", ""), "Value");
    EXPECT_EQ(ini.ReadString("Port", "Extra", ""), "Текст");
}

TEST_F(IniFileTest, WritingCreatesTheFile) {
    IniProfile ini(path());
    ini.WriteString("Port", "Port", "COM1");
    ini.WriteInteger("Port", "BoudRate", 2);
    // A new file starts with the section header, and keys follow in write order.
    EXPECT_EQ(fileBytes(path()), QByteArray("[Port]\r\nPort=COM1\r\nBoudRate=2\r\n"));
}

TEST_F(IniFileTest, UnwritableFileRaisesTheWriteError) {
    const QString inMissingDir = dir.filePath("absent/settings.ini");
    // A folder named settings.ini makes the second target unwritable too, and both targets must
    // give the same kind of error.
    ASSERT_TRUE(QDir(dir.path()).mkdir("settings.ini"));
    for (const QString& target : {inMissingDir, path()}) {
        IniProfile ini(target);
        try {
            ini.WriteString("Port", "Port", "COM1");
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.text(), "Unable to write to " + QDir::toNativeSeparators(target));
        }
        // After the failed write, reads still give the default, so the value is not kept in memory
        // either.
        EXPECT_EQ(ini.ReadString("Port", "Port", "none"), "none");
    }
}
