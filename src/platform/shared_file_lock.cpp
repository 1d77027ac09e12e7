#include "platform/shared_file_lock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int PollMs = 20;

struct Holder {
    qint64 pid = 0;
    QString program;
    QString host;
};

Holder holderOf(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    Holder holder;
    holder.pid = lines.value(0).trimmed().toLongLong();
    holder.program = QString::fromUtf8(lines.value(1).trimmed());
    holder.host = QString::fromUtf8(lines.value(2).trimmed());
    return holder;
}

std::optional<QByteArray> readLock(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A process of this host that no longer runs.
bool processGone(const Holder& holder) {
    return holder.pid > 0 && ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH;
}

// Creates the file only if it does not exist; false with an empty error when it does.
bool createExclusive(const QString& path, const QByteArray& content, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    if (fd < 0) {
        if (errno != EEXIST)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool written = ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
    ::fsync(fd);
    ::close(fd);
    if (!written) {
        ::unlink(QFile::encodeName(path).constData());
        *error = QStringLiteral("cannot write the lock file");
    }
    return written;
}

} // namespace

SharedFileLock::SharedFileLock(const QString& path, int staleAfterMs, const QString& hostName)
    : path_(path), staleAfterMs_(staleAfterMs),
      hostName_(hostName.isEmpty() ? QSysInfo::machineHostName() : hostName) {}

SharedFileLock::~SharedFileLock() {
    Unlock();
}

QByteArray SharedFileLock::content(quint64 beat) const {
    return QStringLiteral("%1\n%2\n%3\n%4\n%5\n")
        .arg(QCoreApplication::applicationPid())
        .arg(QCoreApplication::applicationName(), hostName_, token_)
        .arg(beat)
        .toUtf8();
}

bool SharedFileLock::create() {
    token_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!createExclusive(path_, content(0), &error_))
        return false;
    locked_ = true;
    stop_ = false;
    heart_ = std::make_unique<std::thread>([this] { beat(); });
    return true;
}

// Rewrites the file in place while the lock is held; a file that is gone is never made again.
void SharedFileLock::beat() {
    const QByteArray name = QFile::encodeName(path_);
    for (quint64 count = 1; !stop_; ++count) {
        for (int slept = 0; slept < HeartbeatMs && !stop_; slept += PollMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
        if (stop_)
            return;
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const QByteArray bytes = content(count);
        if (::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0) == bytes.size())
            (void)::ftruncate(fd, bytes.size());
        ::close(fd);
    }
}

void SharedFileLock::Unlock() {
    if (!locked_)
        return;
    stop_ = true;
    if (heart_) {
        heart_->join();
        heart_.reset();
    }
    // Only our own file: one taken over meanwhile (it never should be) is left to its new holder.
    if (const std::optional<QByteArray> now = readLock(path_); now && now->split('\n').value(3) == token_.toUtf8())
        ::unlink(QFile::encodeName(path_).constData());
    locked_ = false;
}

SharedFileLock::Result SharedFileLock::TryLock(int waitMs) {
    if (locked_)
        return Result::Locked;
    error_.clear();
    takeover_.clear();
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer quiet;
    std::optional<QByteArray> seen;
    for (;;) {
        if (create())
            return Result::Locked;
        if (!error_.isEmpty())
            return Result::Failed;
        const std::optional<QByteArray> now = readLock(path_);
        if (!now) // released just now
            continue;
        if (now != seen) {
            seen = now;
            quiet.restart();
        }
        // A holder of this host is asked whether it runs, whatever its file shows; one of another
        // host is judged by its file alone.
        const Holder holder = holderOf(*now);
        const bool here = holder.host == hostName_;
        const bool gone = here ? processGone(holder) : quiet.elapsed() >= staleAfterMs_;
        if (gone && takeOver(*now))
            continue;
        // A live holder is waited for up to waitMs; one of another host that has gone quiet is
        // watched until the stale time says.
        const bool aliveLately = here || quiet.elapsed() < std::min(3 * HeartbeatMs, staleAfterMs_);
        if (waited.elapsed() >= waitMs && aliveLately)
            return Result::InUse;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
}

// One waiter at a time removes an abandoned lock, and only the very file it judged: a lock made
// meanwhile by another waiter differs in its token and stays.
bool SharedFileLock::takeOver(const QByteArray& judged) {
    const QString guard = path_ + QStringLiteral(".takeover");
    QString error;
    if (!createExclusive(guard, content(0), &error)) {
        // A guard left by a waiter that died in these few lines is judged as its lock would be.
        const std::optional<QByteArray> left = readLock(guard);
        if (left != guardSeen_) {
            guardSeen_ = left;
            guardQuiet_.start();
        }
        if (left) {
            const Holder waiter = holderOf(*left);
            if (waiter.host == hostName_ ? processGone(waiter) : guardQuiet_.elapsed() >= staleAfterMs_)
                ::unlink(QFile::encodeName(guard).constData());
        }
        return false;
    }
    const Holder holder = holderOf(judged);
    bool removed = false;
    if (readLock(path_) == judged)
        removed = ::unlink(QFile::encodeName(path_).constData()) == 0;
    ::unlink(QFile::encodeName(guard).constData());
    if (removed)
        takeover_ = QStringLiteral("Блокировка %1 снята: её оставил процесс %2 (%3) на компьютере %4, "
                                   "который перестал её обновлять")
                        .arg(path_)
                        .arg(holder.pid)
                        .arg(holder.program.isEmpty() ? QStringLiteral("?") : holder.program,
                             holder.host.isEmpty() ? QStringLiteral("?") : holder.host);
    return removed;
}
