#pragma once
// write ADDR --address N --speed BAUD --status BITS --control BITS --clock now|HH:MM
// --date now|DD.MM.YY: the window's writes, each given option's write a result of its own.
#include "station/station_exit.h"

class CliOutput;
class QCommandLineParser;
struct CommonOptions;

void AddWriteOptions(QCommandLineParser& parser);
StationExit RunWrite(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
