#pragma once
// Command files: one command a line as name;command;data, Windows-1251 with CR LF. Nothing in a
// line is checked or trimmed; the fields are what stands between the separators.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

inline constexpr QChar CommandSeparator = u';';

struct CommandRow {
    QString name;
    QString command;
    QString data;

    bool isBlank() const { return name.isEmpty() && command.isEmpty() && data.isEmpty(); }
    bool operator==(const CommandRow&) const = default;
};

using CommandRows = std::vector<CommandRow>;

// The line split at every separator: the first three pieces are name, command and data, further
// pieces are dropped and missing ones stay empty.
CommandRow SplitCommandLine(const QString& line, QChar separator);
// One row for each line, in order.
CommandRows CommandRowsFromLines(const QStringList& lines, QChar separator);
// One row for each line of the file, in order; none for a file without lines.
// Raises EInOutError when the file cannot be opened or read.
CommandRows ReadCommandFile(const QString& path, QChar separator);

// A command file opened into the library: its full path as the system writes it, and its rows.
struct OpenedCommandFile {
    QString fileName;
    CommandRows rows;
};

// Reads the file whole, so that one failing half-way changes nothing; nothing when there is no
// such file. Raises EInOutError when it cannot be opened or read.
std::optional<OpenedCommandFile> OpenCommandFile(const QString& path);

// The lines a save writes: name;command;data for each row, except rows whose three fields are
// empty.
QStringList CommandFileLines(const CommandRows& rows);
// Replaces the file with the rows, as a whole: a failed save leaves the earlier file untouched.
// Raises EInOutError naming the file when it cannot be written.
void SaveCommandRows(const QString& path, const CommandRows& rows);
