// A slot's adapter lost in the middle of a job, again and again: the simulator behind one slot is
// killed during its upload or between the reservation of its serial number and the write, while a
// second slot runs the same job beside it. The lost slot's record names the stage and the exit
// code, the other slot's device is done, and the results file and the serial-number list stay whole.
#include "intel_hex_image.h"
#include "link/function_codes.h"
#include "platform/cp1251_text.h"
#include "sim_process.h"
#include "station/results_file.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <set>

namespace {

constexpr int Records = 64;

// Kills of each kind. Each takes about two seconds; the campaign of record runs with
// KONF_SLOT_KILLS=50 (see bench/README.md).
int rounds() {
    const int wanted = qEnvironmentVariableIntValue("KONF_SLOT_KILLS");
    return wanted > 0 ? wanted : 20;
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Request frames of the loader the simulator received (logged as spaced hex: address, function).
qsizetype loaderFrames(const SimProcess& sim) {
    const QStringList requests = sim.loggedRequests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const QString& line) { return line.mid(3, 2) == Fn::Text(Fn::Loader); });
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}

// Polls the condition every millisecond: the moments to hit last tens of milliseconds.
template <typename Condition> bool waitFor(Condition condition, int ms = 30000) {
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

class StationFaultCampaignTest : public QObject {
    Q_OBJECT

    QTemporaryDir program;
    QString results() const { return program.path() + "/results.jsonl"; }
    QString list() const { return program.path() + "/SN_6102.TXT"; }

    void startJob(QProcess& cli, const QString& job, const QString& port, const QString& slot, int address) {
        cli.start(KONFIGURATOR_CLI_BIN,
                  {"run", program.path() + "/" + job, "--address", QString::number(address), "--port", port,
                   "--slot", slot, "--results", results(), "--program-dir", program.path()});
        QVERIFY(cli.waitForStarted());
    }

    // One round: the bystander flashes and takes a number; the victim runs `job` and its simulator
    // is killed once `killNow` holds.
    void round(int index, const QString& job, const std::function<bool(const SimProcess&)>& killNow,
               SimProcess& bystander) {
        QTemporaryDir victimDir;
        SimProcess victim(victimDir.path(), {"--baud", "115200", "--reaction", "0", "--device",
                                             QString("1:10C:%1").arg(6000000 + index)});
        QVERIFY(victim.waitReady());
        QProcess byCli;
        QProcess victimCli;
        startJob(byCli, "whole.job", bystander.linkPath, "B", index + 1);
        startJob(victimCli, job, victim.linkPath, "V", 1);
        QVERIFY2(waitFor([&] { return killNow(victim) || victimCli.state() == QProcess::NotRunning; }),
                 "the moment to kill never came");
        victim.process.kill();
        QVERIFY(victimCli.waitForFinished(60000) && byCli.waitForFinished(60000));
        QVERIFY2(byCli.exitCode() == 0, byCli.readAllStandardError().constData());
        const int exit = victimCli.exitCode();
        QVERIFY2(exit == 3 || exit == 4,
                 (victimCli.readAllStandardOutput() + victimCli.readAllStandardError()).constData());
    }

    void checkFiles(int expectedRecords, const QString& stage, int victims) {
        const ResultsFileReading reading = ReadResultsFile(results());
        QVERIFY(reading.error.isEmpty());
        QVERIFY(reading.tornLines.empty());
        QCOMPARE(static_cast<int>(reading.records.size()), expectedRecords);
        int lost = 0;
        for (const QJsonObject& record : reading.records) {
            const QJsonArray stages = record.value("stages").toArray();
            if (record.value("slot").toString() == "B") {
                QCOMPARE(record.value("exit_code").toInt(), 0);
                continue;
            }
            const int exit = record.value("exit_code").toInt();
            QVERIFY2(exit == 3 || exit == 4, qPrintable(QString::number(exit)));
            QCOMPARE(record.value("result").toString(), exit == 3 ? "port" : "no-answer");
            const QJsonObject last = stages.last().toObject();
            lost += last.value("name").toString() == stage && last.value("result") == record.value("result");
        }
        QCOMPARE(lost, victims);
        // Every line of the list whole and every number in it once.
        std::set<int> numbers;
        const QStringList lines = ReadCp1251Lines(list());
        for (const QString& line : lines.mid(2)) {
            QVERIFY2(line.size() > 10 && line[10] == '\t', qPrintable(line));
            QVERIFY2(numbers.insert(line.left(10).remove(' ').toInt()).second, qPrintable(line));
        }
    }

private slots:
    void initTestCase() {
        put(program.path() + "/fw.hex", JoinLines(IntelHexImage(Records)));
        put(program.path() + "/whole.job", "flash fw.hex\nserial next\n");
        put(program.path() + "/serial.job", "serial next\n");
        put(list(), EncodeCp1251(";Список серийных номеров изделия 10C\r\n;\r\n00 000 041\t01.01.2024\r\n"));
    }

    void aSlotLostMidFlashOrMidSerialLeavesTheOtherSlotAndTheFilesWhole() {
        QTemporaryDir bystanderDir;
        QStringList devices{"--baud", "115200", "--reaction", "0"};
        for (int address = 1; address <= 2 * rounds(); ++address)
            devices << "--device" << QString("%1:10C:%2").arg(address).arg(7000000 + address);
        SimProcess bystander(bystanderDir.path(), devices);
        QVERIFY(bystander.waitReady());
        bystander.WriteSettings(program.path(), 10);

        // Mid-flash: after the start request and a random number of the image's records reached
        // the device.
        for (int index = 0; index < rounds(); ++index) {
            const int records = 1 + QRandomGenerator::global()->bounded(Records - 1);
            round(
                index, "whole.job", [&](const SimProcess& sim) { return loaderFrames(sim) > records + 1; },
                bystander);
            if (QTest::currentTestFailed())
                return;
        }
        checkFiles(2 * rounds(), "flash", rounds());
        if (QTest::currentTestFailed())
            return;

        // Mid-serial: the victim's number is in the list (the bystander's comes after its upload),
        // its frame not yet answered.
        for (int index = rounds(); index < 2 * rounds(); ++index) {
            const qint64 before = sizeOf(list());
            round(
                index, "serial.job", [&](const SimProcess&) { return sizeOf(list()) > before; }, bystander);
            if (QTest::currentTestFailed())
                return;
        }
        checkFiles(4 * rounds(), "serial", rounds());
    }
};

QTEST_GUILESS_MAIN(StationFaultCampaignTest)
#include "station_fault_campaign_test.moc"
