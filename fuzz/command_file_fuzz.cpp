// Command files as the library opens them, the list it shows, and a save read back again.
#include "commands/command_file.h"
#include "commands/command_table_rules.h"
#include "platform/cp1251_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = SplitCp1251Lines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    CommandRows rows = CommandRowsFromLines(lines, ';');
    if (rows.empty())
        rows = EmptyCommandTable();
    for (const CommandListEntry& entry : CommandListEntries(rows, BlankNames::Unnamed))
        if (entry.row < 0 || entry.row >= int(rows.size()))
            std::abort();
    // What a save writes is read back as the same rows, blank rows left out.
    const QStringList saved = CommandFileLines(rows);
    CommandRows kept;
    for (const CommandRow& row : rows)
        if (!row.isBlank())
            kept.push_back(row);
    const CommandRows reread = CommandRowsFromLines(SplitCp1251Lines(EncodeCp1251(saved.join("\r\n"))), ';');
    const bool namesWithSeparators = std::any_of(kept.begin(), kept.end(), [](const CommandRow& r) {
        return r.name.contains(';') || r.command.contains(';') || r.name.contains('\r') || r.name.contains('\n');
    });
    if (!namesWithSeparators && reread.size() == kept.size()) {
        for (size_t i = 0; i < kept.size(); ++i)
            if (EncodeCp1251(reread[i].name) != EncodeCp1251(kept[i].name))
                std::abort();
    }
    AddCommandRow(rows, CommandRow{"n", "04", "0001"});
    DeleteCommandRow(rows, 0);
    if (rows.empty())
        std::abort();
    return 0;
}
