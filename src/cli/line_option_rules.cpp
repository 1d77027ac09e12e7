/*
 * Checks the line options from the command line and turns each into a position in the matching
 * list of PortChoice. A baud rate not in the list is handed back instead.
 */
#include "cli/line_option_rules.h"

namespace {

QString badValue(const QString& option, const QString& value, const QString& allowed) {
    return QStringLiteral("Неверное значение %1: \"%2\" (допустимо: %3)").arg(option, value, allowed);
}

// A word's position in the dialog's list; the words stand for the list's entries in its order.
std::optional<int> positionOf(const QStringList& words, const QString& value) {
    // Matching ignores case and surrounding spaces, so " None " finds "none".
    const qsizetype position = words.indexOf(value.trimmed().toLower());
    if (position < 0)
        return std::nullopt;
    return int(position);
}

} // namespace

QString ApplyLineOptions(const LineOptions& options, PortChoice& choice,
                         std::optional<int>& baudOutsideList) {
    baudOutsideList.reset();
    if (options.baud) {
        bool number = false;
        // The speed must parse as a positive integer, so "9600abc" and "0" are refused.
        const int baud = options.baud->trimmed().toInt(&number);
        if (!number || baud <= 0)
            return badValue("--baud", *options.baud, QStringLiteral("скорость в бит/с, например 9600"));
        if (const std::optional<int> position = BaudRatePosition(baud))
            choice.SetPosition(PortList::BoudRate, *position);
        else
            baudOutsideList = baud;
    }
    // Each list's words in the order of its entries (see PortLists()).
    struct Listed {
        const std::optional<QString>& value;
        const char* option;
        PortList list;
        QStringList words;
    };
    // Each word's index is the position passed to SetPosition, so --parity odd sets Parity to
    // position 1. Reordering a list here changes which entry is chosen.
    const Listed listed[] = {
        {options.dataBits, "--data-bits", PortList::BitsSize, {"7", "8"}},
        {options.parity, "--parity", PortList::Parity, {"even", "odd", "none", "mark", "space"}},
        {options.stopBits, "--stop-bits", PortList::StopBits, {"1", "1.5", "2"}},
        {options.flow, "--flow", PortList::Streem, {"software", "hardware", "none"}},
    };
    // Options are checked in this order and the first bad one ends the call, leaving the positions
    // already set in choice.
    for (const Listed& each : listed) {
        if (!each.value)
            continue;
        const std::optional<int> position = positionOf(each.words, *each.value);
        if (!position)
            return badValue(QString::fromLatin1(each.option), *each.value,
                            each.words.join(QStringLiteral(", ")));
        choice.SetPosition(each.list, *position);
    }
    return {};
}
