#pragma once
// `scan`: the window's bus scan over a range of addresses, at the port's speed or at every speed
// a device can have; each device is printed as it is found.
#include "station/station_exit.h"

class CliOutput;
class Dialogs;
class QCommandLineParser;
struct CommonOptions;

void AddScanOptions(QCommandLineParser& parser);
StationExit RunScan(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
