/*
 * Reads, splits and writes the station's own text files and builds their error texts:
 * ReadStationFile gives the whole text, SignificantLines the numbered lines a parser walks,
 * SplitKeyValue each key and value, and StationFileErrorText the message naming file and line.
 */
#include "station/station_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString StationFileErrorText(const QString& path, const StationFileError& error) {
    // A line of 0 or below marks an error of the whole file, so only the path is named.
    if (error.line <= 0)
        return QStringLiteral("Файл «%1»: %2").arg(path, error.message);
    return QStringLiteral("Файл «%1», строка %2: %3").arg(path).arg(error.line).arg(error.message);
}

std::vector<StationLine> SignificantLines(const QString& text) {
    std::vector<StationLine> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        const QString trimmed = raw[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        lines.push_back({i + 1, trimmed});
    }
    return lines;
}

StationParsed<QString> ReadStationFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {std::nullopt, {0, QStringLiteral("файл не найден")}};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, {0, QStringLiteral("файл не открывается: %1").arg(file.errorString())}};
    if (file.size() > MaxStationFileBytes)
        return {std::nullopt,
                {0, QStringLiteral("файл слишком велик (больше %1 байт)").arg(MaxStationFileBytes)}};
    // Reading one byte past the limit lets the second check refuse content that outgrew the limit
    // even when size() did not show it.
    const QByteArray bytes = file.read(MaxStationFileBytes + 1);
    if (bytes.size() > MaxStationFileBytes)
        return {std::nullopt,
                {0, QStringLiteral("файл слишком велик (больше %1 байт)").arg(MaxStationFileBytes)}};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder drops a byte order mark in front.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {std::nullopt, {0, QStringLiteral("файл не в кодировке UTF-8")}};
    return {text, {}};
}

QString WriteStationFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Файл «%1» не открывается для записи: %2").arg(path, file.errorString());
    const QByteArray bytes = text.toUtf8();
    // Until commit the target is untouched, so a short write or a failed commit leaves the old
    // file in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Файл «%1» не записан: %2").arg(path, file.errorString());
    return {};
}

std::optional<KeyValue> SplitKeyValue(const QString& text) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    // Split at the first "=", so "a = b=c" gives key "a" and value "b=c".
    return KeyValue{text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
}
