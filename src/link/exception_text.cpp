/*
 * Turns an exception answer into a log annotation. The answer's second byte must equal the
 * request's function with bit 7 added. The third byte is then the code that ExceptionMeaning
 * names.
 */
#include "link/exception_text.h"

#include "link/frame.h"

QString ExceptionMeaning(uint8_t code) {
    switch (code) {
    case 0x01:
        return QStringLiteral("недопустимая функция");
    case 0x02:
        return QStringLiteral("недопустимый адрес данных");
    case 0x03:
        return QStringLiteral("недопустимое значение данных");
    case 0x04:
        return QStringLiteral("отказ устройства");
    default:
        return QStringLiteral("код исключения %1").arg(HexByte(code));
    }
}

QString ExceptionAnnotation(const QByteArray& answer, std::optional<uint8_t> requestFunction) {
    constexpr uint8_t ExceptionBit = 0x80;
    // The loader's own function has bit 7 set already: none of its answers is an exception.
    if (answer.size() < 3 || !requestFunction || (*requestFunction & ExceptionBit) ||
        static_cast<uint8_t>(answer[1]) != (*requestFunction | ExceptionBit))
        return {};
    const auto code = static_cast<uint8_t>(answer[2]);
    // For request function 03 and answer bytes 11 83 02, the annotation gives code 02 the meaning
    // "invalid data address".
    return QStringLiteral("   <- исключение %1: %2").arg(HexByte(code), ExceptionMeaning(code));
}
