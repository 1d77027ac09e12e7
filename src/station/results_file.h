#pragma once
// The results file: JSON Lines, one device a line (results_record.h), appended to by every slot
// of a station at once, in threads or in processes, and read by whoever counts the shift.
//
// A line is written whole or not at all, and a torn line left by a killed writer is never
// extended into the next record (platform/line_append.h); the reader reports such a line.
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
