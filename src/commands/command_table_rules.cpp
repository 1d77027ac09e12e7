#include "commands/command_table_rules.h"

CommandRows EmptyCommandTable() {
    return CommandRows(1);
}

bool IsEmptyCommandTable(const CommandRows& rows) {
    return rows.size() == 1 && rows.front().isBlank();
}

namespace {

bool isBlanksOnly(const QString& text) {
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

} // namespace

std::vector<CommandListEntry> CommandListEntries(const CommandRows& rows, BlankNames blankNames) {
    std::vector<CommandListEntry> entries;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString& name = rows[i].name;
        if (name.isEmpty() || (blankNames == BlankNames::Unnamed && isBlanksOnly(name)))
            continue;
        entries.push_back({int(i), QString::number(i + 1) + ' ' + name});
    }
    return entries;
}

void AddCommandRow(CommandRows& rows, const CommandRow& row) {
    // A lone row counts as free only when it holds nothing at all: an unnamed row read from a
    // file (";04;0001") is still saved back and must not be overwritten.
    if (rows.empty() || IsEmptyCommandTable(rows)) {
        rows.assign(1, row);
        return;
    }
    rows.push_back(row);
}

void DeleteCommandRow(CommandRows& rows, int row) {
    if (row < 0 || row >= int(rows.size()))
        return;
    rows.erase(rows.begin() + row);
    if (rows.empty())
        rows = EmptyCommandTable();
}
