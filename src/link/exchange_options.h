#pragma once
// The options of the exchange log and of the line that are not part of the port settings, kept
// in the settings file in a section of their own. All are off unless the user switches them on, so
// that the log reads as it always has.
#include <QString>

struct ExchangeOptions {
    // "hh:mm:ss.zzz " in front of every log line.
    bool timeStamps = false;
    // Milliseconds from the end of the request to the end of its answer after every "RX: " line.
    bool responseTimes = false;
    // The meaning of an exception answer after its bytes.
    bool exceptions = false;
    // A half-duplex adapter hears its own request: those bytes at the start of what comes back
    // are logged as an echo and removed before the answer is judged.
    bool echo = false;
    // A line "нет ответа" when an exchange window closes without a byte received.
    bool noAnswer = false;

    bool operator==(const ExchangeOptions&) const = default;
};

namespace ExchangeOptionKeys {
inline const QString Section = QStringLiteral("Options");
inline const QString TimeStamps = QStringLiteral("LogTimeStamps");
inline const QString ResponseTimes = QStringLiteral("LogResponseTimes");
inline const QString Exceptions = QStringLiteral("LogExceptions");
inline const QString Echo = QStringLiteral("AdapterEcho");
inline const QString NoAnswer = QStringLiteral("LogNoAnswer");
} // namespace ExchangeOptionKeys

// The menu item of the echo removal, named as well by the hint about an echoing adapter.
inline const QString EchoOptionCaption = QStringLiteral("Эхо адаптера RS-485 (полудуплекс)");
