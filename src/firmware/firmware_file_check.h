#pragma once
// What a firmware file must be before it may be uploaded: lines split at LF (a CR before it is
// part of the line end), every line counted, the first one a record, and every line that is not
// blank small enough for one frame; a line that starts with ":" must also be a well-formed Intel
// HEX record, because the device would refuse it halfway through the upload.
#include <QByteArray>
#include <QList>
#include <QString>

// The characters of one line as read, without its line end.
QList<QByteArray> SplitFirmwareLines(const QByteArray& content);

// ":" + byte count + address + type + data + checksum, hex digits only, with the byte count
// matching the length and all bytes adding up to 0.
bool IsIntelHexRecord(const QByteArray& line);

// A line without its surrounding blanks is empty: it is counted but never sent.
bool IsBlankFirmwareLine(const QByteArray& line);

struct FirmwareLineVerdict {
    // TooLong: a record longer than a record may be; TextTooLong: any other line longer than a
    // line without the record's line end may be.
    enum class Kind { Good, TooLong, TextTooLong, BadRecord };
    Kind kind = Kind::Good;
    bool good() const { return kind == Kind::Good; }
};

// One line that is not blank, as it will be sent.
FirmwareLineVerdict CheckFirmwareLine(const QByteArray& line);

struct FirmwareFileCheck {
    enum class Kind { Accepted, NotIntelHex, TooLong, TextTooLong, BadRecord };
    Kind kind = Kind::Accepted;
    int lineCount = 0;              // every line, blank ones included
    int badLine = 0;                // 1-based number of the first bad line
    FirmwareLineVerdict badVerdict; // what is wrong with that line, unless the file is NotIntelHex
    bool accepted() const { return kind == Kind::Accepted; }
};

FirmwareFileCheck CheckFirmwareFile(const QByteArray& content);

// The message that refuses a bad line, naming its number and, for a long line, the limit it broke.
QString BadFirmwareLineMessage(FirmwareLineVerdict::Kind kind, int lineNumber);
// The same for the first bad line a file check found.
QString BadFirmwareLineMessage(const FirmwareFileCheck& check);
