#pragma once
// poll ADDR: the window's poll and its chain, the decoded answer printed one "key: value" line
// each, or as one JSON object.
#include "station/station_exit.h"

#include <QJsonObject>
#include <QStringList>

class CliOutput;
class QCommandLineParser;
struct CommonOptions;
struct PollReading;

StationExit RunPoll(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output);

// The reading as JSON keys and as the text's "key: value" lines, in the same order.
QJsonObject PollReadingJson(const PollReading& reading);
QStringList PollReadingLines(const PollReading& reading);
