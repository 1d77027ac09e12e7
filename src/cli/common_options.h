#pragma once
// The options every command takes: which ports, their line settings over settings.ini, where the
// program's files are, JSON output and the exchange log file.
#include "cli/line_option_rules.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

struct CommonOptions {
    // As given: device paths or stable names; empty for the port of settings.ini.
    QStringList ports;
    // The slot map of a station; read by the station's runner.
    QString slotsFile;
    // Ends with a separator.
    QString programDir;
    LineOptions line;
    bool json = false;
    // A slot of a run on several: progress goes to the runner as JSON objects on stdout.
    bool slotProgress = false;
    QString logFile;
};

void AddCommonOptions(QCommandLineParser& parser);
// Returns the message for a value of wrong form, empty when the options were read.
QString ReadCommonOptions(const QCommandLineParser& parser, CommonOptions& options);
// Without --program-dir: the window's folder (beside a portable copy, the per-user data folder of
// an installed one), made on first use. Returns the message when it cannot be made.
QString ResolveCommandProgramDir(CommonOptions& options);
