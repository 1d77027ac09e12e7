#pragma once
// profile save ADDR FILE: the device's settings from its poll into a profile file.
// profile apply ADDR FILE: a profile file's settings written to the device.
#include "station/station_exit.h"

class CliOutput;
class QCommandLineParser;
struct CommonOptions;

StationExit RunProfile(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
