/*
 * Classifies answers by their function text and decodes register-read, clock and date answers from
 * hex data text, two digits per byte, with the checksum digits still at the end. Each decoder
 * first checks that the text holds its layout's bytes plus the checksum; if not, it returns with
 * only tooShort set. A register read is parsed into a byte count and bytes first. Which display
 * fields get filled then depends on the start register and count of the request that asked for it.
 */
#include "protocol/answer_layouts.h"

#include "link/frame.h"
#include "link/function_codes.h"
#include "platform/errors.h"

namespace {

constexpr int DigitsPerByte = 2;

bool allDecimal(const QString& digits) {
    for (QChar ch : digits) {
        if (ch < '0' || ch > '9')
            return false;
    }
    // An empty string counts as not decimal, so a missing byte never passes as digits.
    return !digits.isEmpty();
}

// The two digits of data byte n (1 = the first byte after the function code).
QString byteDigits(const QString& dataText, int n) {
    return dataText.mid((n - 1) * DigitsPerByte, DigitsPerByte);
}

bool holdsBytes(const QString& dataText, int dataBytes) {
    // The checksum must follow the data: two data bytes need 4 + AnswerChecksumDigits digits from
    // the start of the given text.
    return dataText.size() >= dataBytes * DigitsPerByte + AnswerChecksumDigits;
}

} // namespace

AnswerKind AnswerKindOf(const QString& functionText) {
    if (functionText == Fn::Text(Fn::ReadInput))
        return AnswerKind::RegisterRead;
    if (functionText == Fn::Text(Fn::Identify) || functionText == Fn::IdentifyWithoutFunction)
        return AnswerKind::Identification;
    if (functionText == Fn::Text(Fn::ReadClock))
        return AnswerKind::Clock;
    if (functionText == Fn::Text(Fn::ReadDate))
        return AnswerKind::Date;
    return AnswerKind::Other;
}

RegisterReadAnswer ParseRegisterReadAnswer(const QString& dataText) {
    RegisterReadAnswer answer;
    if (dataText.size() < DigitsPerByte)
        return answer;
    // The first byte gives the number of data bytes that follow. The bytes are cut to that count,
    // and complete says whether all of them and the checksum arrived.
    answer.byteCount = HexStrToInt(LeftChars(dataText, DigitsPerByte));
    const QString afterCount = dataText.mid(DigitsPerByte);
    answer.data = FrameTextToBytes(LeftChars(afterCount, answer.byteCount * DigitsPerByte));
    answer.complete = holdsBytes(afterCount, answer.byteCount);
    return answer;
}

std::optional<int> SpeedIndexOfCode(int speedCode) {
    if (speedCode >= 1 && speedCode <= 8)
        return speedCode - 1;
    return std::nullopt;
}

RegisterDisplay DecideRegisterDisplay(const RegisterReadAnswer& answer, const QString& lastReadStart,
                                      const QString& lastReadCount) {
    // Start 0001 reads address and speed; with count 0002 it reads on into status and control,
    // four bytes. Start 0002 reads status and control alone, two bytes. Any other start fills
    // nothing but is still checked for completeness.
    const bool addressAndSpeed = lastReadStart == "0001";
    const bool registersFirst = lastReadStart == "0002";
    const bool registersAfterSpeed = addressAndSpeed && lastReadCount == "0002";

    int needed = 0;
    if (registersAfterSpeed)
        needed = 4;
    else if (addressAndSpeed || registersFirst)
        needed = 2;

    RegisterDisplay display;
    if (!answer.complete || answer.data.size() < needed) {
        display.tooShort = true;
        return display;
    }
    const auto byte = [&answer](int n) { return static_cast<uint8_t>(answer.data[n - 1]); };
    if (addressAndSpeed) {
        display.address = byte(1);
        display.speedIndex = SpeedIndexOfCode(byte(2));
        if (registersAfterSpeed) {
            display.status = byte(3);
            display.control = byte(4);
        }
    } else if (registersFirst) {
        display.status = byte(1);
        display.control = byte(2);
    }
    return display;
}

RegisterDisplay DecodeRegisterReadAnswer(const QString& dataText, const QString& lastReadStart,
                                         const QString& lastReadCount) {
    return DecideRegisterDisplay(ParseRegisterReadAnswer(dataText), lastReadStart, lastReadCount);
}

ClockReading DecodeClockAnswer(const QString& dataText) {
    ClockReading reading;
    if (!holdsBytes(dataText, 2)) {
        reading.tooShort = true;
        return reading;
    }
    const QString hours = byteDigits(dataText, 1);
    const QString minutes = byteDigits(dataText, 2);
    // Hours such as "A5" leave timeText empty without marking the answer short.
    if (allDecimal(hours) && allDecimal(minutes))
        reading.timeText = hours + ":" + minutes;
    return reading;
}

DateReading DecodeDateAnswer(const QString& dataText) {
    DateReading reading;
    if (!holdsBytes(dataText, 4)) {
        reading.tooShort = true;
        return reading;
    }
    // A zero day or month is read as 1 and year 00 as 1980, so data "11000000" gives 01.01.1980;
    // the first data byte is skipped.
    const auto dayOrMonth = [](const QString& digits) { return digits == "00" ? QString("01") : digits; };
    const QString day = dayOrMonth(byteDigits(dataText, 2));
    const QString month = dayOrMonth(byteDigits(dataText, 3));
    const QString yearDigits = byteDigits(dataText, 4);
    const QString year = yearDigits == "00" ? QString("1980") : "20" + yearDigits;

    if (allDecimal(day) && allDecimal(month) && allDecimal(year))
        reading.date = QDate(year.toInt(), month.toInt(), day.toInt());
    // Non-decimal digits or an impossible date such as day 31 of month 02 leave the QDate invalid
    // and raise EConvertError naming the parts.
    if (!reading.date.isValid())
        throw EConvertError(QString("'%1.%2.%3' is not a valid date").arg(day, month, year));
    return reading;
}
