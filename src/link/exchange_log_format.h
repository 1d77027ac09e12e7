#pragma once
// The log lines of the exchange with the options of the user. With every option off the lines
// are exactly "TX:  " + frame text and "RX: " + spaced text (+ the checksum mark).
#include "link/exchange_options.h"

#include <QByteArray>
#include <cstdint>
#include <QString>
#include <QTime>
#include <optional>

// Marks the bytes of a request that a half-duplex adapter handed back.
inline const QString EchoLinePrefix = QStringLiteral("ЭХО: ");

class ExchangeLogFormat {
public:
    ExchangeOptions options;

    QString TxLine(const QString& frameText, const QTime& now) const;
    // spaced: the answer's spaced text; mark: the checksum mark or nothing; requestFunction: the
    // function of the request it answers, when one went out; responseMs: from the end of the
    // request to the end of the answer, when a request went before it.
    QString RxLine(const QString& spaced, const QString& mark, const QByteArray& answer,
                   std::optional<uint8_t> requestFunction, const QTime& now,
                   std::optional<double> responseMs) const;
    QString EchoLine(const QByteArray& echo, const QTime& now) const;
    // An exchange window of waitMs closed without a byte received.
    QString NoAnswerLine(int waitMs, const QTime& now) const;

private:
    QString stamped(const QString& line, const QTime& now) const;
};
