#include "protocol/serial_list.h"

#include "platform/cp1251_text.h"
#include "platform/errors.h"
#include "protocol/serial_number_rules.h"
#include "protocol/text_trim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int SerialKeyLength = 10;
const QByteArray LineEnd("\r\n");

[[noreturn]] void fail(const QString& reason, const QString& path) {
    throw EInOutError(QStringLiteral("%1: %2").arg(reason, QDir::toNativeSeparators(path)));
}

// Flushing hands the bytes to the system; only this puts them on the disk.
bool syncToDisk(QFileDevice& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

QByteArray encodeLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += EncodeCp1251(line) + LineEnd;
    return bytes;
}

void createList(const QString& givenPath, const QStringList& lines) {
    // Through a link the list is made where the link points, and the link stays.
    const QString listPath = ResolvedListPath(givenPath);
    const QFileInfo info(listPath);
    QTemporaryFile temp(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open())
        fail(temp.errorString(), listPath);
    const QByteArray bytes = encodeLines(lines);
    if (temp.write(bytes) != bytes.size() || !syncToDisk(temp))
        fail(temp.errorString(), listPath);
    temp.close();
    // A temporary file is private to its owner; the list is shared by the stations of a line.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::WriteGroup | QFileDevice::ReadOther);
    // Unlike a save over the old name, a rename never replaces a list that appeared meanwhile.
    if (!temp.rename(listPath))
        fail(temp.errorString(), listPath);
    // The temporary file now is the list: it must outlive this function.
    temp.setAutoRemove(false);
}

} // namespace

QString ResolvedListPath(const QString& listPath) {
    QString path = QFileInfo(listPath).absoluteFilePath();
    // A link is followed even to a list that does not exist yet; a loop of links ends somewhere.
    for (int hops = 0; hops < 32; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        path = info.symLinkTarget();
    }
    const QFileInfo info(path);
    const QString dir = info.absoluteDir().canonicalPath();
    return dir.isEmpty() ? path : QDir(dir).filePath(info.fileName());
}

// Every station that reaches the list, by whatever path, locks the same file beside it.
SerialListLock::SerialListLock(const QString& listPath)
    : lock_(ResolvedListPath(listPath) + QStringLiteral(".lock")) {}

SerialListLock::~SerialListLock() {
    Release();
}

void SerialListLock::Acquire() {
    switch (lock_.TryLock(WaitMs)) {
    case SharedFileLock::Result::Locked:
        return;
    case SharedFileLock::Result::InUse:
        fail(QStringLiteral("The list is in use"), lock_.FileName());
    case SharedFileLock::Result::Failed:
        fail(QStringLiteral("Cannot lock the list"), lock_.FileName());
    }
}

void SerialListLock::Release() {
    lock_.Unlock();
}

bool SerialListFileHolds(const QString& listPath, int serialNumber) {
    if (!QFileInfo::exists(listPath))
        return false;
    return SerialListHolds(ReadCp1251Lines(listPath), serialNumber);
}

bool RecordSerialEntry(const QString& listPath, const QString& entryLine, const QString& modelShortName) {
    if (!QFileInfo::exists(listPath)) {
        createList(listPath, NewSerialListHead(modelShortName) << entryLine);
        return true;
    }
    QFile file(listPath);
    if (!file.open(QIODevice::ReadWrite))
        fail(file.errorString(), listPath);
    const QByteArray existing = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString(), listPath);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    if (SerialListHasEntryKey(DecodeCp1251(existing).split(lineEnd), entryLine))
        return false;
    QByteArray bytes = EncodeCp1251(entryLine) + LineEnd;
    // A last line without its end would otherwise run into the entry.
    if (!existing.isEmpty() && !existing.endsWith('\n') && !existing.endsWith('\r'))
        bytes.prepend(LineEnd);
    if (!file.seek(existing.size()) || file.write(bytes) != bytes.size() || !syncToDisk(file)) {
        const QString reason = file.errorString();
        // No piece of the entry stays behind to spoil the next one.
        file.resize(existing.size());
        fail(reason, listPath);
    }
    return true;
}

QString SerialListPath(const QString& programDir, const QString& typeCode) {
    return programDir + ("SN_" + typeCode + ".TXT").toUpper();
}

bool IsSerialListHeader(const QString& firstLine) {
    const QString header = QStringLiteral(";Список серийных номеров изделия");
    return TrimBlanksAndControls(firstLine).left(header.size()) == header;
}

bool SerialListPermitsWrite(const QStringList& lines, const QString& serialKey) {
    if (lines.isEmpty() || !IsSerialListHeader(lines.first()))
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].left(SerialKeyLength) == serialKey)
            return false;
    }
    return true;
}

bool SerialWritePermitted(const QString& listPath, const QString& serialKey) {
    if (!QFileInfo(listPath).isFile())
        return false;
    return SerialListPermitsWrite(ReadCp1251Lines(listPath), serialKey);
}

int ReserveNextSerial(const QString& listPath, QDate date, const std::function<int(int)>& choose,
                      QString* takeoverNote) {
    SerialListLock lock(listPath);
    lock.Acquire();
    if (takeoverNote)
        *takeoverNote = lock.TakeoverNote();
    if (!QFileInfo(listPath).isFile())
        fail(QStringLiteral("No serial-number list"), listPath);
    const QStringList lines = ReadCp1251Lines(listPath);
    if (lines.isEmpty() || !IsSerialListHeader(lines.first()))
        fail(QStringLiteral("Not a serial-number list"), listPath);
    const std::optional<int> next = NextSerialNumber(lines);
    if (!next)
        fail(QStringLiteral("No serial number left in the list"), listPath);
    const int number = choose ? choose(*next) : *next;
    // The list exists, so no head lines are needed.
    RecordSerialEntry(listPath, SerialEntryLine(QString::number(number), date), QString());
    return number;
}

QString SerialListTypeCode(const QString& listPath) {
    const QString name = QFileInfo(listPath).fileName().toUpper();
    if (!name.startsWith(QStringLiteral("SN_")) || !name.endsWith(QStringLiteral(".TXT")))
        return {};
    return name.mid(3, name.size() - 7);
}
