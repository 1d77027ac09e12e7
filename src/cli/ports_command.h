#pragma once
// `ports`: every serial port present with its stable names, maker, product and serial number.
#include "station/station_exit.h"

class CliOutput;
class QCommandLineParser;
struct CommonOptions;

StationExit RunPorts(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
