/*
 * Builds one loader frame from a line of text. BuildFirmwareFrame refuses any line longer than
 * MaxFirmwareLineChars allows for it.
 */
#include "firmware/firmware_frame.h"

#include "link/frame.h"

namespace {

const QByteArray RecordLineEnd("\r\n");

bool isRecord(const QByteArray& text) {
    return text.startsWith(':');
}

} // namespace

int MaxFirmwareLineChars(const QByteArray& line) {
    // 100 − 2 − 2 = 96 for a line starting with ":", which gains CR LF; any other line gets 98.
    return FirmwareFrameBufferBytes - 2 - (isRecord(line) ? static_cast<int>(RecordLineEnd.size()) : 0);
}

std::optional<QString> LoaderAddress(const QString& hex) {
    if (hex.isEmpty() || hex.size() > 2)
        return std::nullopt;
    // "a" becomes "0A"; hex digits are not checked here.
    return hex.rightJustified(2, '0').toUpper();
}

std::optional<FirmwareFrame> BuildFirmwareFrame(const QString& address, const QString& function,
                                                const QByteArray& text) {
    if (text.size() > MaxFirmwareLineChars(text))
        return std::nullopt;
    QByteArray bytes;
    bytes.append(static_cast<char>(HexToInt(address.left(2))));
    bytes.append(static_cast<char>(HexToInt(function.left(2))));
    bytes.append(text);
    if (isRecord(text))
        bytes.append(RecordLineEnd);
    bytes = WithChecksum(bytes);
    // logText is built from text, not bytes, so it has no CR LF; it ends with the frame's last two
    // bytes.
    return FirmwareFrame{bytes,
                         address + function + QString::fromLatin1(text) + ContiguousText(bytes.right(2))};
}
