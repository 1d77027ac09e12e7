/*
 * Writes a command's output: results to stdout, and messages and progress to stderr, each flushed
 * as soon as it is written. A progress line is redrawn in place, and only when stderr is a
 * terminal. Message clears that line before its own text. Stage progress is limited to one update
 * per 200 ms, but the final one always goes out. For a slot process it goes to stdout as compact
 * JSON; otherwise it becomes a terminal progress line.
 */
#include "cli/cli_output.h"

#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

void writeLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CliOutput::CliOutput(bool json, bool slotProgress)
    : json_(json), progressTerminal_(::isatty(STDERR_FILENO) == 1), slotProgress_(slotProgress) {
    clock_.start();
}

void CliOutput::StageBegun(const QString& stage) {
    // Resetting the time of the last update lets the first progress of a new stage show at once.
    lastProgressMs_ = -1;
    if (slotProgress_)
        writeLine(stdout, QString::fromUtf8(QJsonDocument(QJsonObject{{"progress", true}, {"stage", stage}})
                                                .toJson(QJsonDocument::Compact)));
}

void CliOutput::StageProgress(const QString& stage, int done, int total, qint64 leftMs) {
    constexpr qint64 EveryMs = 200;
    const qint64 now = clock_.elapsed();
    // If an update came at 1000 ms, one at 1150 ms is skipped and one at 1210 ms is shown. An
    // update with done at or beyond total always passes.
    if (done < total && lastProgressMs_ >= 0 && now - lastProgressMs_ < EveryMs)
        return;
    lastProgressMs_ = now;
    if (slotProgress_) {
        const QJsonObject object{{"progress", true}, {"stage", stage}, {"done", done}, {"total", total},
                                 {"left_ms", leftMs}};
        writeLine(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        return;
    }
    Progress(StageProgressText(stage, done, total, leftMs));
}

QString StageProgressText(const QString& stage, int done, int total, qint64 leftMs) {
    // Rounds to the nearest second, with negative times taken as zero: 3499 ms gives 3, shown as
    // "0:03", and 89600 ms gives 90, shown as "1:30".
    const qint64 seconds = (std::max<qint64>(leftMs, 0) + 500) / 1000;
    return QStringLiteral("%1: %2 из %3, осталось %4:%5")
        .arg(stage)
        .arg(done)
        .arg(total)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void CliOutput::Result(const QJsonObject& object, const QString& text) {
    // Either way the result is one line: compact JSON has no line breaks inside it.
    writeLine(stdout, json_ ? QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) : text);
}

void CliOutput::Message(const QString& text) {
    EndProgress();
    writeLine(stderr, text);
}

void CliOutput::Progress(const QString& text) {
    if (!progressTerminal_)
        return;
    // Carriage return and erase to the end of the line: the line is drawn over in place.
    const QByteArray bytes = "\r" + text.toUtf8() + "\x1b[K";
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
    progressShown_ = true;
}

void CliOutput::EndProgress() {
    if (!progressShown_)
        return;
    // Returns to the start of the line and erases it, so the next message starts on a clean line.
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    progressShown_ = false;
}

void PutExit(QJsonObject& object, StationExit exit) {
    object.insert(QStringLiteral("exit"), int(exit));
    object.insert(QStringLiteral("result"), StationExitName(exit));
}
