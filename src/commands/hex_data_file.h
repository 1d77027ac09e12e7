#pragma once
// Hex data files: a header line, then pieces of request data appended in file order.
#include <QString>
#include <QStringList>
#include <optional>

struct HexDataTexts {
    static const QString Header;
    static const QString WrongFormatMessage;
};

// The data of the file: every line after the header trimmed of blanks and control characters at
// its ends and joined without anything between. Nothing when the first line, trimmed the same way,
// is not exactly the header (an empty file included). Raises EInOutError when the file cannot be
// opened or read.
std::optional<QString> ReadHexDataFile(const QString& path);
// The same over the file's lines.
std::optional<QString> HexDataFromLines(const QStringList& lines);
