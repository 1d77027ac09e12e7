/*
 * Writes and reads the backlog's tab-separated lines: a reserved line holds a number's claim and
 * time, and a later given or voided line records how it ended. Appends and drains both take the
 * lock file beside the backlog, waiting up to LockWaitMs. Drain parses the whole file, hands each
 * entry on, then rewrites the file or removes it.
 */
#include "register/register_backlog.h"

#include "platform/line_append.h"
#include "platform/shared_file_lock.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray ReservedTag = "reserved";
const QByteArray GivenTag = "given";
const QByteArray VoidedTag = "voided";

// A field of a line: tabs and line breaks would split it.
QByteArray field(const QString& text) {
    QString flat = text;
    // A tab or line break inside a value would change the line's field count, so each becomes a
    // blank.
    flat.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return flat.toUtf8();
}

QString lockPath(const QString& path) {
    return path + QStringLiteral(".lock");
}

// Eight fields: tag, type, number, station, slot, address, job, UTC time; Parse accepts a reserved
// line only with exactly eight.
QByteArray reservedLine(const BacklogEntry& entry) {
    return ReservedTag + '\t' + field(entry.typeCode) + '\t' + QByteArray::number(entry.number) + '\t' +
           field(entry.claim.station) + '\t' + field(entry.claim.slot) + '\t' +
           QByteArray::number(entry.claim.address) + '\t' + field(entry.claim.job) + '\t' +
           entry.reservedAt.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
}

// Given lines carry three fields, voided lines four with the reason last, the counts Parse
// requires.
QByteArray settledLine(const QString& typeCode, int number, RegisterState to, const QString& reason) {
    if (to == RegisterState::Given)
        return GivenTag + '\t' + field(typeCode) + '\t' + QByteArray::number(number) + '\n';
    return VoidedTag + '\t' + field(typeCode) + '\t' + QByteArray::number(number) + '\t' + field(reason) +
           '\n';
}

} // namespace

QString RegisterBacklog::append(const QByteArray& line) {
    SharedFileLock lock(lockPath(path_));
    // Nothing is written when the lock is not taken in time; the message carries the lock's error
    // text.
    if (lock.TryLock(LockWaitMs) != SharedFileLock::Result::Locked)
        return QStringLiteral("%1: занят или недоступен (%2)").arg(path_, lock.ErrorText());
    if (const int error = AppendWholeLine(path_, line, 0664))
        return QStringLiteral("%1: %2").arg(path_, qt_error_string(error));
    return {};
}

QString RegisterBacklog::Reserved(const QString& typeCode, int number, const RegisterClaim& claim) {
    BacklogEntry entry;
    entry.typeCode = typeCode;
    entry.number = number;
    entry.claim = claim;
    entry.reservedAt = QDateTime::currentDateTimeUtc();
    return append(reservedLine(entry));
}

QString RegisterBacklog::Settled(const QString& typeCode, int number, RegisterState to,
                                 const QString& reason) {
    return append(settledLine(typeCode, number, to, reason));
}

QList<BacklogEntry> RegisterBacklog::Parse(const QByteArray& text) {
    QList<BacklogEntry> entries;
    // Linear search; entries stay in the order their reserved lines appear, which is the order
    // Drain hands them on.
    const auto find = [&](const QString& typeCode, int number) -> BacklogEntry* {
        for (BacklogEntry& entry : entries)
            if (entry.typeCode == typeCode && entry.number == number)
                return &entry;
        return nullptr;
    };
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = text.indexOf('\n', at);
        // Trailing bytes with no line break are left unread.
        if (end < 0)
            break; // cut short
        const QList<QByteArray> fields = text.mid(at, end - at).split('\t');
        at = end + 1;
        bool numberOk = false;
        const QString typeCode = QString::fromUtf8(fields.value(1));
        const int number = fields.value(2).toInt(&numberOk);
        // value() gives an empty array for a missing field, so a short line fails here instead of
        // being indexed.
        if (!numberOk || typeCode.isEmpty())
            continue;
        const QByteArray& tag = fields.front();
        if (tag == ReservedTag && fields.size() == 8) {
            // A repeated reserved line for the same number is ignored; the first keeps its claim
            // and time.
            if (find(typeCode, number))
                continue;
            BacklogEntry entry;
            entry.typeCode = typeCode;
            entry.number = number;
            entry.claim = {QString::fromUtf8(fields[3]), QString::fromUtf8(fields[4]), fields[5].toInt(),
                           QString::fromUtf8(fields[6])};
            entry.reservedAt = QDateTime::fromString(QString::fromLatin1(fields[7]), Qt::ISODate);
            entries.append(entry);
        } else if ((tag == GivenTag && fields.size() == 3) || (tag == VoidedTag && fields.size() == 4)) {
            // An outcome with no earlier reserved line is dropped; a later outcome overwrites an
            // earlier one.
            if (BacklogEntry* entry = find(typeCode, number)) {
                entry->outcome = tag == GivenTag ? RegisterState::Given : RegisterState::Voided;
                entry->reason = tag == VoidedTag ? QString::fromUtf8(fields[3]) : QString();
            }
        }
    }
    return entries;
}

QString RegisterBacklog::Drain(const std::function<bool(const BacklogEntry&)>& enter) {
    SharedFileLock lock(lockPath(path_));
    if (lock.TryLock(LockWaitMs) != SharedFileLock::Result::Locked)
        return QStringLiteral("%1: занят или недоступен (%2)").arg(path_, lock.ErrorText());
    QFile file(path_);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(path_, file.errorString());
    const QList<BacklogEntry> entries = Parse(file.readAll());
    file.close();
    QByteArray kept;
    for (const BacklogEntry& entry : entries) {
        if (enter(entry))
            continue;
        // A kept entry is written back as its reserved line plus one outcome line if settled, so
        // parsing again yields the same entry.
        kept += reservedLine(entry);
        if (entry.outcome)
            kept += settledLine(entry.typeCode, entry.number, *entry.outcome, entry.reason);
    }
    if (kept.isEmpty())
        return QFile::remove(path_) ? QString() : QStringLiteral("%1: не удалён").arg(path_);
    QSaveFile rewritten(path_);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old contents in
    // place.
    if (!rewritten.open(QIODevice::WriteOnly) || rewritten.write(kept) != kept.size() || !rewritten.commit())
        return QStringLiteral("%1: %2").arg(path_, rewritten.errorString());
    return {};
}
