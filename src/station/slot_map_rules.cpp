/*
 * Parses slot maps. Each significant line is split into a slot name and a port, checked, and
 * appended in the file's order; the first bad line ends the parse with its number. Each new entry
 * is compared with every earlier one, so slot names and ports stay unique. LoadSlotMap runs the
 * same parser over a file.
 */
#include "station/slot_map_rules.h"

#include <QRegularExpression>

namespace {

using SlotMap = std::vector<SlotPort>;

StationParsed<SlotMap> Failed(int line, const QString& message) {
    return {std::nullopt, {line, message}};
}

} // namespace

StationParsed<SlotMap> ParseSlotMap(const QString& text) {
    // Anchored at both ends, so "A 1" or "A/1" fail. It is static, so it is compiled once.
    static const QRegularExpression slotName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    SlotMap map;
    for (const StationLine& line : SignificantLines(text)) {
        const std::optional<KeyValue> pair = SplitKeyValue(line.text);
        if (!pair)
            return Failed(line.number,
                          QStringLiteral("ожидается «слот = порт», а стоит «%1»").arg(line.text));
        const QString slot = pair->key;
        const QString port = pair->value;
        if (!slotName.match(slot).hasMatch())
            return Failed(line.number,
                          QStringLiteral("имя слота «%1»: только буквы, цифры, «-», «_» и «.»").arg(slot));
        if (port.isEmpty())
            return Failed(line.number, QStringLiteral("у слота «%1» не указан порт").arg(slot));
        // The slot name is checked before the port, so a line repeating both reports the slot.
        // Ports are compared as written, so two spellings of one adapter both pass.
        for (const SlotPort& earlier : map) {
            if (earlier.slot == slot)
                return Failed(line.number,
                              QStringLiteral("слот «%1» уже задан в строке %2").arg(slot).arg(earlier.line));
            if (earlier.port == port)
                return Failed(line.number, QStringLiteral("порт «%1» уже отдан слоту «%2» в строке %3")
                                               .arg(port, earlier.slot)
                                               .arg(earlier.line));
        }
        // The line number is kept for later duplicate messages.
        map.push_back({slot, port, line.number});
    }
    if (map.empty())
        return Failed(0, QStringLiteral("в карте нет ни одного слота"));
    return {map, {}};
}

StationParsed<SlotMap> LoadSlotMap(const QString& path) {
    return LoadStationFile<SlotMap>(path, ParseSlotMap);
}
