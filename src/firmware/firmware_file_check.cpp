/*
 * Decides whether file content may be uploaded. CheckFirmwareFile splits it into lines and
 * requires the first line to start with ":". It then judges each non-blank line by frame size and,
 * for records, by IsIntelHexRecord, and stops at the first failure. That failure's 1-based number
 * feeds BadFirmwareLineMessage.
 */
#include "firmware/firmware_file_check.h"

#include "firmware/firmware_frame.h"

#include <cctype>

QList<QByteArray> SplitFirmwareLines(const QByteArray& content) {
    // "a\nb\n" splits into "a", "b" and "", and the empty tail is dropped. One CR at each line's
    // end is removed.
    QList<QByteArray> lines = content.split('\n');
    // A line end closes its line: after the last one no further line begins.
    if (content.endsWith('\n'))
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

bool IsIntelHexRecord(const QByteArray& line) {
    // Mark, count, address, type and checksum take 11 characters; the digits come in pairs.
    if (line.size() < 11 || line.front() != ':' || line.size() % 2 == 0)
        return false;
    // fromHex skips non-hex characters, so they are refused here first.
    for (qsizetype i = 1; i < line.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i])))
            return false;
    const QByteArray bytes = QByteArray::fromHex(line.mid(1));
    // The count, two address bytes, the type and the checksum add 5 to the data. ":00000001FF"
    // gives 00 00 00 01 FF, which is five bytes for count 0; they sum to 0x100, which wraps to 0.
    if (bytes.size() != static_cast<uint8_t>(bytes[0]) + 5)
        return false;
    uint8_t sum = 0;
    for (char b : bytes)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
    return sum == 0;
}

bool IsBlankFirmwareLine(const QByteArray& line) {
    return line.trimmed().isEmpty();
}

FirmwareLineVerdict CheckFirmwareLine(const QByteArray& line) {
    // Length is judged before form, so an overlong malformed record reports TooLong. The limit is
    // 96 for a line starting with ":" and 98 otherwise.
    if (line.size() > MaxFirmwareLineChars(line))
        return {line.startsWith(':') ? FirmwareLineVerdict::Kind::TooLong
                                     : FirmwareLineVerdict::Kind::TextTooLong};
    if (line.startsWith(':') && !IsIntelHexRecord(line))
        return {FirmwareLineVerdict::Kind::BadRecord};
    return {};
}

namespace {

// Good has no file-level failure and maps to Accepted; the caller passes only bad verdicts.
FirmwareFileCheck::Kind fileKind(FirmwareLineVerdict::Kind kind) {
    switch (kind) {
    case FirmwareLineVerdict::Kind::TooLong:
        return FirmwareFileCheck::Kind::TooLong;
    case FirmwareLineVerdict::Kind::TextTooLong:
        return FirmwareFileCheck::Kind::TextTooLong;
    case FirmwareLineVerdict::Kind::BadRecord:
        return FirmwareFileCheck::Kind::BadRecord;
    case FirmwareLineVerdict::Kind::Good:
        break;
    }
    return FirmwareFileCheck::Kind::Accepted;
}

} // namespace

FirmwareFileCheck CheckFirmwareFile(const QByteArray& content) {
    const QList<QByteArray> lines = SplitFirmwareLines(content);
    FirmwareFileCheck check;
    check.lineCount = static_cast<int>(lines.size());
    if (lines.isEmpty() || !lines.front().startsWith(':')) {
        check.kind = FirmwareFileCheck::Kind::NotIntelHex;
        check.badLine = 1;
        return check;
    }
    for (int i = 0; i < lines.size(); ++i) {
        // Blank lines still advance i, so badLine keeps the file's own numbering.
        if (IsBlankFirmwareLine(lines[i]))
            continue;
        const FirmwareLineVerdict verdict = CheckFirmwareLine(lines[i]);
        if (!verdict.good()) {
            check.kind = fileKind(verdict.kind);
            check.badVerdict = verdict;
            check.badLine = i + 1;
            return check;
        }
    }
    return check;
}

QString BadFirmwareLineMessage(FirmwareLineVerdict::Kind kind, int lineNumber) {
    // The limits printed are taken from MaxFirmwareLineChars: 96 for a record and 98 for other
    // lines.
    if (kind == FirmwareLineVerdict::Kind::TooLong)
        return QStringLiteral(
                   "Строка %1 файла прошивки не помещается в кадр: в записи не больше %2 символов.")
            .arg(lineNumber)
            .arg(MaxFirmwareLineChars(":"));
    if (kind == FirmwareLineVerdict::Kind::TextTooLong)
        return QStringLiteral("Строка %1 файла прошивки не помещается в кадр: в строке без \":\" в начале не "
                              "больше %2 символов.")
            .arg(lineNumber)
            .arg(MaxFirmwareLineChars({}));
    // BadRecord, and any other kind, get the message without a limit.
    return QStringLiteral("Строка %1 файла прошивки не является правильной записью Intel HEX.")
        .arg(lineNumber);
}

QString BadFirmwareLineMessage(const FirmwareFileCheck& check) {
    return BadFirmwareLineMessage(check.badVerdict.kind, check.badLine);
}
