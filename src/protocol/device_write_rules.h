#pragma once
// What the answer panel's writes of address and speed, registers, clock and date send, and the
// rules of the new-address field, without any widget.
#include <QChar>
#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>
#include <optional>

// The highest bus address a decimal address field may hold.
constexpr int MaxBusAddress = 255;

// The address field read as a bus address: hex digits in HEX mode, a decimal number otherwise,
// written as at least two upper-case hex digits (decimal 26 and hex 1A give "1A", hex A gives
// "0A"). Raises EConvertError for a text that is not a number of its base.
QString DeviceAddressText(const QString& text, bool hex);

// A value of 0..99 as the byte whose two hex digits are its two decimal digits (23 gives "23").
QString BcdByte(int value);

// The speed code of an item of the speed list: "01" for item 0 up to "08" for item 7.
QString SpeedCodeText(int itemIndex);

// Eight boxes, D7 first, as one byte.
uint8_t RegisterByte(const std::array<bool, 8>& bitsD7toD0);
// "0002", status byte, control byte.
QString RegisterWriteData(uint8_t status, uint8_t control);

// The time field ("HH:MM", unfilled positions as blanks) as a time to write, or nothing when it
// is refused: both parts need two digits, hours 00..23, minutes 00..59.
std::optional<QTime> TimeToWrite(const QString& fieldText);
// Hours and minutes in BCD, then 00.
QString ClockWriteData(QTime time);
// Weekday (Monday 01 .. Sunday 07), then day, month and the year within its century in BCD.
QString DateWriteData(QDate date);

// The new-address field's key filter: the key unchanged, or QChar(0) when it is dropped. At most
// three digits, no leading zero; Backspace always passes.
QChar FilterNewAddressKey(const QString& text, QChar key);
// False (warning colour) for more than three characters or a number above 255.
bool NewAddressAcceptable(const QString& text);
