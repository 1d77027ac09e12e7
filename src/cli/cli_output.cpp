#include "cli/cli_output.h"

#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace {

void writeLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CliOutput::CliOutput(bool json) : json_(json), progressTerminal_(::isatty(STDERR_FILENO) == 1) {}

void CliOutput::Result(const QJsonObject& object, const QString& text) {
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
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    progressShown_ = false;
}

void PutExit(QJsonObject& object, StationExit exit) {
    object.insert(QStringLiteral("exit"), int(exit));
    object.insert(QStringLiteral("result"), StationExitName(exit));
}
