/*
 * Checks and encodes the serial number for the write request, reads the number a list line holds,
 * finds the next free number and builds the lines this program adds to a list. One reading of a
 * line's first ten characters serves both the lookup and the choice of the next number. Both skip
 * the first line, the header; the key comparison for a new entry does not.
 */
#include "protocol/serial_number_rules.h"

#include "link/frame.h"

#include <QLocale>
#include <algorithm>

namespace {

constexpr char16_t Backspace = 8;
constexpr int KeyLength = 10;
constexpr int KeyDigits = 8;
constexpr int SerialFieldLength = 8;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool allDigits(const QString& text) {
    for (QChar c : text)
        if (!isDigit(c))
            return false;
    return !text.isEmpty();
}

} // namespace

std::optional<int> SerialNumberToWrite(const QString& text) {
    // More digits than a 24-bit number can have would overflow the conversion.
    if (!allDigits(text) || text.size() > KeyDigits)
        return std::nullopt;
    const int value = text.toInt();
    // Eight digits can reach 99999999, so the 24-bit bound is checked after the conversion:
    // "16777216" is refused, "16777215" passes.
    if (value > MaxSerialNumber)
        return std::nullopt;
    return value;
}

QString SerialWriteData(int serialNumber) {
    // Each byte is cut out by shift and mask: 70000 is 0x011170 and gives "01", "11", "70".
    return QStringLiteral("62581934") + HexByte(serialNumber >> 16 & 0xFF) +
           HexByte(serialNumber >> 8 & 0xFF) + HexByte(serialNumber & 0xFF);
}

std::optional<int> SerialListLineNumber(const QString& line) {
    if (line.size() < KeyLength)
        return std::nullopt;
    QString digits;
    // Anything that is not a digit is skipped, so "12 345 678" and "12-345-678" both hold
    // 12345678.
    for (QChar c : line.left(KeyLength)) {
        if (isDigit(c))
            digits += c;
    }
    if (digits.size() < KeyDigits)
        return std::nullopt;
    return digits.left(KeyDigits).toInt();
}

bool SerialListLineHolds(const QString& line, int serialNumber) {
    return SerialListLineNumber(line) == serialNumber;
}

bool SerialListHolds(const QStringList& lines, int serialNumber) {
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (SerialListLineHolds(lines[i], serialNumber))
            return true;
    }
    return false;
}

std::optional<int> NextSerialNumber(const QStringList& lines) {
    int highest = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        highest = std::max(highest, SerialListLineNumber(lines[i]).value_or(0));
    if (highest >= MaxSerialNumber)
        return std::nullopt;
    return highest + 1;
}

QString SerialEntryLine(const QString& serialText, QDate date) {
    // "123" becomes "00000123" and then "00 000 123", which is ten characters: the same length as
    // the key that lookups compare.
    const QString digits = serialText.rightJustified(KeyDigits, u'0');
    return digits.left(2) + u' ' + digits.mid(2, 3) + u' ' + digits.mid(5) + u'\t' +
           QLocale::system().toString(date, QLocale::ShortFormat);
}

bool SerialListHasEntryKey(const QStringList& lines, const QString& entryLine) {
    const QString key = entryLine.left(KeyLength);
    for (const QString& line : lines) {
        if (line.left(KeyLength) == key)
            return true;
    }
    return false;
}

QStringList NewSerialListHead(const QString& modelShortName) {
    const QString first = modelShortName.isEmpty()
                              ? QStringLiteral(";Список серийных номеров изделия KV10C-X")
                              : QStringLiteral(";Список серийных номеров изделия ") + modelShortName;
    return {first, QStringLiteral(";серийный номер, дата изменения"), QStringLiteral(";"),
            QStringLiteral(";")};
}

QChar FilterSerialKey(const QString& text, QChar key) {
    if (key == QChar(Backspace))
        return key;
    if (text.size() > SerialFieldLength)
        return QChar(0);
    // The zero test applies only to an empty field, so a zero typed later, as in "10", passes.
    if (!isDigit(key) || (text.isEmpty() && key == u'0'))
        return QChar(0);
    return key;
}

bool SerialTextAcceptable(const QString& text) {
    if (text.size() > SerialFieldLength)
        return false;
    return SerialNumberToWrite(text).has_value();
}
