#pragma once
// The serial-number list on disk, shared by every station of a production line. A lock file
// beside the list keeps the lookup and the append of one program apart from another's, so no
// two programs give out the same number or interleave their lines. The list is never rewritten:
// an entry goes at its end and reaches the disk before the request is sent, and a new list is
// written beside its place and renamed into it, so a failure leaves every earlier entry intact.
#include <QLockFile>
#include <QString>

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

    // Raises EInOutError when the lock cannot be had within WaitMs (or not at all).
    void Acquire();
    void Release();

private:
    QLockFile lock_;
};

// The list holds the number in a line after its first; a missing list holds nothing. Raises
// EInOutError when the list exists but cannot be read.
bool SerialListFileHolds(const QString& listPath, int serialNumber);

// Appends the entry unless a line already starts with its key; a missing list is created with
// its head lines and the entry. True when a line was added. Raises EInOutError when the list
// cannot be read or written; nothing already in it is changed then.
bool RecordSerialEntry(const QString& listPath, const QString& entryLine, const QString& modelShortName);
