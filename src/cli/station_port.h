#pragma once
// The commands that act on one device (poll, write, serial, flash) run a Station on one port: set
// up from settings.ini and the command's options as the scan's port is, its exchange log appended
// to the --log file, and each operation's ending printed as a result with its exit code.
#include "cli/common_options.h"
#include "station/station.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CliOutput;
class ExchangeLogFile;

// A bus address or a serial number as written on the command line: decimal digits. Any such
// number is taken, so that the station's own rules refuse one the window's field could not hold.
std::optional<int> ReadDecimalArgument(const QString& text);

// The command's work on the station: it prints its results and returns how it ended. json holds
// the command, port and address; a result adds its own keys to a copy.
using StationWork = std::function<StationExit(Station& station, const QJsonObject& json)>;

// Sets up the one port of the options (the first --port, or the port of settings.ini) and runs
// work on it. A second --port is refused as a usage error: several slots are the job runner's.
StationExit RunOnStation(const QString& command, std::optional<int> address, const CommonOptions& options,
                         CliOutput& output, const StationWork& work);

// One operation's ending as a result: "<what>: <result>" with its message on stdout, or under
// --json json with the exit code, message and duration. The texts shown before the last go to
// stderr.
void PrintOutcome(CliOutput& output, const QString& what, const StationOutcome& outcome, QJsonObject json);
