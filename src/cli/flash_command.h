#pragma once
// flash ADDR FILE, flash --broadcast FILE: the window's firmware upload with its file check,
// waits, retries and endings; the lines sent shown on a terminal as they go.
#include "station/station_exit.h"

class CliOutput;
class QCommandLineParser;
struct CommonOptions;

void AddFlashOptions(QCommandLineParser& parser);
StationExit RunFlash(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);
