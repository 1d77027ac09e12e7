#pragma once
// What the bus scan makes of the bytes on the line: where a whole answer ends, and whether it
// answers the request just sent. Only the checksum tells an exception from an identification
// whose version byte has bit 7 set, or one answer from the start of the next.
#include <QByteArray>

namespace ScanAnswer {
inline constexpr int ExceptionBytes = 5;
// Address, function, byte count, one register, checksum.
inline constexpr int RegisterBytes = 7;
// Some firmware leaves the function code out of its identification answer.
inline constexpr int IdentWithoutFunctionBytes = 9;
inline constexpr int IdentBytes = 10;
} // namespace ScanAnswer

// The length of the whole answer at the front of the bytes: one of the lengths above whose
// checksum holds there and whose function byte allows it; 0 while none does. Bytes that may still
// grow into a longer answer (nine that might be ten) are taken only once the line is quiet, and
// then all of them when they make one answer.
int ScanAnswerLength(const QByteArray& bytes, bool lineQuiet);

// Whether a whole answer is the answer of the address to the register read, or to the
// identification request (an exception counts: a device is there).
bool AnswersScanRead(const QByteArray& answer, int address);
bool AnswersScanIdent(const QByteArray& answer, int address);
