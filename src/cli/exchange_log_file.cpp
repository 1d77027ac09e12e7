/*
 * Opens the log file for appending when it is built, then writes each line the exchange logs as
 * UTF-8 followed by a newline, flushing after every line.
 */
#include "cli/exchange_log_file.h"

#include "link/exchange.h"
#include "platform/errors.h"

#include <QDir>

ExchangeLogFile::ExchangeLogFile(const QString& path, ExchangeCycle& exchange, QObject* parent)
    : QObject(parent), file_(path) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw EInOutError(QStringLiteral("Cannot create file: %1").arg(QDir::toNativeSeparators(path)));
    connect(&exchange, &ExchangeCycle::lineLogged, this, &ExchangeLogFile::append);
}

void ExchangeLogFile::append(const QString& line) {
    file_.write(line.toUtf8() + '\n');
    file_.flush();
}
