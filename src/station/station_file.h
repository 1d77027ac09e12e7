#pragma once
// The station's own small text files (profiles, jobs, slot maps): UTF-8, one entry a line, blank
// lines and lines starting with "#" ignored. What they share: reading and writing them whole, the
// lines that count, and an error that names its line, so a technician finds the typo at once.
#include <QString>
#include <optional>
#include <vector>

// Larger than any profile, job or slot map can sensibly be; a bigger file is the wrong file.
constexpr qint64 MaxStationFileBytes = 1 << 20;

// line: 1-based, 0 for an error of the file as a whole (missing, unreadable, empty).
struct StationFileError {
    int line = 0;
    QString message;
};

// What a parser gives: a value, or the error that stopped it.
template <typename T> struct StationParsed {
    std::optional<T> value;
    StationFileError error;
};

// "Файл «path», строка N: message"; without the line for an error of the whole file.
QString StationFileErrorText(const QString& path, const StationFileError& error);

struct StationLine {
    int number = 0; // 1-based
    QString text;   // trimmed
};
// The lines that hold something: trimmed, blank ones and "#" comments left out. CR LF ends a line
// as LF does.
std::vector<StationLine> SignificantLines(const QString& text);

// A "key = value" line split at its first "=", both sides trimmed; nothing when it has no "=".
struct KeyValue {
    QString key;
    QString value;
};
std::optional<KeyValue> SplitKeyValue(const QString& text);

// The file's text, or an error of line 0 when it is missing, unreadable, too large or not UTF-8.
// A UTF-8 byte order mark in front is dropped.
StationParsed<QString> ReadStationFile(const QString& path);
// Reads the file and parses its text with parse (text -> StationParsed<T>); any error's message
// becomes the whole text of StationFileErrorText, naming the file, its line kept in error.line.
template <typename T, typename Parse> StationParsed<T> LoadStationFile(const QString& path, Parse parse) {
    const StationParsed<QString> text = ReadStationFile(path);
    StationParsed<T> parsed = text.value ? parse(*text.value) : StationParsed<T>{std::nullopt, text.error};
    if (!parsed.value)
        parsed.error.message = StationFileErrorText(path, parsed.error);
    return parsed;
}
// Writes the text as UTF-8 through a temporary file renamed into place, so a reader never sees
// half a file. Empty on success, otherwise the Russian message.
QString WriteStationFile(const QString& path, const QString& text);
