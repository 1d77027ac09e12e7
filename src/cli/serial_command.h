#pragma once
// serial ADDR NUMBER, serial ADDR --next: the serial-number write of the window, with its type's
// list, its lock and its rules.
#include "station/station_exit.h"

class CliOutput;
class QCommandLineParser;
struct CommonOptions;

void AddSerialOptions(QCommandLineParser& parser);
StationExit RunSerial(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
