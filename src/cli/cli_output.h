#pragma once
// Where a command's output goes: results on stdout (a text line each, or under --json one JSON
// object each and nothing else), messages for people and progress on stderr.
#include "station/station_exit.h"

#include <QJsonObject>
#include <QString>

class CliOutput {
public:
    explicit CliOutput(bool json);

    bool Json() const { return json_; }
    // One result, written at once so a pipe's reader sees it as it comes.
    void Result(const QJsonObject& object, const QString& text);
    // A line for people; it clears a progress line first.
    void Message(const QString& text);
    // Progress refreshed in place, only when stderr is a terminal (a log file gets no such lines).
    void Progress(const QString& text);
    void EndProgress();

private:
    bool json_;
    bool progressTerminal_;
    bool progressShown_ = false;
};

// The exit code as a result carries it: its number and its name.
void PutExit(QJsonObject& object, StationExit exit);
