/*
 * Tests the serial-number list kept for each type: its path, the rule that permits writing a
 * number only when the header is right and the key is not yet listed, appending entries, and the
 * lock file beside the list. Files are written in Windows-1251 with CR LF endings. The two-station
 * tests run this same binary again as two child processes on one list. The parent then checks that
 * every number appears exactly once, in the expected order.
 */
#include "protocol/serial_list.h"

#include "platform/cp1251_text.h"
#include "platform/errors.h"
#include "protocol/serial_number_rules.h"
#include "protocol_test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

const QString Header = QStringLiteral(";Список серийных номеров изделия");
const QString HeaderOf10C = Header + QStringLiteral(" 10C");
const QString Key = "01 234 567";

// Returns the raw bytes, or an empty array when the file cannot be opened, so that byte-exact
// comparisons involve no decoding.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Only the file name is built in upper case, SN_ followed by the code and .TXT; the given folder
// keeps its own case.
TEST(SerialListPath, UpperCasesTheFileNameOnly) {
    EXPECT_EQ(SerialListPath("/opt/Konf/", "6102"), "/opt/Konf/SN_6102.TXT");
    EXPECT_EQ(SerialListPath("/opt/Konf/", "10001"), "/opt/Konf/SN_10001.TXT");
}

// The first line must begin with the header after leading blanks, whatever follows it; a blank
// first line or an empty file refuses. A key counts as listed only at the start of a later line,
// so one behind a space does not block.
TEST(SerialListPermitsWrite, HeaderRightAndKeyAbsent) {
    const struct {
        const char* what;
        QStringList lines;
        bool permitted;
    } cases[] = {
        {"key absent",
         {Header + " 10C", ";серийный номер, дата изменения", ";", ";", "01 234 568\t25.12.2024"},
         true},
        {"key listed",
         {Header + " 10C", ";", ";", ";", "00 000 005\t01.01.2024", Key + "\t25.12.2024"},
         false},
        {"only the header", {Header}, true},
        {"header after blanks", {"  \t" + Header + " KV10C-X"}, true},
        {"blank first line", {"", Header, "01 234 568\t25.12.2024"}, false},
        {"other header", {";Список номеров", "01 234 568"}, false},
        {"empty file", {}, false},
        {"key not at the start of its line", {Header, " " + Key}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialListPermitsWrite(c.lines, Key), c.permitted) << c.what;
}

class SerialListFile : public ::testing::Test {
protected:
    QString path() const { return SerialListPath(dir.path() + "/", "6102"); }
    QTemporaryDir dir;
};

TEST_F(SerialListFile, ReadsTheListInWindows1251) {
    WriteWindows1251File(
        path(), {Header + " 10C", ";серийный номер, дата изменения", ";", ";", "00 000 005\t01.01.2024"});
    EXPECT_TRUE(SerialWritePermitted(path(), Key));
    EXPECT_FALSE(SerialWritePermitted(path(), "00 000 005"));
}

// Neither a missing list nor a folder that carries the list's name permits a write.
TEST_F(SerialListFile, MissingListPermitsNothing) {
    EXPECT_FALSE(SerialWritePermitted(path(), Key));
    ASSERT_TRUE(QDir(dir.path()).mkdir("SN_6102.TXT"));
    EXPECT_FALSE(SerialWritePermitted(path(), Key));
}

// Unlike a missing list, an unreadable one raises EInOutError. The test skips when the user can
// read the file regardless of its permissions.
TEST_F(SerialListFile, UnreadableListRaisesTheIoError) {
    WriteWindows1251File(path(), {Header});
    QFile::setPermissions(path(), QFileDevice::Permissions{});
    QFile probe(path());
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads files without read permission";
    EXPECT_THROW(SerialWritePermitted(path(), Key), EInOutError);
}

class SerialListAppend : public ::testing::Test {
protected:
    QString path() const { return SerialListPath(dir.path() + "/", "6102"); }
    QTemporaryDir dir;
};

// The entry is appended in Windows-1251 with CR LF and leaves every earlier byte in place. A
// second entry with the same key is refused whatever follows its tab, and the file stays byte for
// byte the same.
TEST_F(SerialListAppend, EntryGoesAtTheEndAndEarlierBytesStay) {
    WriteWindows1251File(path(), {HeaderOf10C, ";", ";", ";", "00 000 005\t01.01.2024"});
    const QByteArray before = bytesOf(path());
    EXPECT_TRUE(RecordSerialEntry(path(), "01 234 567\t25.12.2024", "10C"));
    EXPECT_EQ(bytesOf(path()), before + "01 234 567\t25.12.2024\r\n");
    // The same key again adds nothing, whatever its date.
    EXPECT_FALSE(RecordSerialEntry(path(), "01 234 567\t26.12.2024", "10C"));
    EXPECT_EQ(bytesOf(path()), before + "01 234 567\t25.12.2024\r\n");
}

// A last line without its CR LF gets one before the new entry, so the old and new entries stay on
// separate lines.
TEST_F(SerialListAppend, LastLineWithoutItsEndKeepsItsOwnLine) {
    writeBytes(path(), EncodeCp1251(HeaderOf10C) + "\r\n00 000 005\t01.01.2024");
    EXPECT_TRUE(RecordSerialEntry(path(), "01 234 567\tx", "10C"));
    EXPECT_EQ(ReadCp1251Lines(path()), (QStringList{HeaderOf10C, "00 000 005\t01.01.2024", "01 234 567\tx"}));
}

TEST_F(SerialListAppend, KeyInTheFirstLineCountsForTheAppend) {
    // The append compares every line, the first included (the lookup skips it).
    WriteWindows1251File(path(), {"01 234 567 odd header"});
    EXPECT_FALSE(SerialListFileHolds(path(), 1234567));
    EXPECT_FALSE(RecordSerialEntry(path(), "01 234 567\tx", "10C"));
}

// A missing list is created with the four head lines, here for an empty short model name, followed
// by the entry. No other file, such as a lock, is left in the folder.
TEST_F(SerialListAppend, MissingListIsCreatedWithItsHeadInWindows1251) {
    EXPECT_FALSE(SerialListFileHolds(path(), 5));
    EXPECT_TRUE(RecordSerialEntry(path(), "00 000 005\tx", ""));
    EXPECT_EQ(bytesOf(path()), EncodeCp1251(QStringLiteral(";Список серийных номеров изделия KV10C-X\r\n"
                                                           ";серийный номер, дата изменения\r\n;\r\n;\r\n"
                                                           "00 000 005\tx\r\n")));
    // A list this program makes is one the identification accepts.
    EXPECT_TRUE(SerialWritePermitted(path(), "01 234 567"));
    EXPECT_TRUE(SerialListFileHolds(path(), 5));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SN_6102.TXT"});
}

// A list whose folder does not exist is simply not held, but appending to it or locking it raises
// EInOutError.
TEST_F(SerialListAppend, ListInAMissingFolderRaises) {
    const QString missing = dir.path() + "/gone/SN_6102.TXT";
    EXPECT_FALSE(SerialListFileHolds(missing, 5));
    EXPECT_THROW(RecordSerialEntry(missing, "00 000 005\tx", "10C"), EInOutError);
    SerialListLock lock(missing);
    EXPECT_THROW(lock.Acquire(), EInOutError);
}

// Acquire raises EInOutError while another QLockFile holds path.lock, and it succeeds once that
// lock is released.
TEST_F(SerialListAppend, LockHeldElsewhereIsWaitedForThenRefused) {
    QLockFile other(path() + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    SerialListLock lock(path());
    EXPECT_THROW(lock.Acquire(), EInOutError);
    other.unlock();
    EXPECT_NO_THROW(lock.Acquire());
}

// One station of a production line: gives out the numbers 1..count that the list does not hold
// yet, each looked up and recorded under the lock, as the serial-number write does.
constexpr int StationNumbers = 60;
// Stations reach a shared list through links of their own (to the list, to its folder), and one
// may make the list through a link before the list exists: all of them lock the one file beside it.
TEST_F(SerialListAppend, ListReachedThroughLinksIsLockedBesideTheListItself) {
    // Sets up a real list path in shared, a file link to it from station, and a link to the shared
    // folder itself; the file link points nowhere until the list exists.
    ASSERT_TRUE(QDir(dir.path()).mkpath("shared") && QDir(dir.path()).mkpath("station"));
    const QString real = SerialListPath(dir.path() + "/shared/", "6102");
    const QString fileLink = SerialListPath(dir.path() + "/station/", "6102");
    const QString folderLink = dir.path() + "/shared-link";
    ASSERT_TRUE(QFile::link(real, fileLink));
    ASSERT_TRUE(QFile::link(dir.path() + "/shared", folderLink));

    // Through either link, the lock held is the one beside the real list, and no lock file appears
    // beside a link in another folder.
    for (const QString& path : {fileLink, SerialListPath(folderLink + "/", "6102")}) {
        SerialListLock lock(path);
        lock.Acquire();
        QLockFile other(real + ".lock");
        EXPECT_FALSE(other.tryLock(0)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + ".lock") && QFileInfo(path).dir() != QFileInfo(real).dir())
            << path.toStdString();
    }
    EXPECT_EQ(ResolvedListPath(fileLink), ResolvedListPath(real));

    // Made through the link while it still pointed nowhere: the list is where it points.
    ASSERT_TRUE(RecordSerialEntry(fileLink, SerialEntryLine("17", QDate(2024, 12, 25)), "10C"));
    EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
    EXPECT_EQ(ReadCp1251Lines(real).size(), 5);
}

const char* const StationEnv = "KONF_TEST_LIST_STATION";

// Each number is checked and recorded while this iteration's lock is held, so the other station
// cannot record it between the check and the append.
void runStation(const QString& listPath) {
    for (int n = 1; n <= StationNumbers; ++n) {
        SerialListLock lock(listPath);
        lock.Acquire();
        if (!SerialListFileHolds(listPath, n))
            RecordSerialEntry(listPath, SerialEntryLine(QString::number(n), QDate(2024, 12, 25)), "10C");
    }
}

// The test runs itself twice more as the two stations.
TEST_F(SerialListAppend, TwoStationsOnOneListLoseNoLineAndGiveOutNoNumberTwice) {
    // In a child run the environment variable carries the list path, and the test acts only as a
    // station.
    if (qEnvironmentVariableIsSet(StationEnv))
        return runStation(qEnvironmentVariable(StationEnv));
    // The executable is found through /proc/self/exe, which ties the test to Linux; it is started
    // twice and filtered to this one test.
    const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    QProcess stations[2];
    for (QProcess& station : stations) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(StationEnv, path());
        station.setProcessEnvironment(env);
        station.start(
            self, {"--gtest_filter=SerialListAppend.TwoStationsOnOneListLoseNoLineAndGiveOutNoNumberTwice"});
    }
    for (QProcess& station : stations) {
        ASSERT_TRUE(station.waitForFinished(60000));
        EXPECT_EQ(station.exitCode(), 0) << station.readAll().toStdString();
    }
    const QStringList lines = ReadCp1251Lines(path());
    // Four head lines plus one line per number, each present exactly once, whichever station
    // recorded it.
    ASSERT_EQ(lines.size(), 4 + StationNumbers);
    EXPECT_EQ(lines.mid(0, 4), NewSerialListHead("10C"));
    for (int n = 1; n <= StationNumbers; ++n) {
        const int copies =
            static_cast<int>(std::count_if(lines.begin() + 4, lines.end(), [&](const QString& line) {
                return line == SerialEntryLine(QString::number(n), QDate(2024, 12, 25));
            }));
        EXPECT_EQ(copies, 1) << n;
    }
}

// Stations taking the next number: each reservation sees every one made before it, whichever
// process made it, so the numbers follow on without a gap or a repeat.
const char* const NextEnv = "KONF_TEST_LIST_NEXT";
constexpr int NextPerStation = 40;

// The list ends at 41, so two stations of 40 reservations each must fill 42 to 121 in order after
// the five existing lines, with no gap and no repeat.
TEST_F(SerialListAppend, TwoStationsTakingTheNextNumberNeverTakeOneTwice) {
    if (qEnvironmentVariableIsSet(NextEnv)) {
        for (int i = 0; i < NextPerStation; ++i)
            ReserveNextSerial(qEnvironmentVariable(NextEnv), QDate(2024, 12, 25));
        return;
    }
    WriteWindows1251File(path(), {HeaderOf10C, ";", ";", ";", "00 000 041\t01.01.2024"});
    const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    QProcess stations[2];
    for (QProcess& station : stations) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(NextEnv, path());
        station.setProcessEnvironment(env);
        station.start(self,
                      {"--gtest_filter=SerialListAppend.TwoStationsTakingTheNextNumberNeverTakeOneTwice"});
    }
    for (QProcess& station : stations) {
        ASSERT_TRUE(station.waitForFinished(60000));
        EXPECT_EQ(station.exitCode(), 0) << station.readAll().toStdString();
    }
    const QStringList lines = ReadCp1251Lines(path());
    ASSERT_EQ(lines.size(), 5 + 2 * NextPerStation);
    for (int i = 0; i < 2 * NextPerStation; ++i)
        EXPECT_EQ(lines[5 + i], SerialEntryLine(QString::number(42 + i), QDate(2024, 12, 25))) << i;
}

// ReserveNextSerial raises EInOutError and creates nothing when the list is missing. It also
// raises when the header is wrong, or when the last number is 16 777 215, the largest 24-bit
// serial, and the list is left unchanged.
TEST_F(SerialListAppend, NextNumberNeedsAList) {
    EXPECT_THROW(ReserveNextSerial(path(), QDate(2024, 12, 25)), EInOutError);
    EXPECT_FALSE(QFileInfo::exists(path()));
    WriteWindows1251File(path(), {";not a list", "00 000 041\t01.01.2024"});
    EXPECT_THROW(ReserveNextSerial(path(), QDate(2024, 12, 25)), EInOutError);
    WriteWindows1251File(path(), {HeaderOf10C, "16 777 215\t01.01.2024"});
    EXPECT_THROW(ReserveNextSerial(path(), QDate(2024, 12, 25)), EInOutError);
    EXPECT_EQ(ReadCp1251Lines(path()).size(), 2);
}

} // namespace
