// konfigurator-cli's run on several slots at once: each slot a korvanta-sim on its own
// pseudo-terminal, the slots sharing one program directory, serial list and results file.
#include "cli_process.h"
#include "intel_hex_image.h"
#include "platform/cp1251_text.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A station: a program directory with a serial list and a job, and one simulated device (at
// address 3, type 10C) per slot, each on its own pseudo-terminal.
struct Station {
    explicit Station(int devices) {
        for (int i = 0; i < devices; ++i) {
            simDirs.push_back(std::make_unique<QTemporaryDir>());
            sims.push_back(std::make_unique<SimProcess>(simDirs.back()->path(),
                                                        QStringList{"--device", "3:10C:1111111"}));
        }
        put("SN_6102.TXT",
            EncodeCp1251(";Список серийных номеров изделия 10C\r\n;\r\n00 000 041\t01.01.2024\r\n"));
        // The wait in the middle keeps every slot's first stage ahead of any slot's second when
        // the slots run at once; one after another they could not be.
        put("short.job", "set-clock now\nwait-app 10000\nserial next\nverify\n");
    }
    bool ready() {
        for (const auto& sim : sims)
            if (!sim->waitReady())
                return false;
        sims.front()->WriteSettings(dir.path());
        return true;
    }
    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString path(const QString& name) const { return dir.path() + '/' + name; }
    QStringList run() const {
        return {"run",           path("short.job"), "--address", "3",
                "--program-dir", dir.path(),        "--results", path("results.jsonl")};
    }
    QList<QJsonObject> records() const {
        QFile file(path("results.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return JsonLines(QString::fromUtf8(file.readAll()));
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QTemporaryDir>> simDirs;
    std::vector<std::unique_ptr<SimProcess>> sims;
};

// The index of the first plain line of the slot's stage, -1 when none.
int lineOf(const QStringList& lines, const QString& slot, const QString& stage) {
    return int(
        lines.indexOf(QRegularExpression('^' + QRegularExpression::escape(slot + ": " + stage) + " .*")));
}

} // namespace

class CliSlotsTest : public QObject {
    Q_OBJECT

private slots:
    // On a terminal each slot keeps one line, drawn over in place: the stage under way, how far
    // the upload is with the time it still needs, then the result. No JSON of the slots' own
    // processes reaches the screen.
    void onATerminalEachSlotLineShowsItsStageProgressAndTimeLeft() {
        Station station(2);
        QVERIFY(station.ready());
        station.put("fw.hex", JoinLines(IntelHexImage(48)));
        station.put("flash.job", "flash fw.hex\nset-clock now\n");
        QStringList arguments = station.run();
        arguments[1] = station.path("flash.job");
        for (const auto& sim : station.sims)
            arguments << "--port" << sim->linkPath;
        QString command = QString(KONFIGURATOR_CLI_BIN);
        for (const QString& argument : arguments)
            command += " '" + argument + "'";
        // script(1) gives the program a terminal for its output.
        QProcess terminal;
        terminal.start("script", {"-q", "-e", "-c", command, "/dev/null"});
        QVERIFY(terminal.waitForFinished(120000));
        const QString screen = QString::fromUtf8(terminal.readAllStandardOutput());
        QVERIFY2(terminal.exitCode() == 0, qPrintable(screen));
        QVERIFY2(screen.contains("\x1b[2A"), qPrintable(screen));
        QVERIFY2(screen.contains(QRegularExpression("flash: \\d+ из \\d+, осталось \\d+:\\d\\d")),
                 qPrintable(screen));
        QVERIFY2(screen.contains(QRegularExpression("set-clock…")), qPrintable(screen));
        // The last drawing of the two lines: both slots done.
        const QString last = screen.mid(screen.lastIndexOf("\x1b[2A"));
        QCOMPARE(last.count("готово; set-clock ok"), 2);
        QVERIFY2(!screen.contains("{\""), qPrintable(screen));
    }

    void threeSlotsRunAtOnceEachDeviceGettingItsOwnNumber() {
        Station station(3);
        QVERIFY(station.ready());
        QStringList arguments = station.run();
        QStringList ports;
        for (const auto& sim : station.sims)
            arguments << "--port" << (ports << sim->linkPath).last();

        const CliRun run = RunCli(arguments);
        QVERIFY2(run.exit == 0, qPrintable(run.out + run.err));
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        int lastFirstStage = -1;
        int firstSecondStage = int(lines.size());
        for (const QString& port : ports) {
            lastFirstStage = std::max(lastFirstStage, lineOf(lines, port, "set-clock ok"));
            firstSecondStage = std::min(firstSecondStage, lineOf(lines, port, "wait-app ok"));
            QVERIFY2(lineOf(lines, port, "verify ok") >= 0, qPrintable(run.out));
            QVERIFY2(lines.contains(port + ": готово"), qPrintable(run.out));
        }
        QVERIFY2(lastFirstStage >= 0 && lastFirstStage < firstSecondStage, qPrintable(run.out));
        QVERIFY2(run.out.contains("Итог: устройств готово 3 из 3"), qPrintable(run.out));
        QVERIFY2(run.out.contains("  serial: готово 3, ошибок 0, в среднем "), qPrintable(run.out));

        const QList<QJsonObject> records = station.records();
        QCOMPARE(records.size(), 3);
        QSet<int> numbers;
        QSet<QString> slotNames;
        for (const QJsonObject& record : records) {
            QCOMPARE(record.value("exit_code").toInt(), 0);
            numbers.insert(record.value("serial_number").toInt());
            slotNames.insert(record.value("slot").toString());
        }
        QCOMPARE(numbers, (QSet<int>{42, 43, 44}));
        QCOMPARE(slotNames, QSet<QString>(ports.begin(), ports.end()));
        QFile list(station.path("SN_6102.TXT"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray listed = list.readAll();
        for (const QByteArray number : {"00 000 042", "00 000 043", "00 000 044"})
            QVERIFY2(listed.contains(number), listed.constData());
    }

    // The slot whose adapter is not there comes first: the others do not wait for it nor stop
    // with it, and the run's exit code is its.
    void aSlotWithoutItsAdapterEndsAloneAndTheOthersFinish() {
        Station station(2);
        QVERIFY(station.ready());
        const QString missing = station.path("ttyUSB-gone");
        const CliRun run =
            RunCli(station.run() << "--json"
                                 << "--port" << missing << "--port" << station.sims[0]->linkPath << "--port"
                                 << station.sims[1]->linkPath);
        QVERIFY2(run.exit == 3, qPrintable(run.out + run.err));
        QHash<QString, int> endOf;
        QJsonObject summary;
        for (const QJsonObject& line : JsonLines(run.out)) {
            if (line.value("slot_end").toBool())
                endOf.insert(line.value("slot").toString(), line.value("exit").toInt());
            if (line.contains("summary"))
                summary = line;
        }
        QCOMPARE(endOf.value(missing, -1), 3);
        QCOMPARE(endOf.value(station.sims[0]->linkPath, -1), 0);
        QCOMPARE(endOf.value(station.sims[1]->linkPath, -1), 0);
        QCOMPARE(summary.value("devices_done").toInt(), 2);
        QCOMPARE(summary.value("exit").toInt(), 3);

        QHash<QString, int> recordOf;
        for (const QJsonObject& record : station.records())
            recordOf.insert(record.value("slot").toString(), record.value("exit_code").toInt());
        QCOMPARE(recordOf.size(), 3);
        QCOMPARE(recordOf.value(missing, -1), 3);
        QCOMPARE(recordOf.value(station.sims[0]->linkPath, -1), 0);
    }

    void aSlotMapNamesTheSlots() {
        Station station(2);
        QVERIFY(station.ready());
        station.put("station.slots", QStringLiteral("# два гнезда\nA = %1\nB = %2\n")
                                         .arg(station.sims[0]->linkPath, station.sims[1]->linkPath)
                                         .toUtf8());
        const CliRun run = RunCli(station.run() << "--slots" << station.path("station.slots"));
        QVERIFY2(run.exit == 0, qPrintable(run.out + run.err));
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lineOf(lines, "A", "verify ok") >= 0 && lineOf(lines, "B", "verify ok") >= 0,
                 qPrintable(run.out));
        QSet<QString> slotNames;
        for (const QJsonObject& record : station.records())
            slotNames.insert(record.value("slot").toString());
        QCOMPARE(slotNames, (QSet<QString>{"A", "B"}));
    }
};

QTEST_GUILESS_MAIN(CliSlotsTest)
#include "cli_slots_test.moc"
