/*
 * Builds the data texts sent by the answer panel's writes, and checks the panel's time and
 * new-address fields. Numbers go out as hex text, and clock and date go out in BCD.
 */
#include "protocol/device_write_rules.h"

#include "link/frame.h"

namespace {

constexpr char16_t Backspace = 8;
constexpr int NewAddressDigits = 3;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isTwoDigits(const QString& text) {
    return text.size() == 2 && isDigit(text[0]) && isDigit(text[1]);
}

} // namespace

QString DeviceAddressText(const QString& text, bool hex) {
    return HexByte(hex ? HexStrToInt(text) : StrToInt(text));
}

QString BcdByte(int value) {
    // Pads to two digits only; rightJustified does not cut a value above 99.
    return QString::number(value).rightJustified(2, u'0');
}

QString SpeedCodeText(int itemIndex) {
    return HexByte(itemIndex + 1);
}

uint8_t RegisterByte(const std::array<bool, 8>& bitsD7toD0) {
    uint8_t value = 0;
    // Each bit shifts in from the right, so the first box ends up as the top bit: true, then six
    // false, then true gives 0x81.
    for (bool bit : bitsD7toD0)
        value = static_cast<uint8_t>(value << 1 | (bit ? 1 : 0));
    return value;
}

QString RegisterWriteData(uint8_t status, uint8_t control) {
    return QStringLiteral("0002") + HexByte(status) + HexByte(control);
}

std::optional<QTime> TimeToWrite(const QString& fieldText) {
    // Padding to five keeps both mid calls in range. For example, "7" becomes "7    ", whose hours
    // part "7" is refused as a lone digit.
    const QString text = fieldText.leftJustified(5, u' ');
    const QString hours = text.mid(0, 2).trimmed();
    const QString minutes = text.mid(3, 2).trimmed();
    // Two digits each; a text the mask did not make (letters, a lone digit) is refused the same way.
    if (!isTwoDigits(hours) || !isTwoDigits(minutes))
        return std::nullopt;
    const int h = hours.toInt();
    const int m = minutes.toInt();
    if (h > 23 || m > 59)
        return std::nullopt;
    return QTime(h, m);
}

QString ClockWriteData(QTime time) {
    return BcdByte(time.hour()) + BcdByte(time.minute()) + QStringLiteral("00");
}

QString DateWriteData(QDate date) {
    // dayOfWeek counts Monday as 1 through Sunday as 7; a year ending in 05 is written "05".
    return HexByte(date.dayOfWeek()) + BcdByte(date.day()) + BcdByte(date.month()) +
           BcdByte(date.year() % 100);
}

QChar FilterNewAddressKey(const QString& text, QChar key) {
    if (key == QChar(Backspace))
        return key;
    if (text.size() >= NewAddressDigits)
        return QChar(0);
    // A zero is dropped only as the first digit; "1" followed by "0" passes.
    if (!isDigit(key) || (text.isEmpty() && key == u'0'))
        return QChar(0);
    return key;
}

bool NewAddressAcceptable(const QString& text) {
    // An empty field is not flagged as wrong.
    if (text.isEmpty())
        return true;
    if (text.size() > NewAddressDigits)
        return false;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value <= MaxBusAddress;
}
