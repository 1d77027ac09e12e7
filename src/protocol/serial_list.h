#pragma once
// Serial-number lists: one Windows-1251 text file per device type, "SN_<type code>.TXT" in the
// program's directory, headed by ";Список серийных номеров изделия ..." and holding one line per
// serial number already given out, each beginning with its serial key. Writing a serial number
// is allowed only for a device whose type has such a list and whose present number is not in it.
//
// A list is shared by every station of a production line. A lock file beside it keeps the lookup
// and the append of one program apart from another's, so no two programs give out the same number
// or interleave their lines. The list is never rewritten: an entry goes at its end and reaches the
// disk before the request is sent, and a new list is written beside its place and renamed into
// it, so a failure leaves every earlier entry intact.
#include <QDate>
#include "platform/shared_file_lock.h"

#include <QString>
#include <QStringList>
#include <functional>

// programDir + "SN_" + code + ".TXT". Only the file name is put in upper case: on a
// case-sensitive file system an upper-cased directory would name another (usually missing)
// directory, and on a case-insensitive one it names the same file either way.
QString SerialListPath(const QString& programDir, const QString& typeCode);

// The first line, trimmed of blanks and control characters, begins with the list header.
bool IsSerialListHeader(const QString& firstLine);

// The lines hold a list header and no line whose first 10 characters are the serial key.
bool SerialListPermitsWrite(const QStringList& lines, const QString& serialKey);
// The same over the list file; a missing file permits nothing. Raises EInOutError when the file
// exists but cannot be read.
bool SerialWritePermitted(const QString& listPath, const QString& serialKey);

// The list's own path: links followed (a list not made yet included) and the folder in its
// canonical form, so that stations reaching one list by different paths name one file.
QString ResolvedListPath(const QString& listPath);

class SerialListLock {
public:
    // How long to wait for another program to finish with the list.
    static constexpr int WaitMs = 3000;

    explicit SerialListLock(const QString& listPath);
    ~SerialListLock();
    SerialListLock(const SerialListLock&) = delete;
    SerialListLock& operator=(const SerialListLock&) = delete;

    // Raises EInOutError when the lock cannot be had within WaitMs (or not at all). A lock left
    // by a station that is gone is taken over (see SharedFileLock); TakeoverNote then says whose.
    void Acquire();
    void Release();
    QString TakeoverNote() const { return lock_.TakeoverNote(); }

private:
    SharedFileLock lock_;
};

// The list holds the number in a line after its first; a missing list holds nothing. Raises
// EInOutError when the list exists but cannot be read.
bool SerialListFileHolds(const QString& listPath, int serialNumber);

// Appends the entry unless a line already starts with its key; a missing list is created with
// its head lines and the entry. True when a line was added. Raises EInOutError when the list
// cannot be read or written; nothing already in it is changed then.
bool RecordSerialEntry(const QString& listPath, const QString& entryLine, const QString& modelShortName);

// Chooses the number after the highest in the list and records it (dated) in one hold of the
// list's lock, so that stations sharing the list never choose one number twice. The list must
// exist and carry its header, as for any serial-number write. Raises EInOutError when the list
// cannot be locked, read or written, is no list, or has no number left. choose, when given, is
// asked for the number under the lock with the list's next one (a line's register takes its own
// next number, never below the list's) and raises to refuse.
// takeoverNote, when given, receives the line about a lock taken over from a station that is gone.
int ReserveNextSerial(const QString& listPath, QDate date, const std::function<int(int)>& choose = {},
                      QString* takeoverNote = nullptr);

// The type code a list is named after ("SN_6102.TXT" gives "6102"); empty for another name.
QString SerialListTypeCode(const QString& listPath);
