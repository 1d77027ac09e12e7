/*
 * Finds where a whole scan answer ends in the bytes gathered from the line, and whether it answers
 * the request just sent. ScanAnswerLength comes first: on a quiet line it takes all the bytes when
 * their count is one of the four answer lengths and their checksum holds. Otherwise it tries each
 * length from the front, using the second byte and the checksum. The two AnswersScan functions
 * then match the address byte with the function byte or the length.
 */
#include "protocol/bus_scan_answer.h"

#include "link/frame.h"

#include <cstdint>

namespace {

constexpr uint8_t ReadFunction = 0x04;
constexpr uint8_t IdentFunction = 0x2B;
constexpr uint8_t ExceptionBit = 0x80;

uint8_t byteAt(const QByteArray& bytes, int index) {
    return static_cast<uint8_t>(bytes.at(index));
}

bool wholeAt(const QByteArray& bytes, int length) {
    return bytes.size() >= length && AnswerChecksumOk(bytes.left(length));
}

} // namespace

int ScanAnswerLength(const QByteArray& bytes, bool lineQuiet) {
    using namespace ScanAnswer;
    if (bytes.size() < ExceptionBytes)
        return 0;
    const int size = static_cast<int>(bytes.size());
    // A quiet line means the bytes can grow no further, so all of them are taken when they make
    // one answer. For example, nine bytes with a right checksum give 9 even when the second byte
    // is 0x2B.
    if (lineQuiet &&
        (size == ExceptionBytes || size == RegisterBytes || size == IdentWithoutFunctionBytes ||
         size == IdentBytes) &&
        AnswerChecksumOk(bytes))
        return size;
    const uint8_t second = byteAt(bytes, 1);
    if ((second & ExceptionBit) && wholeAt(bytes, ExceptionBytes))
        return ExceptionBytes;
    // The byte-count field must be 2 (seven minus five): one register.
    if (second == ReadFunction && byteAt(bytes, 2) == RegisterBytes - 5 && wholeAt(bytes, RegisterBytes))
        return RegisterBytes;
    if (second == IdentFunction && wholeAt(bytes, IdentBytes))
        return IdentBytes;
    // While bytes still arrive, nine bytes led by 0x2B may be the first nine of a ten-byte
    // identification, so they are not taken yet.
    if ((second != IdentFunction || lineQuiet) && wholeAt(bytes, IdentWithoutFunctionBytes))
        return IdentWithoutFunctionBytes;
    return 0;
}

bool AnswersScanRead(const QByteArray& answer, int address) {
    using namespace ScanAnswer;
    if (answer.size() < ExceptionBytes || byteAt(answer, 0) != address)
        return false;
    return (answer.size() == RegisterBytes && byteAt(answer, 1) == ReadFunction) ||
           (answer.size() == ExceptionBytes && byteAt(answer, 1) == (ReadFunction | ExceptionBit));
}

bool AnswersScanIdent(const QByteArray& answer, int address) {
    using namespace ScanAnswer;
    if (answer.size() < ExceptionBytes || byteAt(answer, 0) != address)
        return false;
    // The nine-byte form has no function byte, so only its address and length are checked.
    return answer.size() == IdentWithoutFunctionBytes ||
           (answer.size() == IdentBytes && byteAt(answer, 1) == IdentFunction) ||
           (answer.size() == ExceptionBytes && byteAt(answer, 1) == (IdentFunction | ExceptionBit));
}
