/*
 * Tests for the results log. ResultRecordJson turns a ResultRecord into a JSON object with one key
 * per field and nulls for unknown values; ResultRecordLine makes that object a single
 * newline-ended line. AppendResultLine adds one such line to a file. ReadResultsFile returns the
 * parsed records plus the 1-based numbers of torn lines, meaning lines that are not a whole
 * newline-ended JSON object. Several processes and threads append at once, and appends follow a
 * cut-off last line; every appended line must still read back whole.
 */
#include "station/results_file.h"

#include "station/results_record.h"
#include "temp_dir.h"

#include <QJsonArray>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

ResultRecord FullRecord() {
    // Every field is set. The stage and overall messages hold a line break, so the single-line
    // encoding is exercised, and the exit is VerifyMismatch.
    ResultRecord record;
    // The offset is +3 hours (3*3600 seconds) and must survive into the ISO text as +03:00,
    // together with the milliseconds.
    record.time = QDateTime(QDate(2026, 12, 13), QTime(7, 32, 5, 123), QTimeZone(3 * 3600));
    record.station = "line3-pc";
    record.slot = "A";
    record.port = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0";
    record.address = "11";
    record.type = "6102";
    record.model = "Korvanta10C";
    record.versionBefore = 22;
    record.versionAfter = 23;
    record.serialNumber = 1234567;
    record.firmwareFile = "/srv/fw/k10c-2.3.hex";
    record.firmwareSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    record.stages = {
        {"flash", 41234, StationExit::Ok, ""},
        {"verify", 812, StationExit::VerifyMismatch, "скорость: записано 115200,\nпрочитано 9600"}};
    record.exit = StationExit::VerifyMismatch;
    record.message = "скорость: записано 115200,\nпрочитано 9600";
    return record;
}

// A record whose fields tell who appended it; its message is long enough that two lines written
// in pieces would interleave.
QByteArray TaggedLine(int writer, int index) {
    // slot and serial_number tag the writer and index. The message is 2000 copies of a two-byte
    // UTF-8 letter, so each line is over 4000 bytes.
    ResultRecord record = FullRecord();
    record.slot = QString::number(writer);
    record.serialNumber = index;
    record.message = QString(2000, QChar(u'ж'));
    return ResultRecordLine(record);
}

std::set<std::pair<QString, int>> Tags(const std::vector<QJsonObject>& records) {
    // Collects distinct (slot, serial_number) pairs. A set as large as the number of lines written
    // shows every tagged line arrived, each once.
    std::set<std::pair<QString, int>> tags;
    for (const QJsonObject& record : records)
        tags.insert({record["slot"].toString(), record["serial_number"].toInt()});
    return tags;
}

// JSON keys are snake_case. VerifyMismatch gives exit_code 10 and result verify-mismatch. Stages
// become objects of name, duration_ms, result and message. There are exactly 16 keys, so any added
// field shows up here.
TEST(ResultRecordJson, EveryFieldUnderItsKey) {
    const QJsonObject json = ResultRecordJson(FullRecord());
    EXPECT_EQ(json["time"].toString(), "2026-12-13T07:32:05.123+03:00");
    EXPECT_EQ(json["station"].toString(), "line3-pc");
    EXPECT_EQ(json["slot"].toString(), "A");
    EXPECT_EQ(json["port"].toString(), "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0");
    EXPECT_EQ(json["address"].toString(), "11");
    EXPECT_EQ(json["type"].toString(), "6102");
    EXPECT_EQ(json["model"].toString(), "Korvanta10C");
    EXPECT_EQ(json["version_before"].toInt(), 22);
    EXPECT_EQ(json["version_after"].toInt(), 23);
    EXPECT_EQ(json["serial_number"].toInt(), 1234567);
    EXPECT_EQ(json["firmware_file"].toString(), "/srv/fw/k10c-2.3.hex");
    EXPECT_EQ(json["firmware_sha256"].toString(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(json["exit_code"].toInt(), 10);
    EXPECT_EQ(json["result"].toString(), "verify-mismatch");
    EXPECT_EQ(json["message"].toString(), "скорость: записано 115200,\nпрочитано 9600");
    const QJsonArray stages = json["stages"].toArray();
    ASSERT_EQ(stages.size(), 2);
    EXPECT_EQ(stages[0].toObject(),
              (QJsonObject{{"name", "flash"}, {"duration_ms", 41234}, {"result", "ok"}, {"message", ""}}));
    EXPECT_EQ(stages[1].toObject()["result"].toString(), "verify-mismatch");
    EXPECT_EQ(json.size(), 16);
}

TEST(ResultRecordJson, WhatIsNotKnownIsNull) {
    // A default record with only time and exit set. The eight optional fields come out as JSON
    // null, not as empty text or zero. A UTC time gets +00:00 and .000, and exit Port has code 3.
    ResultRecord record;
    record.time = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    record.exit = StationExit::Port;
    const QJsonObject json = ResultRecordJson(record);
    for (const char* key : {"address", "type", "model", "version_before", "version_after", "serial_number",
                            "firmware_file", "firmware_sha256"})
        EXPECT_TRUE(json[key].isNull()) << key;
    EXPECT_EQ(json["time"].toString(), "2026-01-02T03:04:05.000+00:00");
    EXPECT_EQ(json["exit_code"].toInt(), 3);
    EXPECT_EQ(json["result"].toString(), "port");
}

TEST(IsoTimeWithOffset, LocalTimeCarriesItsOffset) {
    // The real local time is used, so the pattern checks only the shape. Parsing the text back
    // must give the same instant, which needs the milliseconds kept.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = IsoTimeWithOffset(now);
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)").match(text).hasMatch())
        << text.toStdString();
    EXPECT_EQ(QDateTime::fromString(text, Qt::ISODateWithMs), now);
}

TEST(ResultRecordLine, OneLineEndedOnce) {
    // Line breaks inside messages must be escaped, leaving just the final newline.
    const QByteArray line = ResultRecordLine(FullRecord());
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
}

class ResultsFileTest : public TempDirTest {};

TEST_F(ResultsFileTest, FileSha256) {
    // The hex SHA-256 of the three bytes abc. A missing file gives no value instead of a hash.
    writeRaw("fw.hex", "abc");
    EXPECT_EQ(FileSha256(path("fw.hex")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(FileSha256(path("missing.hex")));
}

TEST_F(ResultsFileTest, RecordsReadBackInOrder) {
    // The first append creates the file. Records read back in file order, and the first equals
    // FullRecord's JSON object field for field.
    ASSERT_EQ(AppendResultLine(path("results.jsonl"), ResultRecordLine(FullRecord())), "");
    ASSERT_EQ(AppendResultLine(path("results.jsonl"), TaggedLine(1, 2)), "");
    const ResultsFileReading reading = ReadResultsFile(path("results.jsonl"));
    EXPECT_EQ(reading.error, "");
    EXPECT_TRUE(reading.tornLines.empty());
    ASSERT_EQ(reading.records.size(), 2u);
    EXPECT_EQ(reading.records[0], ResultRecordJson(FullRecord()));
    EXPECT_EQ(reading.records[1]["slot"].toString(), "1");
}

TEST_F(ResultsFileTest, SeveralProcessesAppendingAtOnceLeaveEveryLineWhole) {
    // Four forked processes each append 150 lines of over 4000 bytes to one file, and a child
    // exits with 1 on its first refused append. The file must then hold no torn line and 600
    // records with 600 distinct tags.
    constexpr int Writers = 4;
    constexpr int RecordsEach = 150;
    const QString results = path("results.jsonl");
    std::vector<pid_t> children;
    for (int writer = 0; writer < Writers; ++writer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < RecordsEach; ++i)
                if (!AppendResultLine(results, TaggedLine(writer, i)).isEmpty())
                    _exit(1);
            // _exit skips atexit handlers and the test framework's shutdown in the child, so only
            // the parent reports results.
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const ResultsFileReading reading = ReadResultsFile(results);
    EXPECT_TRUE(reading.tornLines.empty())
        << reading.tornLines.size() << " torn, first " << reading.tornLines[0];
    EXPECT_EQ(reading.records.size(), size_t(Writers * RecordsEach));
    EXPECT_EQ(Tags(reading.records).size(), size_t(Writers * RecordsEach));
}

TEST_F(ResultsFileTest, SeveralThreadsAppendingAtOnceLeaveEveryLineWhole) {
    // Four threads in one process append 100 lines each behind a 50-byte torn start.
    constexpr int Writers = 4;
    constexpr int RecordsEach = 100;
    const QString results = path("results.jsonl");
    // A torn line in front: every thread's first append looks at the file's end at once.
    writeRaw("results.jsonl", ResultRecordLine(FullRecord()).left(50));
    std::vector<std::thread> threads;
    for (int writer = 0; writer < Writers; ++writer)
        threads.emplace_back([&, writer] {
            for (int i = 0; i < RecordsEach; ++i)
                EXPECT_EQ(AppendResultLine(results, TaggedLine(writer, i)), "");
        });
    for (std::thread& thread : threads)
        thread.join();
    const ResultsFileReading reading = ReadResultsFile(results);
    // An empty line would count as torn, so a torn set of just {1} shows exactly one line break
    // went in after the torn start, although every thread saw that end at once. All 400 tags then
    // read back.
    EXPECT_EQ(reading.tornLines, std::vector<int>{1});
    EXPECT_EQ(Tags(reading.records).size(), size_t(Writers * RecordsEach));
}

TEST_F(ResultsFileTest, TornLastLineIsNeverExtended) {
    const QByteArray whole = ResultRecordLine(FullRecord());
    const struct {
        const char* what;
        QByteArray before;
        size_t records;
        std::vector<int> torn;
    } cases[] = {
        {"cut in the middle", whole + whole.left(whole.size() / 2), 2, {2}},
        // Only its "\n" missing: the record is all there, and the next append's line break ends it.
        {"cut just before its end", whole + whole.left(whole.size() - 1), 3, {}},
        {"cut after one byte", whole.left(1), 1, {1}},
        {"empty file", "", 1, {}},
    };
    for (const auto& c : cases) {
        // Each case rewrites the file from scratch. The appended line must be the file's last
        // bytes, unchanged, and the last record must carry slot 7.
        writeRaw("results.jsonl", c.before);
        ASSERT_EQ(AppendResultLine(path("results.jsonl"), TaggedLine(7, 7)), "");
        const ResultsFileReading reading = ReadResultsFile(path("results.jsonl"));
        EXPECT_EQ(reading.records.size(), c.records) << c.what;
        EXPECT_EQ(reading.tornLines, c.torn) << c.what;
        ASSERT_FALSE(reading.records.empty()) << c.what;
        EXPECT_EQ(reading.records.back()["slot"].toString(), "7") << c.what;
        EXPECT_TRUE(readRaw("results.jsonl").endsWith(TaggedLine(7, 7))) << c.what;
    }
}

TEST_F(ResultsFileTest, ReaderCountsWholeLinesOnly) {
    writeRaw("results.jsonl", "{\"a\":1}\n[1,2]\n\n{\"b\":\n{\"c\":3}");
    const ResultsFileReading reading = ReadResultsFile(path("results.jsonl"));
    ASSERT_EQ(reading.records.size(), 1u);
    EXPECT_EQ(reading.records[0]["a"].toInt(), 1);
    EXPECT_EQ(reading.tornLines, (std::vector<int>{2, 3, 4, 5}));
    // A missing file reads as empty with no error.
    const ResultsFileReading none = ReadResultsFile(path("none.jsonl"));
    EXPECT_TRUE(none.records.empty() && none.tornLines.empty() && none.error.isEmpty());
}

TEST_F(ResultsFileTest, RefusedAppendSaysWhichAndWhyAndWritesNothing) {
    const QString missingFolder = path("no/such/folder/results.jsonl");
    const QString error = AppendResultLine(missingFolder, TaggedLine(1, 1));
    // The error starts with a fixed prefix naming the file, followed by the reason.
    EXPECT_TRUE(error.startsWith("Файл результатов «" + missingFolder + "» не записан: "))
        << error.toStdString();

    const QString results = path("results.jsonl");
    // Data that is not exactly one newline-ended line is refused: no newline, two lines, or
    // nothing at all. The file is not created.
    for (const QByteArray& notOneLine :
         {QByteArray("{\"a\":1}"), QByteArray("{\"a\":1}\n{\"b\":2}\n"), QByteArray()})
        EXPECT_EQ(AppendResultLine(results, notOneLine),
                  "Файл результатов «" + results + "» не записан: запись не одна строка");
    EXPECT_FALSE(QFile::exists(results));
}

} // namespace
