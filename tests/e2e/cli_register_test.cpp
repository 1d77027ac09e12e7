// konfigurator-cli's serial-number commands with a line's register in settings.ini: a PostgreSQL
// server of the test's own and a korvanta-sim device over a pseudo-terminal.
#include "cli_process.h"
#include "pg_cluster.h"
#include "sim_process.h"

#include "link/settings_file.h"
#include "platform/cp1251_text.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

class CliRegisterTest : public QObject {
    Q_OBJECT

private slots:
    // Against a real server, the next serial after the list's last, 41, is 42. It is registered as
    // given to address 3, and a read-back finds nothing to resolve. With the server stopped, a
    // request is refused with exit code 9 and the server's name, and the list is left alone.
    void serialNumbersGoThroughTheRegisterAndAServerDownRefusesThem() {
        PgCluster cluster;
        QVERIFY2(cluster.Error().isEmpty(), qPrintable(cluster.Error()));
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111", "--device", "4:10C:2222222"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        // The register's settings go into the same program directory the CLI is pointed at.
        SettingsFile(dir.path() + "/").WriteRegisterSettings(cluster.Settings());
        const QString list = dir.path() + "/SN_6102.TXT";
        WriteCp1251Lines(list, {";Список серийных номеров изделия 10C", ";", "00 000 041\t01.01.2024"});

        const CliRun next = RunCli({"serial", "3", "--next", "--program-dir", dir.path(), "--json"});
        QVERIFY2(next.exit == 0, qPrintable(next.out + next.err));
        QCOMPARE(JsonLines(next.out).value(0).value("serial_number").toInt(), 42);
        SerialRegister view(cluster.Settings());
        QCOMPARE(view.Open(), QString());
        // The entry is looked up under the same 6102 that the serial list's file name carries.
        QCOMPARE(view.Find("6102", 42)->state, RegisterState::Given);
        QCOMPARE(view.Find("6102", 42)->claim.address, 3);

        // Nothing in doubt: the read-back changes nothing and says so.
        const CliRun resolve = RunCli({"serial", "3", "--resolve", "--program-dir", dir.path(), "--json"});
        QVERIFY2(resolve.exit == 0, qPrintable(resolve.out + resolve.err));
        QCOMPARE(JsonLines(resolve.out).value(0).value("resolved").toArray().size(), 0);

        // The list is read before the server stops, so the refused request can be shown to leave
        // it byte for byte the same.
        const QStringList listed = ReadCp1251Lines(list);
        QVERIFY(cluster.Stop());
        const CliRun down = RunCli({"serial", "4", "--next", "--program-dir", dir.path()});
        QCOMPARE(down.exit, 9);
        QVERIFY2(down.err.contains(cluster.Settings().ServerName()) || down.out.contains(cluster.Settings().ServerName()),
                 qPrintable(down.out + down.err));
        QCOMPARE(ReadCp1251Lines(list), listed);
        // Polling still works with the server down and reads the device's own number, 2222222.
        const CliRun poll = RunCli({"poll", "4", "--program-dir", dir.path(), "--json"});
        QCOMPARE(JsonLines(poll.out).value(0).value("serial_number").toInt(), 2222222);
    }

    // Without register settings, --resolve is a usage error, exit code 2, and the message names
    // the [Register] section.
    void resolveWithoutARegisterIsAUsageError() {
        QTemporaryDir dir;
        SimProcess sim(dir.path(), {"--device", "3:10C:1111111"});
        QVERIFY(sim.waitReady());
        sim.WriteSettings(dir.path());
        const CliRun run = RunCli({"serial", "3", "--resolve", "--program-dir", dir.path()});
        QCOMPARE(run.exit, 2);
        QVERIFY2(run.err.contains("[Register]"), qPrintable(run.err));
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(CliRegisterTest)
#include "cli_register_test.moc"
