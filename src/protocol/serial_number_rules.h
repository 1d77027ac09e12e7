#pragma once
// The serial-number write without any widget: what the request carries, how a number is looked
// up in its list, and the lines this program puts into a list.
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The device keeps its serial number in 24 bits.
constexpr int MaxSerialNumber = 16777215;

// The serial-number field as a number to write, or nothing when it is not a decimal number of
// 0..16777215: a larger one does not fit the request's three bytes.
std::optional<int> SerialNumberToWrite(const QString& text);

// The write key 62 58 19 34, then the number in three bytes, most significant first.
QString SerialWriteData(int serialNumber);

// A list line holds the number when its first 10 characters carry at least eight decimal digits
// and the first eight of them, read as one number, are the number; what stands between the
// digits does not matter. Shorter lines hold nothing.
bool SerialListLineHolds(const QString& line, int serialNumber);
// The number a list line holds by the same reading; nothing for a line that holds none.
std::optional<int> SerialListLineNumber(const QString& line);
// The lines of a list after its first (the header) hold the number.
bool SerialListHolds(const QStringList& lines, int serialNumber);

// The number after the highest one the lines after the first (the header) hold; 1 for a list
// that holds none. Nothing when the highest is already the largest number a device keeps.
std::optional<int> NextSerialNumber(const QStringList& lines);

// The field's digits with zeros in front to eight, a blank after the 2nd and the 5th, a TAB and
// the date in the system's short form.
QString SerialEntryLine(const QString& serialText, QDate date);
// Some line, the header included, starts with the same 10 characters as the entry line.
bool SerialListHasEntryKey(const QStringList& lines, const QString& entryLine);

// The four head lines of a list this program creates; an empty short model name gives the
// default first line.
QStringList NewSerialListHead(const QString& modelShortName);

// The serial-number field's key filter: the key unchanged, or QChar(0) when it is dropped.
// Digits only, no leading zero; Backspace always passes.
QChar FilterSerialKey(const QString& text, QChar key);
// False (warning colour) for more than eight characters or a number above 16777215.
bool SerialTextAcceptable(const QString& text);
