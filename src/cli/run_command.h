#pragma once
// run JOB --address ADDR [--slot NAME] [--results FILE]: a station job's stages, in order, on one
// device of one slot. Each stage's ending is a result (its name, result and duration); the first
// that fails ends the job. The device's record goes to the results file whatever the ending.
#include "station/station_exit.h"

class CliOutput;
class QCommandLineParser;
struct CommonOptions;

void AddRunOptions(QCommandLineParser& parser);
StationExit RunJob(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
