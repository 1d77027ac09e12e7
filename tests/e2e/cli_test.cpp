// konfigurator-cli as a line's scripts run it: its own process, against korvanta-sim on a
// pseudo-terminal, judged by its exit code, stdout and stderr.
#include "cli_process.h"
#include "intel_hex_image.h"
#include "platform/cp1251_text.h"
#include "sim_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

const QStringList Commands{"ports", "scan", "poll", "write", "serial", "flash", "profile", "run"};

} // namespace

// Each test that needs a device starts its own simulator in a fresh temporary folder and passes
// that folder as --program-dir. Every file the program reads or writes is therefore one the test
// put there itself. The help and usage tests start no simulator.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    // The general help must name each command on a line that starts with two spaces and has a
    // space after the name, so a name found inside another word does not count. It must also carry
    // the row " 3  port", the same code and result name that the missing-port test expects.
    void helpNamesEveryCommandAndEachCommandHasItsOwn() {
        const CliRun program = RunCli({"--help"});
        QCOMPARE(program.exit, 0);
        for (const QString& command : Commands)
            QVERIFY2(program.out.contains("\n  " + command + " "), qPrintable(command));
        QVERIFY(program.out.contains(" 3  port\n"));
        // Each command's own help must start with its usage line and name the five options that
        // every command shares. Only scan's help is checked below for the options of a scan.
        for (const QString& command : Commands) {
            const CliRun help = RunCli({command, "--help"});
            QCOMPARE(help.exit, 0);
            QVERIFY2(help.out.startsWith("Использование: konfigurator-cli " + command + " "),
                     qPrintable(help.out));
            for (const char* option : {"--port", "--json", "--log", "--baud", "--program-dir"})
                QVERIFY2(help.out.contains(option), option);
        }
        const CliRun scan = RunCli({"scan", "--help"});
        for (const char* option : {"--from", "--to", "--all-speeds", "--extra-wait"})
            QVERIFY2(scan.out.contains(option), option);
    }

    // Each row gives the arguments and a piece of the stderr message. Every case is refused while
    // the arguments are parsed, so no simulator is needed.
    void usageErrorsExitWithTwoAndSayWhyOnStderr_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no command") << QStringList{} << "Не указана команда";
        QTest::newRow("unknown command") << QStringList{"bogus"} << "Неизвестная команда: bogus";
        QTest::newRow("unknown option") << QStringList{"scan", "--bogus"} << "bogus";
        // 248 is refused for --to; the message only needs to name the option.
        QTest::newRow("address out of range") << QStringList{"scan", "--to", "248"} << "--to";
        QTest::newRow("no number") << QStringList{"scan", "--from", "x"} << "--from";
        QTest::newRow("parity") << QStringList{"scan", "--parity", "odd-ish"} << "--parity";
        QTest::newRow("stray argument") << QStringList{"ports", "extra"} << "Лишний аргумент: extra";
        QTest::newRow("run without address") << QStringList{"run", "job.txt"} << "run JOB --address ADDR";
        // With two --port options, one --slot name cannot stand for a slot per port, so the run is
        // refused.
        QTest::newRow("one slot name for two slots")
            << QStringList{"run", "job.txt", "--address", "3",      "--slot",
                           "A",   "--port",  "/dev/a",    "--port", "/dev/b"}
            << "--slot называет слот одного порта";
        // --port and --slots are refused together, even with a single port.
        QTest::newRow("ports and a slot map")
            << QStringList{"run", "job.txt", "--address", "3", "--slots", "map.txt", "--port", "/dev/a"}
            << "--port или --slots";
        QTest::newRow("profile without file") << QStringList{"profile", "save", "3"} << "profile save|apply";
        QTest::newRow("profile other action")
            << QStringList{"profile", "copy", "3", "x.profile"} << "profile save|apply";
        QTest::newRow("poll without address") << QStringList{"poll"} << "poll ADDR";
        // "x3" is no address, and it gets the same usage message as a missing address.
        QTest::newRow("address no number") << QStringList{"poll", "x3"} << "poll ADDR";
        QTest::newRow("write nothing") << QStringList{"write", "3"} << "Не указано, что записать";
        QTest::newRow("status not bits") << QStringList{"write", "3", "--status", "12"} << "--status";
        QTest::newRow("control as hex") << QStringList{"write", "3", "--control", "0x80"} << "--control";
        // Only the colon form of a time is taken; "10.20" is refused.
        QTest::newRow("clock form") << QStringList{"write", "3", "--clock", "10.20"} << "--clock";
        QTest::newRow("serial number and next")
            << QStringList{"serial", "3", "42", "--next"} << "serial ADDR";
        QTest::newRow("flash without file") << QStringList{"flash", "3"} << "flash ADDR FILE";
        // poll works on one device, so two ports are refused.
        QTest::newRow("two ports for one device")
            << QStringList{"poll", "3", "--port", "/dev/a", "--port", "/dev/b"} << "несколько слотов";
    }
    // --program-dir goes after the row's own arguments so that no settings from elsewhere are
    // read. It is left off the empty row, so "no command" still runs with no arguments at all.
    void usageErrorsExitWithTwoAndSayWhyOnStderr() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir dir;
        if (!arguments.isEmpty())
            arguments << "--program-dir" << dir.path();
        const CliRun run = RunCli(arguments);
        // Every usage error gives exit code 2 and leaves stdout empty, so a script reading stdout
        // gets nothing partial.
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
        // canonicalFilePath resolves the simulator's link to the pseudo-terminal it points at. The
        // listing names that device, not the link.
        const QString device = QFileInfo(sim.linkPath).canonicalFilePath();
        // The first run takes the port from settings.ini. The second points --program-dir at a
        // folder that does not exist, so no settings are found and only --port names the device.
        for (const QStringList& arguments : {QStringList{"ports", "--json", "--program-dir", dir.path()},
                                             QStringList{"ports", "--json", "--program-dir",
                                                         dir.path() + "/none", "--port", sim.linkPath}}) {
            const CliRun run = RunCli(arguments);
            QCOMPARE(run.exit, 0);
            const QList<QJsonObject> ports = JsonLines(run.out);
            QVERIFY(!ports.isEmpty());
            int listed = 0;
            for (const QJsonObject& port : ports) {
                // Every entry carries all six keys as strings and stable_names as an array,
                // whatever the port is.
                for (const char* key : {"port", "maker", "product", "serial_number", "usb_id", "description"})
                    QVERIFY2(port.value(key).isString(), key);
                QVERIFY(port.value("stable_names").isArray());
                listed += port.value("port").toString() == device ? 1 : 0;
            }
            // The device must be listed exactly once: the system's list leaves it out, and the
            // named port is added a single time.
            QCOMPARE(listed, 1);
        }
    }

    void scanFindsTheSimulatorsDevicesAsTextAndAsJson() {
        QTemporaryDir dir;
        // Two devices of different models at 3 and 9, and the line runs at 19200 bit/s.
        SimProcess sim(dir.path(),
                       {"--device", "3:10C:1111111", "--device", "9:10C-X:2222222", "--baud", "19200"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path(), 4); // 19200 bit/s
        const CliRun text = RunCli({"scan", "--program-dir", dir.path(), "--from", "1", "--to", "20"});
        QCOMPARE(text.exit, 0);
        // Devices are printed as they are found: one whose answer came late is asked again at
        // the end of the pass, so the order is not the addresses'.
        QStringList found = text.out.split(u'\n', Qt::SkipEmptyParts);
        // Sorting the lines makes the comparison independent of the order in which devices were
        // found.
        found.sort();
        // Fields are separated by tabs: address with its hex in brackets, speed, type, model,
        // version and serial number. The number is padded to eight digits and grouped by threes,
        // so 1111111 prints as "01 111 111".
        QCOMPARE(found, (QStringList{"3 (03h)\t19200\t6102\tKorvanta10C\t12\t01 111 111",
                                     "9 (09h)\t19200\t6103\tKorvanta10C-X\t12\t02 222 222"}));
        // The count goes to stderr, so stdout holds only the device lines.
        QVERIFY2(text.err.contains("найдено устройств: 2"), qPrintable(text.err));

        // With no --from the scan starts at its default. --json prints one object per device and
        // then a summary object.
        const CliRun json = RunCli({"scan", "--program-dir", dir.path(), "--to", "20", "--json"});
        QCOMPARE(json.exit, 0);
        QList<QJsonObject> lines = JsonLines(json.out);
        QCOMPARE(lines.size(), 3);
        // Only the lines before the last are sorted. The summary is the last line and has no
        // address.
        std::sort(lines.begin(), lines.end() - 1, [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("address").toInt() < b.value("address").toInt();
        });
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
        // A device at 5 on a 19200 line, while the settings give another speed.
        SimProcess sim(dir.path(), {"--device", "5:10C:5555", "--baud", "19200"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path(), 2);
        const QStringList scan{"scan", "--program-dir", dir.path(), "--from", "4", "--to", "6"};
        // At the settings' speed nothing answers between 4 and 6, yet the exit code is 0. An empty
        // scan is not an error.
        const CliRun atSettings = RunCli(scan);
        QCOMPARE(atSettings.exit, 0);
        QCOMPARE(atSettings.out, QString());
        // --baud and --port put the scan onto the simulator's line, and device 5 is found at
        // 19200.
        const CliRun atOption = RunCli(scan + QStringList{"--baud", "19200", "--port", sim.linkPath});
        QCOMPARE(atOption.exit, 0);
        QVERIFY2(atOption.out.startsWith("5 (05h)\t19200\t"), qPrintable(atOption.out));
        // Without --baud, --all-speeds still finds the device at 19200 even though the settings
        // name another speed.
        const CliRun allSpeeds = RunCli(scan + QStringList{"--all-speeds"});
        QCOMPARE(allSpeeds.exit, 0);
        QVERIFY2(allSpeeds.out.startsWith("5 (05h)\t19200\t"), qPrintable(allSpeeds.out));
    }

    // The window logs no scan request; nor does the log file, which is appended to, never cut.
    void theLogFileIsAppendedToAndGetsWhatTheWindowsLogGets() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        // The log file is given a line before the run, so the test can see whether the file is cut
        // or added to.
        const QString logPath = dir.path() + "/exchange.log";
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("TX:  earlier line\n");
        log.close();
        const CliRun run = RunCli({"scan", "--program-dir", dir.path(), "--to", "4", "--log", logPath});
        QCOMPARE(run.exit, 0);
        QVERIFY(run.out.startsWith("3 (03h)"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log holds only the earlier line: the scan added no frames and kept what was there.
        QCOMPARE(log.readAll(), QByteArray("TX:  earlier line\n"));

        // A log in a folder that does not exist ends the run with code 2, the same as a usage
        // error.
        const CliRun unwritable =
            RunCli({"scan", "--program-dir", dir.path(), "--log", dir.path() + "/no/such/x.log"});
        QCOMPARE(unwritable.exit, 2);
        QVERIFY2(unwritable.err.contains("Cannot create file"), qPrintable(unwritable.err));
    }

    void pollPrintsTheDecodedAnswerAsTextAndAsJsonAndLogsItsFrames() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        const QString logPath = dir.path() + "/exchange.log";
        // A text poll of device 3, logging its exchange to a file.
        const CliRun text = RunCli({"poll", "3", "--program-dir", dir.path(), "--log", logPath});
        QCOMPARE(text.exit, 0);
        const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
        // The first eight lines are fixed "key: value" pairs. The speed of 9600 comes from the
        // default settings the simulator wrote.
        QCOMPARE(lines.mid(0, 8),
                 (QStringList{"address: 3", "speed: 9600", "status: 00000000", "control: 00000000",
                              "type: 6102", "model: Korvanta10C", "version: 12", "serial_number: 1111111"}));
        // The last two lines hold the device's time and date. They change from run to run, so only
        // their format is checked. mid(7) skips "clock: " and mid(6) skips "date: ".
        QCOMPARE(lines.size(), 10);
        QVERIFY2(QTime::fromString(lines[8].mid(7), "HH:mm").isValid(), qPrintable(lines[8]));
        QVERIFY2(QDate::fromString(lines[9].mid(6), "dd.MM.yyyy").isValid(), qPrintable(lines[9]));

        // The window's log lines: each request and its answer, the register read first.
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList logged = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Eight lines make four request and answer pairs.
        QCOMPARE(logged.size(), 8);
        // The first request is compared as a whole frame. Later frames are checked by their
        // leading bytes only.
        QCOMPARE(logged[0], "TX:  03040001000221E9");
        QVERIFY2(logged[1].startsWith("RX:  03 04 04 03 04 00 00"), qPrintable(logged[1]));
        QVERIFY2(logged[2].startsWith("TX:  032B"), qPrintable(logged[2]));
        QVERIFY2(logged[7].startsWith("RX:  03 61"), qPrintable(logged[7]));

        const CliRun json = RunCli({"poll", "3", "--program-dir", dir.path(), "--json"});
        QCOMPARE(json.exit, 0);
        // --json prints the whole poll as one object.
        const QList<QJsonObject> objects = JsonLines(json.out);
        QCOMPARE(objects.size(), 1);
        const QJsonObject& poll = objects[0];
        QCOMPARE(poll.value("device_address").toInt(), 3);
        QCOMPARE(poll.value("speed").toInt(), 9600);
        QCOMPARE(poll.value("status").toString(), "00000000");
        // status_bits has one entry for each of the eight status digits.
        QCOMPARE(poll.value("status_bits").toArray().size(), 8);
        QCOMPARE(poll.value("type").toString(), "6102");
        QCOMPARE(poll.value("serial_number").toInt(), 1111111);
        // The text output gives the date as dd.MM.yyyy, while JSON gives the ISO form.
        QVERIFY(QDate::fromString(poll.value("date").toString(), Qt::ISODate).isValid());
        QCOMPARE(poll.value("result").toString(), "ok");
    }

    void writesEachGivenValueAndThePollShowsThem() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        // Every value in one run: new address 7, speed 19200, both registers, time and date.
        const CliRun write = RunCli({"write", "3", "--program-dir", dir.path(), "--address", "7", "--speed",
                                     "19200", "--status", "00000101", "--control", "10000000", "--clock",
                                     "10:20", "--date", "29.02.24"});
        QCOMPARE(write.exit, 0);
        // The address (with the speed) is written last. The register and clock writes therefore
        // still reach the device at 3 and 9600 bit/s.
        QCOMPARE(write.out, QString("registers: ok\nclock: ok\naddress: ok\n"));
        // The device now answers only at address 7 at 19200, so the poll needs --baud.
        const CliRun poll = RunCli({"poll", "7", "--program-dir", dir.path(), "--baud", "19200", "--json"});
        QCOMPARE(poll.exit, 0);
        const QJsonObject read = JsonLines(poll.out).value(0);
        QCOMPARE(read.value("device_address").toInt(), 7);
        QCOMPARE(read.value("speed").toInt(), 19200);
        QCOMPARE(read.value("status").toString(), "00000101");
        QCOMPARE(read.value("control").toString(), "10000000");
        QCOMPARE(read.value("clock").toString(), "10:20");
        // "29.02.24" reads back as 2024-02-29: the two-digit year is taken as 20xx, and the leap
        // day is accepted.
        QCOMPARE(read.value("date").toString(), "2024-02-29");

        // One register given: the other is written back as the device holds it.
        QCOMPARE(
            RunCli({"write", "7", "--program-dir", dir.path(), "--baud", "19200", "--control", "00000011"})
                .exit,
            0);
        const QJsonObject again =
            JsonLines(RunCli({"poll", "7", "--program-dir", dir.path(), "--baud", "19200", "--json"}).out)
                .value(0);
        // Status keeps the value written above, although this run gave only --control.
        QCOMPARE(again.value("status").toString(), "00000101");
        QCOMPARE(again.value("control").toString(), "00000011");
    }

    // Each ending's exit code, against a device at 3 and none at 5.
    void eachEndingHasItsExitCode_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("said");
        // Nothing answers at 5, so the result is no-answer with exit code 4.
        QTest::newRow("silent address") << QStringList{"poll", "5"} << 4 << "poll: no-answer";
        // 300 does not fit in a byte, so the request is refused with exit code 5.
        QTest::newRow("address beyond a byte") << QStringList{"poll", "300"} << 5 << "poll: refused";
        QTest::newRow("new address 300")
            << QStringList{"write", "3", "--address", "300"} << 5 << "address: refused";
        // A speed of 1234 fails on the address line, because the speed is written together with
        // the address.
        QTest::newRow("no such speed")
            << QStringList{"write", "3", "--speed", "1234", "--address", "3"} << 5 << "address: refused";
        QTest::newRow("no such time")
            << QStringList{"write", "3", "--clock", "25:61"} << 5 << "clock: refused";
        // An impossible date gets a message on stderr and no result line.
        QTest::newRow("no such date")
            << QStringList{"write", "3", "--date", "30.02.24"} << 5 << "Нет такой даты: 30.02.24";
        // A leading @ is replaced by the test's folder. notes.txt is not a HEX file, which gives
        // exit code 7.
        QTest::newRow("flash no HEX")
            << QStringList{"flash", "3", "@/notes.txt"} << 7 << "flash: firmware-file";
        QTest::newRow("flash") << QStringList{"flash", "3", "@/fw.hex"} << 0 << "flash: ok";
        // --broadcast uploads without naming an address.
        QTest::newRow("flash to all") << QStringList{"flash", "--broadcast", "@/fw.hex"} << 0 << "flash: ok";
        // No serial-number list is in the folder, so --next ends with exit code 9.
        QTest::newRow("serial without list")
            << QStringList{"serial", "3", "--next"} << 9 << "serial: serial-list";
        QTest::newRow("profile with a bad line")
            << QStringList{"profile", "apply", "3", "@/bad.profile"} << 11 << "bad.profile», строка 3";
        QTest::newRow("profile not there")
            << QStringList{"profile", "apply", "3", "@/none.profile"} << 11 << "none.profile";
        // Saving from a silent device fails at its poll with code 4, before any file is written.
        QTest::newRow("profile of a silent address")
            << QStringList{"profile", "save", "5", "@/saved.profile"} << 4 << "poll: no-answer";
        QTest::newRow("profile into no folder")
            << QStringList{"profile", "save", "3", "@/no/such/x.profile"} << 11 << "x.profile";
        QTest::newRow("job with a bad stage")
            << QStringList{"run", "@/bad.profile", "--address", "3"} << 11 << "bad.profile», строка 1";
        QTest::newRow("slot map with a bad line")
            << QStringList{"run", "@/fw.hex", "--address", "3", "--slots", "@/notes.txt"} << 11
            << "notes.txt», строка 1";
    }
    // Every row gets the same device at 3 and the same files: a HEX image, a text file and a
    // profile with a bad third line.
    void eachEndingHasItsExitCode() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, said);
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        QFile hex(dir.path() + "/fw.hex");
        QVERIFY(hex.open(QIODevice::WriteOnly));
        hex.write(JoinLines(IntelHexImage(3)));
        hex.close();
        QFile notes(dir.path() + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a firmware file\n");
        notes.close();
        QFile profile(dir.path() + "/bad.profile");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("speed=9600\n# the registers\nstatus=0101\ncontrol=00000000\nclock=station\n");
        profile.close();
        // Only a leading @ is replaced, so "@/fw.hex" becomes the folder's path plus "/fw.hex".
        arguments.replaceInStrings(QRegularExpression("^@"), dir.path());
        const CliRun run = RunCli(arguments << "--program-dir" << dir.path());
        // QVERIFY2 is used so that a wrong code prints the code, stdout and stderr.
        QVERIFY2(run.exit == exit, qPrintable(QString("%1: %2 %3").arg(run.exit).arg(run.out, run.err)));
        // The first result says it, or stderr when none was made; no other write went first.
        const QString first = run.out.isEmpty() ? run.err : run.out.section(u'\n', 0, 0);
        QVERIFY2(first.contains(said), qPrintable(run.out + run.err));
    }

    // The window's rule holds: a device whose number the list holds gets no other, so two devices.
    void nextSerialNumbersFollowTheListAndAreRecordedInIt() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111", "--device", "4:10C:2222222"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        // The list's name carries the type 6102 that poll reports for this model.
        const QString listPath = dir.path() + "/SN_6102.TXT";
        QFile list(listPath);
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list is written in CP1251 with CRLF line ends. Its last number is 41, so the next is
        // 42.
        list.write(EncodeCp1251(";Список серийных номеров изделия 10C\r\n;\r\n00 000 041\t01.01.2024\r\n"));
        list.close();
        // left(13) keeps exactly "serial 42: ok", whatever follows it.
        QCOMPARE(RunCli({"serial", "3", "--next", "--program-dir", dir.path()}).out.left(13),
                 "serial 42: ok");
        const CliRun second = RunCli({"serial", "4", "--next", "--program-dir", dir.path(), "--json"});
        QCOMPARE(second.exit, 0);
        // The second device gets 43, the number after the one just recorded.
        QCOMPARE(JsonLines(second.out).value(0).value("serial_number").toInt(), 43);
        QVERIFY(list.open(QIODevice::ReadOnly));
        // The lines searched for are ASCII, so reading the CP1251 file as UTF-8 does not change
        // the result.
        const QString text = QString::fromUtf8(list.readAll());
        QVERIFY2(text.contains("\n00 000 042\t") && text.contains("\n00 000 043\t"), qPrintable(text));
        // Each device reports the number it was given.
        for (const auto& [address, number] : {std::pair{"3", 42}, std::pair{"4", 43}}) {
            const CliRun poll = RunCli({"poll", address, "--program-dir", dir.path(), "--json"});
            QCOMPARE(JsonLines(poll.out).value(0).value("serial_number").toInt(), number);
        }
        // A given number the list holds is refused unwritten.
        QCOMPARE(RunCli({"serial", "4", "42", "--program-dir", dir.path()}).exit, 9);
    }

    // Saved from one device, applied to another: the poll shows the settings, the number stays the
    // device's own. The profile moves the line to 19200 bit/s: only a speed written last lets the
    // other writes reach the device.
    void aProfileSavedFromOneDeviceIsAppliedToAnother() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111", "--device", "4:10C:2222222"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        const QString path = dir.path() + "/line3.profile";
        // Device 3's registers are set first, so the saved profile holds values that differ from
        // device 4's.
        QCOMPARE(RunCli({"write", "3", "--program-dir", dir.path(), "--status", "00000101", "--control",
                         "10000000"})
                     .exit,
                 0);
        const CliRun save = RunCli({"profile", "save", "3", path, "--program-dir", dir.path()});
        QVERIFY2(save.exit == 0, qPrintable(save.out + save.err));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        // The profile ends with speed, status, control and clock=station. endsWith leaves room for
        // lines before them.
        QVERIFY2(text.endsWith("\nspeed=9600\nstatus=00000101\ncontrol=10000000\nclock=station\n"),
                 qPrintable(text));
        // Neither the serial number nor the address is saved, so the profile fits any device.
        QVERIFY(!text.contains("1111111") && !text.contains("address="));

        QVERIFY(file.open(QIODevice::WriteOnly));
        // The speed is raised to 19200 so that applying the profile writes a speed as well.
        file.write(text.toUtf8().replace("speed=9600", "speed=19200"));
        file.close();
        const CliRun apply = RunCli({"profile", "apply", "4", path, "--program-dir", dir.path()});
        QVERIFY2(apply.exit == 0, qPrintable(apply.out + apply.err));
        // Speed comes last. Once it is written, the device is off the 9600 line the earlier writes
        // used.
        QCOMPARE(apply.out, QString("registers: ok\nclock: ok\nspeed: ok\n"));
        const CliRun poll = RunCli({"poll", "4", "--program-dir", dir.path(), "--baud", "19200", "--json"});
        QCOMPARE(poll.exit, 0);
        const QJsonObject read = JsonLines(poll.out).value(0);
        QCOMPARE(read.value("device_address").toInt(), 4);
        QCOMPARE(read.value("speed").toInt(), 19200);
        QCOMPARE(read.value("status").toString(), "00000101");
        QCOMPARE(read.value("control").toString(), "10000000");
        QCOMPARE(read.value("serial_number").toInt(), 2222222);
        // clock=station sets the device's date to today's date on this machine.
        QCOMPARE(read.value("date").toString(), QDate::currentDate().toString(Qt::ISODate));
    }

    // A whole job on one device, then one whose firmware is no HEX file: each gives one record,
    // the second stopped at its flash with the stage's exit code.
    void aJobRunsItsStagesInOrderAndRecordsTheDevice() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        // Each file is closed when its QFile leaves the lambda, before the runs read it.
        const auto put = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.path() + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        put("fw.hex", JoinLines(IntelHexImage(3)));
        put("notes.txt", "not a firmware file\n");
        put("line3.profile", "speed=9600\nstatus=00000101\ncontrol=10000000\nclock=station\n");
        put("SN_6102.TXT",
            EncodeCp1251(";Список серийных номеров изделия 10C\r\n;\r\n00 000 041\t01.01.2024\r\n"));
        // Both jobs share these stages. good.job starts with a comment line and flashes a HEX
        // file. bad.job flashes the text file.
        const QByteArray stages =
            "wait-app 100\napply-profile line3.profile\nset-clock now\nserial next\nverify\n";
        put("good.job", "# the whole job\nflash fw.hex\n" + stages);
        put("bad.job", "flash notes.txt\n" + stages);
        const QString results = dir.path() + "/results.jsonl";
        // Both runs name slot A and write to the same results file.
        const QStringList common{"--address", "3",     "--slot",        "A",
                                 "--results", results, "--program-dir", dir.path()};

        const CliRun good = RunCli(QStringList{"run", dir.path() + "/good.job"} + common);
        QVERIFY2(good.exit == 0, qPrintable(good.out + good.err));
        const QStringList lines = good.out.split(u'\n', Qt::SkipEmptyParts);
        // The stages run and print in the job's order.
        const QStringList names{"flash", "wait-app", "apply-profile", "set-clock", "serial", "verify"};
        QCOMPARE(lines.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(lines[i].startsWith(names[i] + ": ok ("), qPrintable(lines[i]));

        // The bad job prints one object only: the flash stage fails, and no later stage runs.
        const CliRun bad = RunCli(QStringList{"run", dir.path() + "/bad.job", "--json"} + common);
        QCOMPARE(bad.exit, 7);
        const QList<QJsonObject> printed = JsonLines(bad.out);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].value("stage").toString(), "flash");
        QCOMPARE(printed[0].value("result").toString(), "firmware-file");

        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QJsonObject> records = JsonLines(QString::fromUtf8(file.readAll()));
        // Each run adds one record, so the two runs give two records.
        QCOMPARE(records.size(), 2);
        const QJsonObject& done = records[0];
        QCOMPARE(done.value("slot").toString(), "A");
        // The address is recorded as two-digit text, "03".
        QCOMPARE(done.value("address").toString(), "03");
        QCOMPARE(done.value("type").toString(), "6102");
        QCOMPARE(done.value("model").toString(), "Korvanta10C");
        QVERIFY(done.value("version_before").isDouble() && done.value("version_after").isDouble());
        QCOMPARE(done.value("serial_number").toInt(), 42);
        QCOMPARE(done.value("firmware_file").toString(), dir.path() + "/fw.hex");
        // The SHA-256 of the firmware is recorded as 64 hex characters.
        QCOMPARE(done.value("firmware_sha256").toString().size(), 64);
        QCOMPARE(done.value("exit_code").toInt(), 0);
        const QJsonArray doneStages = done.value("stages").toArray();
        QCOMPARE(doneStages.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(doneStages[i].toObject().value("name").toString(), names[i]);
            QCOMPARE(doneStages[i].toObject().value("result").toString(), "ok");
        }
        const QJsonObject& failed = records[1];
        QCOMPARE(failed.value("exit_code").toInt(), 7);
        QCOMPARE(failed.value("result").toString(), "firmware-file");
        // The failed job never reached serial or verify, so those fields are null.
        QVERIFY(failed.value("serial_number").isNull() && failed.value("version_after").isNull());
        QCOMPARE(failed.value("stages").toArray().size(), 1);
        QCOMPARE(failed.value("stages").toArray()[0].toObject().value("result").toString(), "firmware-file");
        // The device still has the number the first job gave it, and the list no other.
        const CliRun poll = RunCli({"poll", "3", "--program-dir", dir.path(), "--json"});
        QCOMPARE(JsonLines(poll.out).value(0).value("serial_number").toInt(), 42);

        // Without --results the record goes to results.jsonl in the folder the job is run from.
        QVERIFY(QDir(dir.path()).mkdir("shift"));
        const CliRun here = RunCli({"run", dir.path() + "/bad.job", "--address", "3", "--program-dir", dir.path()},
                                   dir.path() + "/shift");
        QCOMPARE(here.exit, 7);
        QFile shift(dir.path() + "/shift/results.jsonl");
        QVERIFY(shift.open(QIODevice::ReadOnly));
        // The single record in "shift" is this run's.
        QCOMPARE(JsonLines(QString::fromUtf8(shift.readAll())).size(), 1);
    }

    void aPortThatIsNotThereExitsWithThreeAndARussianMessage() {
        QTemporaryDir dir;
        const QString missing = dir.path() + "/ttyUSB-gone";
        // The port path is inside the temporary folder and was never created.
        const CliRun text = RunCli({"scan", "--program-dir", dir.path(), "--port", missing});
        QCOMPARE(text.exit, 3);
        QVERIFY2(text.err.contains("Порт " + missing + " не открылся"), qPrintable(text.err));
        QCOMPARE(text.out, QString());
        // With --json, the failure is one object that gives the exit code, the result "port" and
        // the port's path.
        const CliRun json = RunCli({"scan", "--program-dir", dir.path(), "--port", missing, "--json"});
        QCOMPARE(json.exit, 3);
        const QList<QJsonObject> lines = JsonLines(json.out);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value("exit").toInt(), 3);
        QCOMPARE(lines[0].value("result").toString(), "port");
        QCOMPARE(lines[0].value("port").toString(), missing);

        // Every command that opens the port says so the same way, the upload too.
        QFile firmware(dir.path() + "/fw.hex");
        QVERIFY(firmware.open(QIODevice::WriteOnly));
        firmware.write(JoinLines(IntelHexImage(4)));
        firmware.close();
        // Poll, write and flash each open the port, and each ends with exit code 3.
        for (const QStringList& command :
             {QStringList{"poll", "1"}, QStringList{"write", "1", "--clock", "now"},
              QStringList{"flash", "1", firmware.fileName()}}) {
            const CliRun run = RunCli(command + QStringList{"--program-dir", dir.path(), "--port", missing});
            QVERIFY2(run.exit == 3, qPrintable(command.join(' ') + ": " + run.err));
        }
    }
};

// The tests run without a GUI application. The moc file is included because the QObject class is
// declared in this source file.
QTEST_GUILESS_MAIN(CliTest)
#include "cli_test.moc"
