// konfigurator-cli as a line's scripts run it: its own process, against korvanta-sim on a
// pseudo-terminal, judged by its exit code, stdout and stderr.
#include "sim_process.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exit = -1;
    QString out;
    QString err;
};

Run runCli(const QStringList& arguments) {
    QProcess cli;
    cli.start(KONFIGURATOR_CLI_BIN, arguments);
    Run run;
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit)
        return run;
    run.exit = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// Every stdout line as a JSON object; a line that is none fails the test.
QList<QJsonObject> jsonLines(const QString& out) {
    QList<QJsonObject> objects;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", qPrintable(line));
            return {};
        }
        objects.append(document.object());
    }
    return objects;
}

const QStringList Commands{"ports", "scan", "poll", "write", "serial", "flash", "profile", "run"};

} // namespace

class CliTest : public QObject {
    Q_OBJECT

private slots:
    void helpNamesEveryCommandAndEachCommandHasItsOwn() {
        const Run program = runCli({"--help"});
        QCOMPARE(program.exit, 0);
        for (const QString& command : Commands)
            QVERIFY2(program.out.contains("\n  " + command + " "), qPrintable(command));
        QVERIFY(program.out.contains(" 3  port\n"));
        for (const QString& command : Commands) {
            const Run help = runCli({command, "--help"});
            QCOMPARE(help.exit, 0);
            QVERIFY2(help.out.startsWith("Использование: konfigurator-cli " + command + " "),
                     qPrintable(help.out));
            for (const char* option : {"--port", "--json", "--log", "--baud", "--program-dir"})
                QVERIFY2(help.out.contains(option), option);
        }
        const Run scan = runCli({"scan", "--help"});
        for (const char* option : {"--from", "--to", "--all-speeds", "--extra-wait"})
            QVERIFY2(scan.out.contains(option), option);
    }

    void usageErrorsExitWithTwoAndSayWhyOnStderr_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no command") << QStringList{} << "Не указана команда";
        QTest::newRow("unknown command") << QStringList{"bogus"} << "Неизвестная команда: bogus";
        QTest::newRow("unknown option") << QStringList{"scan", "--bogus"} << "bogus";
        QTest::newRow("address out of range") << QStringList{"scan", "--to", "248"} << "--to";
        QTest::newRow("no number") << QStringList{"scan", "--from", "x"} << "--from";
        QTest::newRow("parity") << QStringList{"scan", "--parity", "odd-ish"} << "--parity";
        QTest::newRow("stray argument") << QStringList{"ports", "extra"} << "Лишний аргумент: extra";
        QTest::newRow("command not built yet") << QStringList{"poll", "3"} << "«poll» ещё не готова";
    }
    void usageErrorsExitWithTwoAndSayWhyOnStderr() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir dir;
        if (!arguments.isEmpty())
            arguments << "--program-dir" << dir.path();
        const Run run = runCli(arguments);
        QCOMPARE(run.exit, 2);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // The system's list leaves pseudo-terminals out: the port of settings.ini is listed as the
    // window lists it, and one named with --port the same way.
    void portsListsThePortOfTheSettingsAndOneNamed() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        const QString device = QFileInfo(sim.linkPath).canonicalFilePath();
        for (const QStringList& arguments : {QStringList{"ports", "--json", "--program-dir", dir.path()},
                                             QStringList{"ports", "--json", "--program-dir",
                                                         dir.path() + "/none", "--port", sim.linkPath}}) {
            const Run run = runCli(arguments);
            QCOMPARE(run.exit, 0);
            const QList<QJsonObject> ports = jsonLines(run.out);
            QVERIFY(!ports.isEmpty());
            int listed = 0;
            for (const QJsonObject& port : ports) {
                for (const char* key : {"port", "maker", "product", "serial_number", "usb_id", "description"})
                    QVERIFY2(port.value(key).isString(), key);
                QVERIFY(port.value("stable_names").isArray());
                listed += port.value("port").toString() == device ? 1 : 0;
            }
            QCOMPARE(listed, 1);
        }
    }

    void scanFindsTheSimulatorsDevicesAsTextAndAsJson() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(),
                       {"--device", "3:10C:1111111", "--device", "9:10C-X:2222222", "--baud", "19200"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path(), 4); // 19200 bit/s
        const Run text = runCli({"scan", "--program-dir", dir.path(), "--from", "1", "--to", "20"});
        QCOMPARE(text.exit, 0);
        QCOMPARE(text.out, QString("3 (03h)\t19200\t6102\tKorvanta10C\t12\t01 111 111\n"
                                   "9 (09h)\t19200\t6103\tKorvanta10C-X\t12\t02 222 222\n"));
        QVERIFY2(text.err.contains("найдено устройств: 2"), qPrintable(text.err));

        const Run json = runCli({"scan", "--program-dir", dir.path(), "--to", "20", "--json"});
        QCOMPARE(json.exit, 0);
        const QList<QJsonObject> lines = jsonLines(json.out);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].value("address").toInt(), 3);
        QCOMPARE(lines[0].value("speed").toInt(), 19200);
        QCOMPARE(lines[0].value("model").toString(), "Korvanta10C");
        QCOMPARE(lines[0].value("serial_number").toInt(), 1111111);
        QCOMPARE(lines[1].value("address").toInt(), 9);
        QCOMPARE(lines[1].value("type").toString(), "6103");
        QCOMPARE(lines[2].value("command").toString(), "scan");
        QCOMPARE(lines[2].value("found").toInt(), 2);
        QCOMPARE(lines[2].value("exit").toInt(), 0);
        QCOMPARE(lines[2].value("result").toString(), "ok");
    }

    // settings.ini says 9600 bit/s; --baud and --port put the line the devices are on over it.
    void lineOptionsGoOverTheSettings() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "5:10C:5555", "--baud", "19200"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path(), 2);
        const QStringList scan{"scan", "--program-dir", dir.path(), "--from", "4", "--to", "6"};
        const Run atSettings = runCli(scan);
        QCOMPARE(atSettings.exit, 0);
        QCOMPARE(atSettings.out, QString());
        const Run atOption = runCli(scan + QStringList{"--baud", "19200", "--port", sim.linkPath});
        QCOMPARE(atOption.exit, 0);
        QVERIFY2(atOption.out.startsWith("5 (05h)\t19200\t"), qPrintable(atOption.out));
        const Run allSpeeds = runCli(scan + QStringList{"--all-speeds"});
        QCOMPARE(allSpeeds.exit, 0);
        QVERIFY2(allSpeeds.out.startsWith("5 (05h)\t19200\t"), qPrintable(allSpeeds.out));
    }

    // The window logs no scan request; nor does the log file, which is appended to, never cut.
    void theLogFileIsAppendedToAndGetsWhatTheWindowsLogGets() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        const QString logPath = dir.path() + "/exchange.log";
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("TX:  earlier line\n");
        log.close();
        const Run run = runCli({"scan", "--program-dir", dir.path(), "--to", "4", "--log", logPath});
        QCOMPARE(run.exit, 0);
        QVERIFY(run.out.startsWith("3 (03h)"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("TX:  earlier line\n"));

        const Run unwritable =
            runCli({"scan", "--program-dir", dir.path(), "--log", dir.path() + "/no/such/x.log"});
        QCOMPARE(unwritable.exit, 2);
        QVERIFY2(unwritable.err.contains("Cannot create file"), qPrintable(unwritable.err));
    }

    void aPortThatIsNotThereExitsWithThreeAndARussianMessage() {
        QTemporaryDir dir;
        const QString missing = dir.path() + "/ttyUSB-gone";
        const Run text = runCli({"scan", "--program-dir", dir.path(), "--port", missing});
        QCOMPARE(text.exit, 3);
        QVERIFY2(text.err.contains("Порт " + missing + " не открылся"), qPrintable(text.err));
        QCOMPARE(text.out, QString());
        const Run json = runCli({"scan", "--program-dir", dir.path(), "--port", missing, "--json"});
        QCOMPARE(json.exit, 3);
        const QList<QJsonObject> lines = jsonLines(json.out);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value("exit").toInt(), 3);
        QCOMPARE(lines[0].value("result").toString(), "port");
        QCOMPARE(lines[0].value("port").toString(), missing);
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "cli_test.moc"
