#pragma once
// Where a command's output goes: results on stdout (a text line each, or under --json one JSON
// object each and nothing else), messages for people and progress on stderr.
#include "station/station_exit.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

class CliOutput {
public:
    explicit CliOutput(bool json, bool slotProgress = false);

    bool Json() const { return json_; }
    // One result, written at once so a pipe's reader sees it as it comes.
    void Result(const QJsonObject& object, const QString& text);
    // A line for people; it clears a progress line first.
    void Message(const QString& text);
    // Progress refreshed in place, only when stderr is a terminal (a log file gets no such lines).
    void Progress(const QString& text);
    void EndProgress();
    // Where a job is: the stage begun, and how far it has come with the time it expects to need
    // still. For a slot of a run on several these are JSON objects on stdout for the runner (a few
    // a second at most); otherwise a progress line on a terminal.
    void StageBegun(const QString& stage);
    void StageProgress(const QString& stage, int done, int total, qint64 leftMs);

private:
    bool json_;
    bool progressTerminal_;
    bool progressShown_ = false;
    bool slotProgress_;
    qint64 lastProgressMs_ = -1;
    QElapsedTimer clock_;
};

// "flash: 512 из 1024, осталось 0:03"
QString StageProgressText(const QString& stage, int done, int total, qint64 leftMs);

// The exit code as a result carries it: its number and its name.
void PutExit(QJsonObject& object, StationExit exit);
