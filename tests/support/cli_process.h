#pragma once
// konfigurator-cli run as a line's scripts run it: its own process, judged by its exit code,
// stdout and stderr.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct CliRun {
    int exit = -1; // -1: it did not end, or ended by a signal
    QString out;
    QString err;
};

// workingDir: the folder it runs in (default: the test's own).
CliRun RunCli(const QStringList& arguments, const QString& workingDir = {});

// Every line as a JSON object; a line that is none gives an empty list (and a warning), so the
// test that expected objects fails.
QList<QJsonObject> JsonLines(const QString& text);
