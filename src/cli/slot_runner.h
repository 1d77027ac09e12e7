#pragma once
// run JOB on several slots at once: each slot is this program started again on that slot alone
// (its own process, port, event loop and record), so a slot whose adapter is pulled out, whose
// device is silent or whose process dies ends alone while the others go on. The runner reads each
// slot's JSON results as they come and shows them: on a terminal one line per slot drawn over in
// place, otherwise a plain line per stage ("A: flash ok (41234 мс)"), under --json the slot's
// objects with "slot" added. A summary of the stages follows. The slots' processes die with the
// runner (Ctrl+C, SIGTERM).
#include "cli/slot_run_rules.h"

#include <QList>

class CliOutput;

// Returns the exit of the whole run (SlotsExit).
StationExit RunSlots(const QString& job, int address, const QString& resultsPath,
                     const QList<SlotTarget>& targets, const CommonOptions& options, CliOutput& output);
