/*
 * Runs a job file's stages on one device, or hands a run on several slots to RunSlots. RunJob
 * checks the arguments, works out the slots and the results path, and loads the job. For one port
 * it polls the device for its identity first, then runs the stages in order through JobRun,
 * printing each outcome and stopping at the first failure. It then appends one record to the
 * results file. JobRun keeps what the stages wrote, so the verify stage can compare it with a
 * fresh poll.
 */
#include "cli/run_command.h"

#include "cli/cli_output.h"
#include "cli/profile_writes.h"
#include "cli/slot_runner.h"
#include "cli/station_port.h"
#include "station/job_rules.h"
#include "station/profile_rules.h"
#include "station/results_file.h"
#include "station/results_record.h"
#include "station/slot_map_rules.h"
#include "station/verify_rules.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

namespace {

// Fills type and model only when the reading carries identification; otherwise the record keeps
// what it had.
void takeIdentity(ResultRecord& record, const PollReading& reading) {
    if (!reading.identification)
        return;
    record.type = reading.identification->typeCode;
    record.model = reading.modelName;
}

class JobRun {
public:
    JobRun(Station& station, int address, CliOutput& output, ResultRecord& record)
        : station_(station), address_(address), output_(output), record_(record) {}

    // Maps a stage kind to its step. A kind not handled by the switch gives an Internal outcome.
    StationOutcome Stage(const JobStage& stage) {
        switch (stage.kind) {
        case JobStageKind::Flash:
            return flash(stage.file);
        case JobStageKind::WaitApplication:
            return waitApplication(stage.waitMs);
        case JobStageKind::ApplyProfile:
            return applyProfile(stage.file);
        case JobStageKind::SetClock: {
            const QDateTime now = QDateTime::currentDateTime();
            return station_.WriteClockAndDate(address_, now.time(), now.date());
        }
        case JobStageKind::Serial:
            return serial(stage.serialNumber);
        case JobStageKind::Verify:
            return verify();
        }
        StationOutcome unknown;
        unknown.exit = StationExit::Internal;
        unknown.message = QStringLiteral("Неизвестный этап задания");
        return unknown;
    }

private:
    StationOutcome flash(const QString& file) {
        QElapsedTimer clock;
        clock.start();
        const StationOutcome outcome = station_.Flash(address_, file, [&](int sent, int total) {
            // The time left scales the time spent by the lines still to send. After 10 s for 100
            // of 400 lines: 10000*300/100 = 30000 ms. Before any line is sent, it is 0.
            const qint64 left = sent > 0 ? clock.elapsed() * (total - sent) / sent : 0;
            output_.StageProgress(JobStageName(JobStageKind::Flash), sent, total, left);
        });
        output_.EndProgress();
        return outcome;
    }

    // The device's loader hands over to the application only after this wait; the event loop
    // runs meanwhile so the port's events are not left queued.
    static StationOutcome waitApplication(int ms) {
        QEventLoop loop;
        // The loop quits when the single-shot timer fires. The outcome returned is always a
        // default-built one.
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return {};
    }

    StationOutcome applyProfile(const QString& file) {
        const StationParsed<DeviceProfile> profile = LoadProfile(file);
        if (!profile.value) {
            StationOutcome failed;
            failed.exit = StationExit::StationFile;
            failed.message = profile.error.message;
            return failed;
        }
        // Kept so a later verify stage can compare the device against this profile.
        written_.profile = profile.value;
        return ApplyProfileWrites(station_, address_, *profile.value);
    }

    StationOutcome serial(std::optional<int> number) {
        StationOutcome outcome =
            number ? station_.WriteSerial(address_, *number) : station_.WriteSerialNext(address_);
        // The serial number is kept only from an ok outcome that names one. It goes both to the
        // record and to what verify checks.
        if (outcome.serialNumber && outcome.ok())
            written_.serialNumber = record_.serialNumber = outcome.serialNumber;
        return outcome;
    }

    StationOutcome verify() {
        StationOutcome poll = station_.Poll(address_);
        // Without a reading there is nothing to record or check, so the poll is returned as it
        // came.
        if (!poll.reading)
            return poll;
        takeIdentity(record_, *poll.reading);
        if (poll.reading->identification)
            record_.versionAfter = poll.reading->identification->version;
        // Identity and version are recorded from the reading even when the poll itself did not end
        // ok.
        if (!poll.ok())
            return poll;
        // Any difference turns an ok poll into VerifyMismatch, with a message listing the items
        // that differ.
        if (const QStringList differ =
                VerifyMismatches(written_, poll.reading->registers, poll.reading->identification);
            !differ.isEmpty()) {
            poll.exit = StationExit::VerifyMismatch;
            poll.message =
                QStringLiteral("Устройство показывает не то, что записано: %1").arg(differ.join(", "));
        }
        return poll;
    }

    Station& station_;
    const int address_;
    CliOutput& output_;
    ResultRecord& record_;
    JobWritten written_;
};

// The slots of a run on several: each --port a slot named as the port, or the slot map's lines.
StationExit slotTargets(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output,
                        QList<SlotTarget>& targets) {
    // --slot names the one slot of a single-port run, so it is refused when there are several
    // slots.
    if (parser.isSet("slot")) {
        output.Message(QStringLiteral("--slot называет слот одного порта; у нескольких слотов имена из "
                                      "--port или карты слотов."));
        return StationExit::Usage;
    }
    // Without a slot map, each --port is its own slot, named after the port.
    if (options.slotsFile.isEmpty()) {
        for (const QString& port : options.ports)
            targets.append({port, port});
        return StationExit::Ok;
    }
    // --port and --slots given together are refused rather than merged.
    if (!options.ports.isEmpty()) {
        output.Message(QStringLiteral("Укажите слоты одним способом: --port или --slots."));
        return StationExit::Usage;
    }
    const StationParsed<std::vector<SlotPort>> map = LoadSlotMap(options.slotsFile);
    if (!map.value) {
        output.Message(map.error.message);
        return StationExit::StationFile;
    }
    for (const SlotPort& each : *map.value)
        targets.append({each.slot, each.port});
    return StationExit::Ok;
}

} // namespace

void AddRunOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"address", "Адрес устройства в слоте (десятичное число).", "ADDR"},
        {"slot", "Имя слота в записи результата (по умолчанию имя порта).", "NAME"},
        {"results",
         "Файл результатов, JSON Lines: по строке на устройство (по умолчанию results.jsonl "
         "в текущей папке).",
         "FILE"},
    });
}

StationExit RunJob(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    const std::optional<int> address =
        parser.isSet("address") ? ReadDecimalArgument(parser.value("address")) : std::nullopt;
    if (arguments.size() != 1 || !address) {
        output.Message(QStringLiteral("Укажите задание и адрес: run JOB --address ADDR."));
        return StationExit::Usage;
    }
    // Several slots: each runs as its own process, the same command on one port.
    const bool several = options.ports.size() > 1 || !options.slotsFile.isEmpty();
    QList<SlotTarget> targets;
    if (several)
        if (const StationExit exit = slotTargets(parser, options, output, targets); exit != StationExit::Ok)
            return exit;
    // Resolved against the current folder now, so a relative --results or the default
    // results.jsonl names one absolute file.
    const QString resultsPath = QFileInfo(parser.isSet("results") ? parser.value("results")
                                                                  : QDir::current().filePath("results.jsonl"))
                                    .absoluteFilePath();
    // On the several-slot path the slots are read first; then a bad job file ends the run with
    // StationFile before any port is used.
    const StationParsed<StationJob> job = LoadJob(arguments.first());
    if (!job.value) {
        output.Message(job.error.message);
        if (output.Json()) {
            QJsonObject result{
                {"command", "run"}, {"job", arguments.first()}, {"message", job.error.message}};
            PutExit(result, StationExit::StationFile);
            output.Result(result, {});
        }
        return StationExit::StationFile;
    }
    // The job path is made absolute for RunSlots. On this path the job loaded above serves only to
    // check the file.
    if (several)
        return RunSlots(QFileInfo(arguments.first()).absoluteFilePath(), *address, resultsPath, targets,
                        options, output);
    return RunOnStation("run", address, options, output, [&](Station& station, const QJsonObject& json) {
        ResultRecord record;
        record.station = QSysInfo::machineHostName();
        record.port = json.value("port").toString();
        record.slot = parser.isSet("slot") ? parser.value("slot") : record.port;
        // The address is written as two upper-case hex digits: 10 gives "0A", 255 gives "FF".
        record.address = QStringLiteral("%1").arg(*address, 2, 16, QLatin1Char('0')).toUpper();
        // Each Flash stage overwrites the firmware fields, so the record names the last flash
        // stage's file. A hash that cannot be computed leaves an empty string.
        for (const JobStage& stage : job.value->stages)
            if (stage.kind == JobStageKind::Flash) {
                record.firmwareFile = stage.file;
                record.firmwareSha256 = FileSha256(stage.file).value_or(QString());
            }
        // What the device was before the job: its version is the record's "before".
        if (const StationOutcome before = station.Poll(*address); before.reading) {
            // Only a before-poll that yielded a reading feeds the record; its exit is not
            // otherwise checked.
            takeIdentity(record, *before.reading);
            if (before.reading->identification)
                record.versionBefore = before.reading->identification->version;
        }
        JobRun run(station, *address, output, record);
        for (const JobStage& stage : job.value->stages) {
            output.StageBegun(JobStageName(stage.kind));
            QElapsedTimer timer;
            timer.start();
            const StationOutcome outcome = run.Stage(stage);
            // A stage's time covers the whole of run.Stage, including any wait for the
            // application.
            const StageRecord done{JobStageName(stage.kind), timer.elapsed(), outcome.exit, outcome.message};
            record.stages.push_back(done);
            // Messages other than the stage's main one are printed separately, since the main one
            // goes into the stage's result.
            for (const QString& text : outcome.messages)
                if (text != outcome.message)
                    output.Message(text);
            QJsonObject result = json;
            result.insert("stage", done.name);
            result.insert("duration_ms", done.durationMs);
            if (!done.message.isEmpty())
                result.insert("message", done.message);
            PutExit(result, done.result);
            QString text = QStringLiteral("%1: %2 (%3 мс)")
                               .arg(done.name, StationExitName(done.result))
                               .arg(done.durationMs);
            if (!done.message.isEmpty())
                text += QStringLiteral(" — ") + done.message;
            output.Result(result, text);
            // The first failing stage sets the record's exit and message and ends the job; later
            // stages are neither run nor recorded.
            if (!outcome.ok()) {
                record.exit = outcome.exit;
                record.message = outcome.message;
                break;
            }
        }
        record.time = QDateTime::currentDateTime();
        // A results file that cannot be written turns a passing run into ResultsFile. A failed run
        // keeps its own exit, and the write error is only printed.
        if (const QString error = AppendResultLine(resultsPath, ResultRecordLine(record)); !error.isEmpty()) {
            output.Message(error);
            if (record.exit == StationExit::Ok)
                return StationExit::ResultsFile;
        }
        return record.exit;
    });
}
