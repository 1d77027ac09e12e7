/*
 * Checks the settings.ini reader and writer in a temporary program directory: defaults for a
 * missing file, how written keys merge with lines already in the file, the exchange options and
 * register connection settings next to the port section, and the error raised when the file cannot
 * be written.
 */
#include "link/settings_file.h"
#include "platform/cp1251_text.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test works in its own temporary directory, and lines() reads the file back as CP1251 text.
class SettingsFileTest : public ::testing::Test {
protected:
    QString programDir() const { return dir.path() + "/"; }
    QString path() const { return programDir() + "settings.ini"; }
    QStringList lines() const { return ReadCp1251Lines(path()); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsFileTest, MissingFileReadsAsTheDefaults) {
    const SettingsFile settings(programDir());
    EXPECT_FALSE(settings.Exists());
    EXPECT_EQ(settings.ReadPortChoice(), DefaultPortChoice());
    EXPECT_EQ(settings.ReadExchangeOptions(), ExchangeOptions{});
    // Reading a missing file must not create it.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsFileTest, PortChoiceIsWrittenKeyByKeyInListOrderAndReadBack) {
    // Another section, an existing Streem key and an unknown key show how writing merges with what
    // is already there.
    WriteCp1251Lines(path(), {"[Options]", "LogTimeStamps=1", "[Port]", "Streem=1", "Extra=x"});
    SettingsFile settings(programDir());
    PortChoice choice;
    choice.port = "/dev/ttyUSB1";
    choice.positions = {10, 0, -1, 2, 0, 0, 0};
    settings.WritePortChoice(choice);

    // Streem is rewritten in place and Extra is kept; the missing keys follow, Port first. The
    // positions {10, 0, -1, 2, 0, 0, 0} map to BoudRate, BitsSize, Parity, StopBits, Streem,
    // BufferRX and BufferTX, and -1 is written as it is.
    const QStringList expected = {"[Options]", "LogTimeStamps=1",   "[Port]",      "Streem=0",
                                  "Extra=x",   "Port=/dev/ttyUSB1", "BoudRate=10", "BitsSize=0",
                                  "Parity=-1", "StopBits=2",        "BufferRX=0",  "BufferTX=0"};
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(settings.Exists());
    EXPECT_EQ(settings.ReadPortChoice(), choice);
    // The [Options] section that was already in the file is still read.
    EXPECT_TRUE(settings.ReadExchangeOptions().timeStamps);

    // One position alone leaves the rest as they are.
    settings.WritePosition(PortList::BoudRate, 4);
    // The expected choice is changed the same way, so only BoudRate may differ from the first
    // write.
    choice.SetPosition(PortList::BoudRate, 4);
    EXPECT_EQ(settings.ReadPortChoice(), choice);
}

TEST_F(SettingsFileTest, ExchangeOptionsRoundTripBesideThePortSettings) {
    WriteCp1251Lines(path(), {"[Port]", "Port=/dev/ttyS0"});
    SettingsFile settings(programDir());
    // The five flags map in order to LogTimeStamps, LogResponseTimes, LogExceptions, AdapterEcho
    // and LogNoAnswer, as the expected lines show.
    const ExchangeOptions options{true, false, true, true, true};
    settings.WriteExchangeOptions(options);
    // A missing [Options] section is appended after the existing lines.
    EXPECT_EQ(lines(),
              (QStringList{"[Port]", "Port=/dev/ttyS0", "[Options]", "LogTimeStamps=1", "LogResponseTimes=0",
                           "LogExceptions=1", "AdapterEcho=1", "LogNoAnswer=1"}));
    EXPECT_EQ(settings.ReadExchangeOptions(), options);
    EXPECT_EQ(settings.ReadPortChoice().port, "/dev/ttyS0");
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenNamesItself) {
    // The directory does not exist, so the write fails, and the error names the full file path
    // with native separators.
    SettingsFile settings(programDir() + "absent/");
    try {
        settings.WritePortChoice(DefaultPortChoice());
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.text(),
                  "Unable to write to " + QDir::toNativeSeparators(programDir() + "absent/settings.ini"));
    }
}

TEST_F(SettingsFileTest, RegisterSettingsRoundTripAndAreNoneUntilSet) {
    WriteCp1251Lines(path(), {"[Port]", "Port=/dev/ttyUSB0"});
    SettingsFile settings(programDir());
    // A file with no register entries reads as the empty default, which does not count as
    // configured.
    EXPECT_FALSE(settings.ReadRegisterSettings().Configured());
    EXPECT_EQ(settings.ReadRegisterSettings(), RegisterSettings{});

    RegisterSettings line;
    line.host = "db.line3.local";
    line.port = 6432;
    line.database = "serials";
    line.user = "station";
    line.password = "p=w;d";
    line.listsWhenDown = true;
    settings.WriteRegisterSettings(line);
    EXPECT_EQ(settings.ReadRegisterSettings(), line);
    // ServerName joins host, port and database as host:port/database.
    EXPECT_EQ(line.ServerName(), "db.line3.local:6432/serials");
    EXPECT_EQ(settings.ReadPortChoice().port, "/dev/ttyUSB0");

    // A port that is no number reads as the default one; the rest stays.
    QStringList edited = lines();
    // SetIniValue edits the loaded lines in memory, and writing them back puts a non-numeric port
    // into the file.
    SetIniValue(edited, "Register", "Port", "x");
    WriteCp1251Lines(path(), edited);
    // The bad port reads as 5432, while the other fields are still taken from the file.
    EXPECT_EQ(settings.ReadRegisterSettings().port, 5432);
    EXPECT_EQ(settings.ReadRegisterSettings().host, "db.line3.local");
}
