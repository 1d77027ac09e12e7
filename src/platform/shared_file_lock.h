#pragma once
// A lock file that stations on several hosts can share in a network folder. Whoever holds it
// rewrites it every second (a heartbeat) from a thread of its own, so it shows it is alive even
// while the holder waits on a slow share. A waiter never compares times from the file or from
// another host's clock: it takes a lock over only when its holder is a process of this host that
// is gone, or when the file has not changed for StaleAfterMs by the waiter's own monotonic clock.
// The takeover itself is one waiter's at a time (a second lock file, "<path>.takeover"), and it
// removes the lock only if it is still the very file that was judged abandoned.
//
// The file's first three lines are those of QLockFile (process id, program name, host name), so a
// lock left by an earlier version of the program is read as well.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <optional>
#include <atomic>
#include <memory>
#include <thread>

class SharedFileLock {
public:
    static constexpr int HeartbeatMs = 1000;
    static constexpr int DefaultStaleAfterMs = 10000;

    // hostName: this host's name as written in the file and compared with a holder's (the
    // system's by default).
    explicit SharedFileLock(const QString& path, int staleAfterMs = DefaultStaleAfterMs,
                            const QString& hostName = {});
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    enum class Result { Locked, InUse, Failed };
    // Waits up to waitMs for a live holder; a holder that looks gone is waited for until it has
    // been quiet for the stale time, however long that is beyond waitMs.
    Result TryLock(int waitMs);
    void Unlock();
    bool IsLocked() const { return locked_; }

    const QString& FileName() const { return path_; }
    // After a Failed: why. After a takeover: the line that names the host and process whose lock
    // was taken over (empty when there was none).
    const QString& ErrorText() const { return error_; }
    const QString& TakeoverNote() const { return takeover_; }

private:
    bool create();
    void beat();
    QByteArray content(quint64 beat) const;
    bool takeOver(const QByteArray& judged);

    QString path_;
    int staleAfterMs_;
    QString hostName_;
    bool locked_ = false;
    QString token_;
    QString error_;
    QString takeover_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<std::thread> heart_;
    // A takeover guard left by a waiter of another host that died holding it.
    std::optional<QByteArray> guardSeen_;
    QElapsedTimer guardQuiet_;
};
