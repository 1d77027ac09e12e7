#pragma once
// The command table's rules: it never runs out of rows, which rows the list shows and under which
// number, and how adding and deleting change it.
#include "commands/command_file.h"

#include <QString>
#include <vector>

// The table holding no command: one row with three empty fields.
CommandRows EmptyCommandTable();
// True for the empty state above.
bool IsEmptyCommandTable(const CommandRows& rows);

struct CommandListEntry {
    int row = 0;  // the table row the entry stands for, counted from 0
    QString text; // "n name", n counted from 1
};

enum class BlankNames { Unnamed, Named };

// One entry for each row with a name, in table order. With BlankNames::Unnamed a name made only of
// blanks counts as no name (as after opening a file); with Named only an empty name does.
std::vector<CommandListEntry> CommandListEntries(const CommandRows& rows, BlankNames blankNames);

// Adds a command: into the single row of an empty table, else as a new last row. A table whose
// only row has no name but a command or data keeps that row.
void AddCommandRow(CommandRows& rows, const CommandRow& row);
// Removes the row; later rows move up. The last row leaves the table in its empty state.
void DeleteCommandRow(CommandRows& rows, int row);
