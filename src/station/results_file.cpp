#include "station/results_file.h"

#include "platform/line_append.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString Failure(const QString& path, int error) {
    return QStringLiteral("Файл результатов «%1» не записан: %2").arg(path, qt_error_string(error));
}

} // namespace

QString AppendResultLine(const QString& path, const QByteArray& line) {
    // Anything but one whole line would leave a line that is no record.
    if (!line.endsWith('\n') || line.count('\n') != 1)
        return QStringLiteral("Файл результатов «%1» не записан: запись не одна строка").arg(path);
    // The record stands for a device that has left the fixture: it must survive a power cut.
    if (const int error = AppendWholeLine(path, line, 0644))
        return Failure(path, error);
    return {};
}

ResultsFileReading ReadResultsFile(const QString& path) {
    ResultsFileReading reading;
    QFile file(path);
    if (!file.exists())
        return reading;
    if (!file.open(QIODevice::ReadOnly)) {
        reading.error = QStringLiteral("Файл результатов «%1» не читается: %2").arg(path, file.errorString());
        return reading;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++number;
        QJsonParseError parsed{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parsed);
        if (line.endsWith('\n') && parsed.error == QJsonParseError::NoError && document.isObject())
            reading.records.push_back(document.object());
        else
            reading.tornLines.push_back(number);
    }
    return reading;
}
