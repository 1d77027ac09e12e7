#pragma once
// The command editor's rules without its window: what it proposes and what its OK accepts.
#include "commands/command_file.h"

#include <QString>
#include <optional>

struct CommandEditTexts {
    static const QString NewCommandName;
    static const QString CommandOddMessage;
    static const QString DataOddMessage;
    static const QString NameMissingMessage;
    static const QString CommandMissingMessage;
    static const QString DataMissingMessage;
    static const QString NameSeparatorMessage;
    static const QString NameCodePageMessage;
};

// The command byte proposed for a new command from the main window's command field: empty stays
// empty, hex text is taken as it is, decimal text becomes upper-case hex with at least two digits
// (43 gives 2B, 300 gives 12C). Raises EConvertError for decimal text that is not a number.
QString ProposedCommandByte(const QString& commandField, bool hex);

// The message of the first check the editor's fields fail, in the order OK checks them, or nothing
// when they can be stored as typed.
std::optional<QString> CommandEditRefusal(const CommandRow& typed);
