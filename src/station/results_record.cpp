/*
 * Turns a ResultRecord into the one-line JSON object of the results file. It also supplies two
 * values a record needs beside the run itself: the time with its UTC offset and the firmware
 * file's SHA-256. ResultRecordJson maps each field to its key, writing unknown values as null
 * through OrNull. ResultRecordLine then prints that object compactly with one trailing newline,
 * the form AppendResultLine accepts.
 */
#include "station/results_record.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// An absent number is written as JSON null rather than as 0.
QJsonValue OrNull(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Empty text stands for "not known" and is written as null, so an empty address or firmware path
// never appears as "".
QJsonValue OrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

// Moving the time to a fixed offset equal to its own offset keeps the instant but makes Qt print
// the offset. For example, 07:32:05.123 local at UTC+3 gives "…07:32:05.123+03:00".
QString IsoTimeWithOffset(const QDateTime& time) {
    // A local time is written without its offset by Qt's ISO form; the same instant at a fixed
    // offset carries it, "+00:00" included.
    const QDateTime fixed = time.toOffsetFromUtc(time.offsetFromUtc());
    QString text = fixed.toString(Qt::ISODateWithMs);
    // At offset zero Qt prints "Z". It is replaced so every record carries the same "+hh:mm" form.
    if (text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text;
}

QJsonObject ResultRecordJson(const ResultRecord& record) {
    QJsonArray stages;
    for (const StageRecord& stage : record.stages)
        stages.append(QJsonObject{{"name", stage.name},
                                  {"duration_ms", stage.durationMs},
                                  {"result", StationExitName(stage.result)},
                                  {"message", stage.message}});
    // exit_code and result both come from exit, one as the number and one as the name. The message
    // fields are written as text even when empty, unlike the fields passed through OrNull.
    return QJsonObject{{"time", IsoTimeWithOffset(record.time)},
                       {"station", record.station},
                       {"slot", record.slot},
                       {"port", record.port},
                       {"address", OrNull(record.address)},
                       {"type", OrNull(record.type)},
                       {"model", OrNull(record.model)},
                       {"version_before", OrNull(record.versionBefore)},
                       {"version_after", OrNull(record.versionAfter)},
                       {"serial_number", OrNull(record.serialNumber)},
                       {"firmware_file", OrNull(record.firmwareFile)},
                       {"firmware_sha256", OrNull(record.firmwareSha256)},
                       {"stages", stages},
                       {"exit_code", int(record.exit)},
                       {"result", StationExitName(record.exit)},
                       {"message", record.message}};
}

QByteArray ResultRecordLine(const ResultRecord& record) {
    // Compact output keeps the whole object on one line before the newline is added.
    return QJsonDocument(ResultRecordJson(record)).toJson(QJsonDocument::Compact) + '\n';
}

// A file that cannot be opened and a failed read give the same empty result. The digest is
// hex-encoded in lower case.
std::optional<QString> FileSha256(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}
