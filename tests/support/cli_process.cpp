/*
 * Runs the CLI to completion and reads its output as JSON lines. RunCli blocks until the process
 * exits and leaves exit at -1 on a hang, a failed start or a crash. JsonLines turns stdout into
 * objects line by line.
 */
#include "cli_process.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QtGlobal>

CliRun RunCli(const QStringList& arguments, const QString& workingDir) {
    QProcess cli;
    if (!workingDir.isEmpty())
        cli.setWorkingDirectory(workingDir);
    cli.start(KONFIGURATOR_CLI_BIN, arguments);
    CliRun run;
    // Only a bound for a program that hangs: a whole job on several slots ends well within it.
    if (!cli.waitForFinished(180000) || cli.exitStatus() != QProcess::NormalExit)
        return run;
    run.exit = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

QList<QJsonObject> JsonLines(const QString& text) {
    QList<QJsonObject> objects;
    // SkipEmptyParts drops blank lines, including the one after a trailing newline.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", qPrintable(line));
            // One line that is not an object discards every object parsed before it.
            return {};
        }
        objects.append(document.object());
    }
    return objects;
}
