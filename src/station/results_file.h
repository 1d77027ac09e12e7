#pragma once
// The results file: JSON Lines, one device a line (results_record.h), appended to by every slot
// of a station at once, in threads or in processes, and read by whoever counts the shift.
//
// A line is written whole or not at all. Each append opens the file on its own with O_APPEND,
// takes an exclusive flock() on it (per open file, so it keeps threads of one process apart as
// well as processes, and the kernel drops it when a killed holder dies), and hands the whole line
// to one write(). A write that fails part-way (a full disk) is cut back off the file. What a kill
// in the middle of a write could still leave is a torn last line without its "\n": before writing,
// the appender looks at the file's last byte and, when it is not "\n", starts its record on a new
// line, so a torn line is never extended into the next record and stays a line of its own that
// the reader reports (unless only its "\n" was missing: the line break then ends a whole record).
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

// line: one record ending in "\n" (ResultRecordLine); anything else is refused unwritten. Empty on
// success, otherwise the Russian message naming the file.
QString AppendResultLine(const QString& path, const QByteArray& line);

struct ResultsFileReading {
    std::vector<QJsonObject> records; // every whole line, in the file's order
    std::vector<int> tornLines;       // 1-based: lines that are no JSON object or lack their "\n"
    QString error;                    // the file could not be read; nothing else is filled then
};
// A missing file holds no records and no error: no device has been done yet.
ResultsFileReading ReadResultsFile(const QString& path);
