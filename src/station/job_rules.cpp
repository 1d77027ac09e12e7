/*
 * Turns a job text into an ordered list of stages. Each significant line is one stage: a stage
 * word, then an optional argument checked by that kind's rule, with file arguments resolved
 * against the job's folder. The first bad line stops the parse and returns its line number and a
 * message. LoadJob passes the job file's own folder.
 */
#include "station/job_rules.h"

#include "protocol/serial_number_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

namespace {

// A kind left out of this list can never be parsed, and this order is the order of names in the
// unknown-stage message.
constexpr std::array AllKinds = {JobStageKind::Flash,        JobStageKind::WaitApplication,
                                 JobStageKind::ApplyProfile, JobStageKind::SetClock,
                                 JobStageKind::Serial,       JobStageKind::Verify};

// The match is exact and case-sensitive: "Flash" is not a stage.
std::optional<JobStageKind> KindNamed(const QString& word) {
    for (JobStageKind kind : AllKinds)
        if (JobStageName(kind) == word)
            return kind;
    return std::nullopt;
}

QString KnownStages() {
    QStringList names;
    for (JobStageKind kind : AllKinds)
        names << JobStageName(kind);
    return names.join(QStringLiteral(", "));
}

StationParsed<StationJob> Failed(int line, const QString& message) {
    return {std::nullopt, {line, message}};
}

} // namespace

QString JobStageName(JobStageKind kind) {
    switch (kind) {
    case JobStageKind::Flash:
        return QStringLiteral("flash");
    case JobStageKind::WaitApplication:
        return QStringLiteral("wait-app");
    case JobStageKind::ApplyProfile:
        return QStringLiteral("apply-profile");
    case JobStageKind::SetClock:
        return QStringLiteral("set-clock");
    case JobStageKind::Serial:
        return QStringLiteral("serial");
    case JobStageKind::Verify:
        return QStringLiteral("verify");
    }
    return {};
}

StationParsed<StationJob> ParseJob(const QString& text, const QString& jobFolder) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    StationJob job;
    for (const StationLine& line : SignificantLines(text)) {
        // The word ends at the first run of blanks, and the rest, trimmed, is the argument:
        // "wait-app   500" gives "wait-app" and "500".
        const qsizetype gap = line.text.indexOf(blanks);
        const QString word = gap < 0 ? line.text : line.text.left(gap);
        const QString argument = gap < 0 ? QString() : line.text.mid(gap).trimmed();
        const std::optional<JobStageKind> kind = KindNamed(word);
        if (!kind)
            return Failed(line.number,
                          QStringLiteral("неизвестный этап «%1» (известны: %2)").arg(word, KnownStages()));
        // The file, the wait and the serial number start empty and are filled only for the kinds
        // that use them.
        JobStage stage{*kind, line.number, {}, 0, std::nullopt};
        switch (*kind) {
        case JobStageKind::Flash:
        case JobStageKind::ApplyProfile:
            if (argument.isEmpty())
                return Failed(line.number, QStringLiteral("этапу «%1» нужен файл").arg(word));
            // A relative path is taken from the job folder and then cleaned: folder /jobs/a with
            // "../fw.bin" gives /jobs/fw.bin.
            stage.file = QDir::cleanPath(QDir(jobFolder).absoluteFilePath(argument));
            break;
        case JobStageKind::WaitApplication: {
            bool number = false;
            // An empty or non-numeric argument such as "5s" fails toInt; the bounds 0 and
            // MaxJobWaitMs are both allowed.
            stage.waitMs = argument.toInt(&number);
            if (!number || stage.waitMs < 0 || stage.waitMs > MaxJobWaitMs)
                return Failed(line.number,
                              QStringLiteral("этапу «wait-app» нужно время в мс, 0..%1, а стоит «%2»")
                                  .arg(MaxJobWaitMs)
                                  .arg(argument));
            break;
        }
        case JobStageKind::SetClock:
            if (argument != QStringLiteral("now"))
                return Failed(
                    line.number,
                    QStringLiteral("этап «set-clock» знает только now, а стоит «%1»").arg(argument));
            break;
        case JobStageKind::Serial:
            // "next" leaves the serial number empty; any other argument must be one
            // SerialNumberToWrite accepts.
            if (argument != QStringLiteral("next")) {
                stage.serialNumber = SerialNumberToWrite(argument);
                if (!stage.serialNumber)
                    return Failed(line.number,
                                  QStringLiteral("этапу «serial» нужно next или номер 0..%1, а стоит «%2»")
                                      .arg(MaxSerialNumber)
                                      .arg(argument));
            }
            break;
        case JobStageKind::Verify:
            if (!argument.isEmpty())
                return Failed(line.number,
                              QStringLiteral("этап «verify» ничего не берёт, а стоит «%1»").arg(argument));
            break;
        }
        job.stages.push_back(stage);
    }
    // A text with no significant lines fails as a whole.
    if (job.stages.empty())
        return Failed(0, QStringLiteral("в задании нет ни одного этапа"));
    return {job, {}};
}

StationParsed<StationJob> LoadJob(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is absolute, so stage files do not depend on the working directory.
    return LoadStationFile<StationJob>(path, [&](const QString& text) { return ParseJob(text, folder); });
}
