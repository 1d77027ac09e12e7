#include "platform/log_file.h"

#include "platform/errors.h"

#include <QDir>
#include <QSaveFile>

void SaveLogLines(const QString& path, const QStringList& lines) {
    // Written aside and put in place at the end: a failed save leaves an earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EInOutError(QStringLiteral("Cannot create file: %1").arg(QDir::toNativeSeparators(path)));
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    if (!file.commit())
        throw EInOutError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}
