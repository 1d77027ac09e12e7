#pragma once
// The rules of a run on several slots: the command each slot's own process is started with, the
// summary of the stages the slots went through, and the exit code of the whole run.
#include "cli/common_options.h"
#include "station/station_exit.h"

#include <QString>
#include <QStringList>
#include <vector>

struct SlotTarget {
    QString slot;
    QString port;
};

// The arguments after the program for one slot: the same job on that slot alone, with --json so
// the runner can read its results, the options the runner was given passed on. logFile is the
// slot's own exchange log, empty for none.
QStringList SlotChildArguments(const QString& job, const SlotTarget& target, int address,
                               const QString& resultsPath, const CommonOptions& options,
                               const QString& logFile);

// --log FILE on several slots: each slot writes its own FILE-<slot>, so the exchanges of two
// devices never interleave in one log.
QString SlotLogFile(const QString& logFile, const QString& slot);

struct SlotStageResult {
    QString stage;
    StationExit result = StationExit::Ok;
    qint64 durationMs = 0;
};

struct StageSummary {
    QString stage;
    int done = 0;
    int failed = 0;
    qint64 meanMs = 0; // over every slot that ended the stage, done or failed
    bool operator==(const StageSummary&) const = default;
};

// In the order the stages first ended.
std::vector<StageSummary> SummarizeStages(const std::vector<SlotStageResult>& results);

// Ok when every slot ended ok, otherwise the exit code of the first slot, in the order the slots
// were given, that did not.
StationExit SlotsExit(const std::vector<StationExit>& slotExits);
