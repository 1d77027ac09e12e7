#include "platform/shared_file_lock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

void writeLock(const QString& path, const QByteArray& content, qint64 minutesFromNow) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(minutesFromNow * 60),
                                 QFileDevice::FileModificationTime));
}

qint64 deadPid() {
    QProcess process;
    process.start("true", {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

} // namespace

// A station of another host that died holding the lock: taken over once the file has not changed
// for the stale time, whether its time stamp lies minutes ahead or behind; the log line names the
// host and the process.
TEST(SharedFileLock, AnAbandonedLockOfAnotherHostIsTakenOverAfterTheStaleTimeWhateverItsTime) {
    QTemporaryDir dir;
    for (const qint64 minutes : {10, -10}) {
        const QString path = dir.path() + "/SN_6102.TXT.lock";
        writeLock(path, "4242\nkonfigurator\nstation-b\ntoken\n7\n", minutes);
        SharedFileLock lock(path, 1000);
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(lock.TryLock(2000), SharedFileLock::Result::Locked) << minutes;
        EXPECT_GE(clock.elapsed(), 1000) << minutes;
        EXPECT_TRUE(lock.TakeoverNote().contains("station-b")) << lock.TakeoverNote().toStdString();
        EXPECT_TRUE(lock.TakeoverNote().contains("4242"));
        lock.Unlock();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// A live station of another host keeps its lock however its time stamp is off: the waiter gives up
// ("in use") and the holder's file is untouched.
TEST(SharedFileLock, ALiveLockOfAnotherHostIsNeverTakenOverWhateverItsTime) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/SN_6102.TXT.lock";
    SharedFileLock holder(path, SharedFileLock::DefaultStaleAfterMs, "station-b");
    ASSERT_EQ(holder.TryLock(0), SharedFileLock::Result::Locked);
    std::atomic<bool> done{false};
    std::thread skew([&] {
        for (int i = 0; !done; ++i) {
            QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(i % 2 ? 600 : -600),
                                    QFileDevice::FileModificationTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    SharedFileLock waiter(path, 5000);
    EXPECT_EQ(waiter.TryLock(6000), SharedFileLock::Result::InUse);
    done = true;
    skew.join();
    EXPECT_TRUE(waiter.TakeoverNote().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("station-b"));
}

// On this host the process itself is asked: one that is gone loses its lock at once, one that
// runs keeps it even when its file never changes (an earlier version's lock has no heartbeat).
TEST(SharedFileLock, OnThisHostTheHoldersProcessDecides) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.lock";
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    writeLock(path, QByteArray::number(deadPid()) + "\nkonfigurator\n" + host + "\n", 0);
    SharedFileLock lock(path, 60000);
    ASSERT_EQ(lock.TryLock(0), SharedFileLock::Result::Locked);
    EXPECT_FALSE(lock.TakeoverNote().isEmpty());
    lock.Unlock();

    writeLock(path, QByteArray::number(QCoreApplication::applicationPid()) + "\nkonfigurator\n" + host + "\n", -10);
    SharedFileLock waiter(path, 100);
    EXPECT_EQ(waiter.TryLock(500), SharedFileLock::Result::InUse);
}

// Waiters of another host meeting one abandoned lock: one takes it over, the others wait for it;
// never two hold it at once.
TEST(SharedFileLock, WaitersTakingOverTogetherNeverHoldItTwice) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.lock";
    writeLock(path, "4242\nkonfigurator\nstation-b\ntoken\n1\n", 0);
    std::atomic<int> holding{0};
    std::atomic<int> most{0};
    std::atomic<int> locked{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&, i] {
            SharedFileLock lock(path, 300, QString("station-%1").arg(i));
            if (lock.TryLock(20000) != SharedFileLock::Result::Locked)
                return;
            most = std::max(most.load(), ++holding);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            --holding;
            ++locked;
            lock.Unlock();
        });
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(locked, 4);
    EXPECT_EQ(most, 1);
}
