/*
 * Reads and writes command files through the Windows-1251 line helpers. Reading splits each line
 * into a CommandRow; saving joins the rows back with the separator and drops blank rows.
 * OpenCommandFile adds the absolute native path for display.
 */
#include "commands/command_file.h"

#include "platform/cp1251_text.h"

#include <QDir>
#include <QFileInfo>

CommandRow SplitCommandLine(const QString& line, QChar separator) {
    // split keeps empty pieces: ";04;0001" gives an empty name, "04" and "0001", and value() gives
    // empty text for any missing piece.
    const QStringList fields = line.split(separator);
    CommandRow row;
    row.name = fields.value(0);
    row.command = fields.value(1);
    row.data = fields.value(2);
    return row;
}

CommandRows ReadCommandFile(const QString& path, QChar separator) {
    return CommandRowsFromLines(ReadCp1251Lines(path), separator);
}

CommandRows CommandRowsFromLines(const QStringList& lines, QChar separator) {
    CommandRows rows;
    rows.reserve(lines.size());
    for (const QString& line : lines)
        rows.push_back(SplitCommandLine(line, separator));
    return rows;
}

std::optional<OpenedCommandFile> OpenCommandFile(const QString& path) {
    const QFileInfo file(path);
    // A missing file is no error: it yields nothing instead of raising.
    if (!file.exists())
        return std::nullopt;
    return OpenedCommandFile{QDir::toNativeSeparators(file.absoluteFilePath()),
                             ReadCommandFile(path, CommandSeparator)};
}

QStringList CommandFileLines(const CommandRows& rows) {
    QStringList lines;
    for (const CommandRow& row : rows) {
        // A row with nothing in it would come back as a row of its own on every reading.
        if (!row.isBlank())
            lines << row.name + CommandSeparator + row.command + CommandSeparator + row.data;
    }
    return lines;
}

void SaveCommandRows(const QString& path, const CommandRows& rows) {
    ReplaceCp1251Lines(path, CommandFileLines(rows));
}
