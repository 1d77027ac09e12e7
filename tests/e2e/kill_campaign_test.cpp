// Killed at any moment while writing, the program never leaves a file half-written: a
// serial-number list keeps every entry it had, each line whole, and a command file is always one
// complete version or the other. A child process writes in a loop and is killed with SIGKILL after
// a random time, again and again; the file is checked after every kill.
#include "commands/command_file.h"
#include "platform/cp1251_text.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_rules.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int killCount() {
    const int wanted = qEnvironmentVariableIntValue("KONF_KILLS");
    return wanted > 0 ? wanted : 1000;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs work in a child until it is killed after up to maxDelayUs microseconds.
template <typename Work> void runAndKill(Work work, int maxDelayUs) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    ::usleep(QRandomGenerator::global()->bounded(maxDelayUs));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

CommandRows versionRows(int rows, const QString& tag) {
    CommandRows out;
    for (int i = 0; i < rows; ++i)
        out.push_back({QStringLiteral("Команда %1 %2").arg(tag).arg(i), "04", "00010002"});
    return out;
}

} // namespace

class KillCampaignTest : public QObject {
    Q_OBJECT

private slots:
    void serialListKeepsEveryEntryWhole() {
        QTemporaryDir dir;
        const QString list = SerialListPath(dir.path() + "/", "6102");
        WriteCp1251Lines(list, NewSerialListHead("10C"));
        const QDate date(2025, 1, 31);
        // A whole entry is exactly the line the program makes for its number.
        const auto whole = [&](const QString& line) {
            const QString digits = line.left(10).remove(' ');
            return digits.size() == 8 && line == SerialEntryLine(QString::number(digits.toInt()), date);
        };
        QStringList before = ReadCp1251Lines(list);
        // The locale's date form is loaded here once, not in every child.
        (void)SerialEntryLine("1", date);
        int appended = 0;
        for (int kill = 0; kill < killCount(); ++kill) {
            const int first = before.size();
            runAndKill(
                [&] {
                    for (int n = first;; ++n) {
                        SerialListLock lock(list);
                        lock.Acquire();
                        RecordSerialEntry(list, SerialEntryLine(QString::number(n), date), "10C");
                    }
                },
                50000);
            const QByteArray bytes = bytesOf(list);
            QVERIFY2(bytes.endsWith("\r\n"), qPrintable(QStringLiteral("kill %1: a line without its end").arg(kill)));
            const QStringList after = ReadCp1251Lines(list);
            QVERIFY2(after.mid(0, before.size()) == before, qPrintable(QStringLiteral("kill %1: an entry was lost").arg(kill)));
            for (qsizetype i = 4; i < after.size(); ++i)
                QVERIFY2(whole(after[i]), qPrintable(QStringLiteral("kill %1: line %2 is '%3'").arg(kill).arg(i).arg(after[i])));
            appended += int(after.size() - before.size());
            before = after;
        }
        qInfo("%d kills, %d entries appended, the list checked intact after each", killCount(), appended);
    }

    void commandFileIsOneWholeVersionOrTheOther() {
        QTemporaryDir dir;
        const QString path = dir.path() + "/commands.tcf";
        const CommandRows small = versionRows(3, "A"), large = versionRows(400, "B");
        SaveCommandRows(path, small);
        const QByteArray smallBytes = bytesOf(path);
        SaveCommandRows(path, large);
        const QByteArray largeBytes = bytesOf(path);
        int seenSmall = 0, seenLarge = 0;
        for (int kill = 0; kill < killCount(); ++kill) {
            runAndKill(
                [&] {
                    for (int i = 0;; ++i)
                        SaveCommandRows(path, i % 2 ? small : large);
                },
                5000);
            const QByteArray now = bytesOf(path);
            QVERIFY2(now == smallBytes || now == largeBytes,
                     qPrintable(QStringLiteral("kill %1: %2 bytes, neither version").arg(kill).arg(now.size())));
            (now == smallBytes ? seenSmall : seenLarge)++;
        }
        qInfo("%d kills: the file held the short version %d times, the long one %d times, never anything else",
              killCount(), seenSmall, seenLarge);
    }
};

QTEST_GUILESS_MAIN(KillCampaignTest)
#include "kill_campaign_test.moc"
