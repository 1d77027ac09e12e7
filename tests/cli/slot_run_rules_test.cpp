/*
 * Checks the plain helper functions behind a multi-slot station run. These cover the argument list
 * for one slot's child process, each slot's log file name, per-stage totals and the overall exit
 * code. Each helper depends only on its inputs, so the tests call them directly with no files or
 * processes.
 */
#include "cli/slot_run_rules.h"

#include <gtest/gtest.h>

namespace {

// The expected list pins the order: the job, its one port, slot, address and results, then the
// flags, then the runner's program folder, line settings and this slot's log.
TEST(SlotChildArguments, TheSameJobOnOnePortWithTheRunnersOptionsPassedOn) {
    CommonOptions options;
    options.programDir = "/srv/station/";
    options.line.baud = QString("115200");
    options.line.parity = QString("even");
    options.json = true;
    const QStringList arguments = SlotChildArguments("/srv/jobs/k10c.job", {"A", "/dev/serial/by-path/pci-usb-0:1"}, 17,
                                                     "/srv/results.jsonl", options, "/srv/log-A.txt");
    EXPECT_EQ(arguments, (QStringList{"run", "/srv/jobs/k10c.job", "--port", "/dev/serial/by-path/pci-usb-0:1",
                                      "--slot", "A", "--address", "17", "--results", "/srv/results.jsonl",
                                      "--json", "--slot-progress", "--program-dir", "/srv/station/", "--baud",
                                      "115200", "--parity", "even", "--log", "/srv/log-A.txt"}));
    // No slot map and no second port: the child is a run on one slot.
    EXPECT_FALSE(arguments.contains("--slots"));
}

// The slot name goes before the last suffix, or at the end when there is none; a leading dot alone
// counts as no suffix. A slot given as a path has its slashes turned into underscores, and an
// empty file name stays empty.
TEST(SlotLogFile, EachSlotItsOwnFileBesideTheOneNamed) {
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"", "A", ""},
        {"/var/log/line.txt", "A", "/var/log/line-A.txt"},
        {"/var/log/line", "B", "/var/log/line-B"},
        {"/var/log/.hidden", "C", "/var/log/.hidden-C"},
        {"x.log", "/dev/ttyUSB0", "x-_dev_ttyUSB0.log"},
        {"/var/log/line.2026.txt", "D", "/var/log/line.2026-D.txt"},
    };
    for (const auto& [file, slot, expected] : cases)
        EXPECT_EQ(SlotLogFile(file, slot), expected) << file.toStdString() << " " << slot.toStdString();
}

TEST(SummarizeStages, DoneFailedAndMeanTimePerStageInTheOrderFirstEnded) {
    const std::vector<SlotStageResult> results{
        {"flash", StationExit::Ok, 6000},         {"flash", StationExit::Port, 1000},
        {"apply-profile", StationExit::Ok, 500},  {"flash", StationExit::Ok, 5000},
        {"apply-profile", StationExit::NoAnswer, 2100},
    };
    // The mean covers every attempt, failed ones included: flash gives (6000+1000+5000)/3 = 4000,
    // and apply-profile gives (500+2100)/2 = 1300.
    EXPECT_EQ(SummarizeStages(results),
              (std::vector<StageSummary>{{"flash", 2, 1, 4000}, {"apply-profile", 1, 1, 1300}}));
    EXPECT_TRUE(SummarizeStages({}).empty());
}

TEST(SlotsExit, TheFirstFailedSlotInTheOrderGiven) {
    EXPECT_EQ(SlotsExit({}), StationExit::Ok);
    EXPECT_EQ(SlotsExit({StationExit::Ok, StationExit::Ok}), StationExit::Ok);
    // The first non-Ok code in the list decides, so NoAnswer wins over the later Port; an empty
    // list gives Ok.
    EXPECT_EQ(SlotsExit({StationExit::Ok, StationExit::NoAnswer, StationExit::Port}), StationExit::NoAnswer);
}

} // namespace
