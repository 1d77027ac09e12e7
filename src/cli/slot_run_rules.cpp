/*
 * Helpers for a multi-slot run: the child command line for one slot, the slot's own log name,
 * per-stage totals across slots, and the exit code of the whole run. None of them touches
 * processes or output.
 */
#include "cli/slot_run_rules.h"

#include <QFileInfo>
#include <algorithm>

QStringList SlotChildArguments(const QString& job, const SlotTarget& target, int address,
                               const QString& resultsPath, const CommonOptions& options,
                               const QString& logFile) {
    QStringList arguments{"run",       job,         "--port",    target.port,
                          "--slot",    target.slot, "--address", QString::number(address),
                          "--results", resultsPath, "--json",
                          "--slot-progress"};
    if (!options.programDir.isEmpty())
        arguments << "--program-dir" << options.programDir;
    // Line options are passed on only when set, so the child uses its own defaults for the rest.
    const auto pass = [&](const char* name, const std::optional<QString>& value) {
        if (value)
            arguments << QString::fromLatin1(name) << *value;
    };
    pass("--baud", options.line.baud);
    pass("--data-bits", options.line.dataBits);
    pass("--parity", options.line.parity);
    pass("--stop-bits", options.line.stopBits);
    pass("--flow", options.line.flow);
    if (!logFile.isEmpty())
        arguments << "--log" << logFile;
    return arguments;
}

QString SlotLogFile(const QString& logFile, const QString& slot) {
    if (logFile.isEmpty())
        return {};
    // A slot named after its port carries slashes; they become "_" so the log stays beside FILE.
    QString name = slot;
    name.replace(u'/', u'_');
    const QFileInfo info(logFile);
    const QString suffix = info.suffix();
    // With no suffix, or for a name like ".log", the slot is appended to the whole name. For
    // example, "logs/ex.txt" with slot "/dev/ttyUSB0" gives "logs/ex-_dev_ttyUSB0.txt".
    if (suffix.isEmpty() || info.completeBaseName().isEmpty())
        return logFile + u'-' + name;
    return logFile.left(logFile.size() - suffix.size() - 1) + u'-' + name + u'.' + suffix;
}

std::vector<StageSummary> SummarizeStages(const std::vector<SlotStageResult>& results) {
    std::vector<StageSummary> summary;
    // Summed durations, kept in step with summary by index, are turned into means once all results
    // are counted.
    std::vector<qint64> totals;
    for (const SlotStageResult& result : results) {
        auto found = std::find_if(summary.begin(), summary.end(),
                                  [&](const StageSummary& each) { return each.stage == result.stage; });
        if (found == summary.end()) {
            summary.push_back({result.stage});
            totals.push_back(0);
            found = summary.end() - 1;
        }
        const std::size_t index = std::size_t(found - summary.begin());
        (result.result == StationExit::Ok ? found->done : found->failed) += 1;
        totals[index] += result.durationMs;
    }
    // Each entry has counted at least one result, so the divisor is never zero. Means round down:
    // for example, 100 ms and 51 ms give 75.
    for (std::size_t i = 0; i < summary.size(); ++i)
        summary[i].meanMs = totals[i] / (summary[i].done + summary[i].failed);
    return summary;
}

StationExit SlotsExit(const std::vector<StationExit>& slotExits) {
    for (const StationExit exit : slotExits)
        if (exit != StationExit::Ok)
            return exit;
    return StationExit::Ok;
}
