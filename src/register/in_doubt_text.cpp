/*
 * Builds the status bar's line and tooltip for numbers in doubt, both empty for an empty list. The
 * line names at most the first three entries, puts the total before them when there is more than
 * one, and ends with an ellipsis when some were left out. The tooltip lists every entry with its
 * type code.
 */
#include "register/in_doubt_text.h"

#include <QStringList>

namespace {

constexpr int ShownNumbers = 3;

QString entryText(const RegisterEntry& entry) {
    return QStringLiteral("%1 (адрес %2)").arg(entry.number).arg(entry.claim.address);
}

} // namespace

QString InDoubtText(const QList<RegisterEntry>& inDoubt) {
    if (inDoubt.isEmpty())
        return {};
    QStringList shown;
    for (qsizetype i = 0; i < inDoubt.size() && i < ShownNumbers; ++i)
        shown << entryText(inDoubt.at(i));
    QString text = QStringLiteral("Под вопросом в регистре: ");
    // With five entries the line reads "5 — ", three entries, then ", …"; a single entry gets no
    // count.
    if (inDoubt.size() > 1)
        text += QStringLiteral("%1 — ").arg(inDoubt.size());
    text += shown.join(QStringLiteral(", "));
    if (inDoubt.size() > ShownNumbers)
        text += QStringLiteral(", …");
    return text;
}

QString InDoubtToolTip(const QList<RegisterEntry>& inDoubt) {
    if (inDoubt.isEmpty())
        return {};
    QStringList lines{
        QStringLiteral("Номера зарезервированы в регистре, но устройства не подтвердили запись:")};
    for (const RegisterEntry& entry : inDoubt)
        lines << QStringLiteral("тип %1: %2").arg(entry.typeCode, entryText(entry));
    lines << QStringLiteral("Опросите устройство по его адресу: прочитанный серийный номер отметит номер "
                            "выданным или аннулированным.");
    return lines.join(u'\n');
}
