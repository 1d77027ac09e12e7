/*
 * Holds the command editor's texts and two rules: the command byte proposed from the main window's
 * field, and the check that decides whether a typed name, command and data can be stored.
 * CommandEditRefusal returns on the first check that fails, so the order of its checks decides
 * which single message the user sees.
 */
#include "commands/command_edit_rules.h"

#include "commands/request_field_rules.h"
#include "platform/cp1251_text.h"
#include "protocol/text_trim.h"

const QString CommandEditTexts::NewCommandName = "Новая команда";
const QString CommandEditTexts::CommandOddMessage = "Ошибка в поле Команда";
const QString CommandEditTexts::DataOddMessage = "Ошибка в поле Данные";
const QString CommandEditTexts::NameMissingMessage = "Для сохранения команды необходимо задать ее имя";
const QString CommandEditTexts::CommandMissingMessage =
    "Для сохранения команды необходимо заполнить поле Байт команды";
const QString CommandEditTexts::DataMissingMessage =
    "Для сохранения команды необходимо необходимо заполнить поле Данные";
// The separator of the command file would split such a name into the other fields on reading.
const QString CommandEditTexts::NameSeparatorMessage = "Имя команды не может содержать символ \";\"";
// Command files are Windows-1251: any other character would come back from the file as "?".
const QString CommandEditTexts::NameCodePageMessage =
    "Имя команды содержит символы, которые нельзя сохранить в файле команд (Windows-1251)";

QString ProposedCommandByte(const QString& commandField, bool hex) {
    // Hex text and an empty field are returned untouched and not validated; only decimal text is
    // converted.
    if (commandField.isEmpty() || hex)
        return commandField;
    return DecimalToHexText(commandField);
}

std::optional<QString> CommandEditRefusal(const CommandRow& typed) {
    // Length parity comes first: example, command "1" with an empty name gives CommandOddMessage,
    // not NameMissingMessage.
    if (!typed.command.isEmpty() && typed.command.size() % 2 != 0)
        return CommandEditTexts::CommandOddMessage;
    if (!typed.data.isEmpty() && typed.data.size() % 2 != 0)
        return CommandEditTexts::DataOddMessage;
    // These checks trim first, so a name of blanks counts as missing, while the separator and code
    // page checks below look at the untrimmed name.
    if (TrimBlanksAndControls(typed.name).isEmpty())
        return CommandEditTexts::NameMissingMessage;
    if (TrimBlanksAndControls(typed.command).isEmpty())
        return CommandEditTexts::CommandMissingMessage;
    if (TrimBlanksAndControls(typed.data).isEmpty())
        return CommandEditTexts::DataMissingMessage;
    if (typed.name.contains(u';'))
        return CommandEditTexts::NameSeparatorMessage;
    // A name that changes on a round trip through Windows-1251 holds some character the code page
    // has not.
    if (DecodeCp1251(EncodeCp1251(typed.name)) != typed.name)
        return CommandEditTexts::NameCodePageMessage;
    return std::nullopt;
}
