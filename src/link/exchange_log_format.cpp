/*
 * Each log line is built from its parts, and then stamped puts the time in front when the user's
 * option asks for it, so the stamp always comes before the direction tag.
 */
#include "link/exchange_log_format.h"

#include "link/exception_text.h"
#include "link/frame.h"

#include <cmath>

QString ExchangeLogFormat::stamped(const QString& line, const QTime& now) const {
    return options.timeStamps ? now.toString(QStringLiteral("hh:mm:ss.zzz ")) + line : line;
}

QString ExchangeLogFormat::TxLine(const QString& frameText, const QTime& now) const {
    return stamped("TX:  " + frameText, now);
}

QString ExchangeLogFormat::RxLine(const QString& spaced, const QString& mark, const QByteArray& answer,
                                  std::optional<uint8_t> requestFunction, const QTime& now,
                                  std::optional<double> responseMs) const {
    QString line = "RX: " + spaced + mark;
    // An answer with a wrong checksum is not read any further.
    if (options.exceptions && mark.isEmpty())
        line += ExceptionAnnotation(answer, requestFunction);
    // Options are added after the bytes in this order: the exception meaning, then the response
    // time. The time is rounded to whole milliseconds and held at zero or above, so 12.6 gives 13
    // and -0.4 gives 0.
    if (options.responseTimes && responseMs)
        line += QStringLiteral("   (%1 мс)").arg(std::lround(std::max(0.0, *responseMs)));
    return stamped(line, now);
}

QString ExchangeLogFormat::EchoLine(const QByteArray& echo, const QTime& now) const {
    return stamped(EchoLinePrefix + SpacedText(echo), now);
}

QString ExchangeLogFormat::NoAnswerLine(int waitMs, const QTime& now) const {
    return stamped(QStringLiteral("нет ответа (ожидание %1 мс)").arg(waitMs), now);
}
