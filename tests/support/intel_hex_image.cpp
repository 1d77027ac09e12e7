/*
 * Builds Intel HEX text. A data record is its length, a 16-bit address, type 00, the payload and a
 * checksum byte, hex-encoded in upper case after a colon.
 */
#include "intel_hex_image.h"

QByteArray IntelHexDataRecord(int address, int size, int first) {
    QByteArray bytes;
    bytes.append(static_cast<char>(size));
    // High byte, then low byte; an address above 0xFFFF loses its upper bits.
    bytes.append(static_cast<char>(address >> 8 & 0xFF));
    bytes.append(static_cast<char>(address & 0xFF));
    bytes.append('\0');
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((first + i) & 0xFF));
    // The checksum is the two's complement of the byte sum. Example: one byte 00 at address 0
    // gives bytes 01 00 00 00 00, sum 1, checksum FF, so the record is ":0100000000FF".
    uint8_t sum = 0;
    for (char b : bytes)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
    bytes.append(static_cast<char>(-sum & 0xFF));
    return ':' + bytes.toHex().toUpper();
}

QList<QByteArray> IntelHexImage(int records, int size, bool withEnd) {
    QList<QByteArray> lines;
    for (int i = 0; i < records; ++i)
        lines.append(IntelHexDataRecord(i * size & 0xFFFF, size, i));
    if (withEnd)
        lines.append(IntelHexEndRecord);
    return lines;
}

QByteArray JoinLines(const QList<QByteArray>& lines, const QByteArray& lineEnd) {
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + lineEnd;
    return text;
}
