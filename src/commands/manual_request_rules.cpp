/*
 * Builds a hand-composed request from the address, command and data fields. Decimal byte fields
 * are turned into hex text, and the result is either the request or the first refusal, with the
 * field to focus when one applies.
 */
#include "commands/manual_request_rules.h"

#include "link/frame.h"

const QString ManualRequestTexts::AddressTooBigMessage = "Адрес не может превышать 255(DEC)!";
const QString ManualRequestTexts::CommandTooBigMessage = "Команда не может быть больше 255(DEC)!";
const QString ManualRequestTexts::OddLengthMessage = "Некорректный ввод данных!";
const QString ManualRequestTexts::AddressEmptyMessage = "Поле Адрес пусто!";
const QString ManualRequestTexts::CommandEmptyMessage = "Поле Команда пусто!";

std::optional<QString> RequestByteHex(const QString& text, bool hex) {
    if (hex || text.isEmpty())
        return text;
    const int value = StrToInt(text);
    // A decimal value above MaxRequestByte gives nothing, which BuildManualRequest turns into its
    // too-big message; StrToInt's conversion error reaches the caller.
    if (value > MaxRequestByte)
        return std::nullopt;
    return HexByte(value);
}

std::variant<ManualRequest, ManualRequestRefusal> BuildManualRequest(const ManualRequestFields& fields) {
    const std::optional<QString> address = RequestByteHex(fields.address, fields.addressHex);
    if (!address)
        return ManualRequestRefusal{ManualRequestTexts::AddressTooBigMessage, std::nullopt};
    const std::optional<QString> command = RequestByteHex(fields.command, fields.commandHex);
    if (!command)
        return ManualRequestRefusal{ManualRequestTexts::CommandTooBigMessage, std::nullopt};
    // Parity is checked on the three texts together, before emptiness: example, hex address "1"
    // with command "03" gives length 3, so the odd-length message comes even though neither byte
    // is empty.
    if ((address->size() + command->size() + fields.data.size()) % 2 != 0)
        return ManualRequestRefusal{ManualRequestTexts::OddLengthMessage, std::nullopt};
    if (address->isEmpty())
        return ManualRequestRefusal{ManualRequestTexts::AddressEmptyMessage, RequestField::Address};
    if (command->isEmpty())
        return ManualRequestRefusal{ManualRequestTexts::CommandEmptyMessage, RequestField::Command};
    return ManualRequest{*address, *command, fields.data};
}
