// The serial-number writes of a station with a line's register set, against a PostgreSQL server of
// the test's own and the in-process simulator: the list as without the register, plus the rows.
#include "pg_cluster.h"

#include "link/com_ports.h"
#include "platform/comm32.h"
#include "platform/cp1251_text.h"
#include "protocol/serial_list.h"
#include "register/register_link.h"
#include "session/session.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"
#include "station/station.h"

#include "link/exchange.h"
#include "link/function_codes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString Type = QStringLiteral("6102");

struct RegisterRig {
    QTemporaryDir dir;
    SimBus bus;
    SimDevice& device;
    Station station;

    RegisterRig(const RegisterSettings& settings, const QString& slot)
        : device(bus.addDevice(17, SimModel::Korvanta10C, 1234567)),
          station(std::make_unique<SimTransport>(bus), dir.path()) {
        station.Core().Comm32->SetCommPort("SIM");
        station.Core().Comm32->SetBaudRate(115200);
        station.Core().UseRegister(settings, {"station 1", slot, 0, slot + "-job"});
        WriteCp1251Lines(list(), {";Список серийных номеров изделия 10C", ";", "00 000 041\t01.01.2024"});
    }
    QString list() const { return dir.path() + "/SN_" + Type + ".TXT"; }
};

// An administrator's connection that cuts every other client's connection, as the server does
// when it is told to (pg_terminate_backend), and waits until they are gone.
class ConnectionCutter {
public:
    explicit ConnectionCutter(const RegisterSettings& server) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", Name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        db.setUserName(server.user);
        opened_ = db.open();
        error_ = db.lastError().text();
    }
    ~ConnectionCutter() {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    bool Opened() const { return opened_; }
    const QString& Error() const { return error_; }

    // How many connections were cut.
    int CutOthers() {
        const QSqlDatabase db = QSqlDatabase::database(Name, false);
        const QString others =
            "FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()";
        int cut = 0;
        QSqlQuery terminate(db);
        if (terminate.exec("SELECT count(pg_terminate_backend(pid)) " + others) && terminate.next())
            cut = terminate.value(0).toInt();
        // Gone before the station's next statement, so that it meets a dead connection.
        QSqlQuery left(db);
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && left.exec("SELECT count(*) " + others) && left.next() &&
               left.value(0).toInt() > 0)
            QThread::msleep(10);
        return cut;
    }

private:
    static constexpr const char* Name = "cutter";
    bool opened_ = false;
    QString error_;
};

} // namespace

class RegisterWritesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> cluster;
    std::unique_ptr<SerialRegister> view;

private slots:
    void initTestCase() {
        cluster = std::make_unique<PgCluster>();
        QVERIFY2(cluster->Error().isEmpty(), qPrintable(cluster->Error()));
        view = std::make_unique<SerialRegister>(cluster->Settings());
        QCOMPARE(view->Open(), QString());
    }
    void cleanupTestCase() {
        view.reset();
        cluster.reset();
    }

    void aConfirmedWriteIsGivenInTheRegisterAndListedAsWithoutIt() {
        RegisterRig rig(cluster->Settings(), "A");
        const StationOutcome next = rig.station.WriteSerialNext(17);
        QCOMPARE(next.exit, StationExit::Ok);
        QCOMPARE(next.serialNumber, std::optional<int>(42));
        QCOMPARE(rig.device.serial, 42u);
        QVERIFY(SerialListFileHolds(rig.list(), 42));
        const std::optional<RegisterEntry> given = view->Find(Type, 42);
        QVERIFY(given);
        QCOMPARE(given->state, RegisterState::Given);
        QCOMPARE(given->claim.station, QString("station 1"));
        QCOMPARE(given->claim.address, 17);

        QCOMPARE(rig.station.WriteSerial(17, 500).exit, StationExit::Ok);
        QCOMPARE(view->Find(Type, 500)->state, RegisterState::Given);
        // The register's counter goes on after the list's highest and its own.
        QCOMPARE(rig.station.WriteSerialNext(17).serialNumber, std::optional<int>(501));
    }

    // The device takes the number but its answer is spoilt: the number stays reserved, in doubt,
    // until the next poll reads the device's number back. A device that never heard the request
    // shows its old number: that reservation is voided.
    void aWriteWithoutAnAnswerStaysInDoubtUntilAPollReadsTheDeviceBack() {
        RegisterRig rig(cluster->Settings(), "B");
        rig.device.faults.onlyFunction = 0x30;
        rig.device.faults.badCrc = true;
        QCOMPARE(rig.station.WriteSerial(17, 700).exit, StationExit::NoAnswer);
        QCOMPARE(rig.device.serial, 700u);
        QCOMPARE(view->Find(Type, 700)->state, RegisterState::Reserved);
        QCOMPARE(view->Reserved(Type, 17).size(), 1);

        rig.device.faults = {};
        QCOMPARE(rig.station.Poll(17).exit, StationExit::Ok);
        QCOMPARE(view->Find(Type, 700)->state, RegisterState::Given);

        // A device whose number is listed may not be written again: another device, on another
        // bench of the same station, never hears its request.
        RegisterRig other(cluster->Settings(), "B2");
        other.device.faults.onlyFunction = 0x30;
        other.device.faults.noAnswer = true;
        QCOMPARE(other.station.WriteSerial(17, 701).exit, StationExit::NoAnswer);
        QCOMPARE(view->Find(Type, 701)->state, RegisterState::Reserved);
        QCOMPARE(other.station.Core().Register()->InDoubt().size(), 1);
        // The station started again learns its numbers in doubt from the server.
        RegisterLink again(cluster->Settings(), {"station 1", "B2", 0, "B2-job"});
        QCOMPARE(again.Reserve(Type, 702, 18), QString());
        QCOMPARE(again.InDoubt().size(), 1);
        QCOMPARE(again.InDoubt().first().number, 701);
        QVERIFY(view->MarkVoided(Type, 702, "not sent").ok());
        // Asked again by the same job: the same reservation, no error.
        QCOMPARE(other.station.Core().Register()->Reserve(Type, 701, 17), QString());
        other.device.faults = {};
        QCOMPARE(other.station.Poll(17).exit, StationExit::Ok);
        QCOMPARE(other.station.Core().Register()->InDoubt().size(), 0);
        const std::optional<RegisterEntry> voided = view->Find(Type, 701);
        QCOMPARE(voided->state, RegisterState::Voided);
        QVERIFY2(voided->reason.contains("1234567"), qPrintable(voided->reason));
    }

    // Another station's reservation at the same address is not this one's to resolve.
    void aPollResolvesOnlyItsOwnStationsNumbers() {
        QVERIFY(view->Reserve(Type, 900, {"station 2", "B", 17, {}}).ok());
        RegisterRig rig(cluster->Settings(), "B");
        QCOMPARE(rig.station.Poll(17).exit, StationExit::Ok);
        QCOMPARE(view->Find(Type, 900)->state, RegisterState::Reserved);
    }

    void aServerThatIsDownRefusesTheWriteBeforeAnythingIsSentOrListed() {
        RegisterRig rig(cluster->Settings(), "C");
        QCOMPARE(rig.station.Poll(17).exit, StationExit::Ok);
        const QStringList listed = ReadCp1251Lines(rig.list());
        QVERIFY(cluster->Stop());
        for (const StationOutcome& outcome :
             {rig.station.WriteSerial(17, 800), rig.station.WriteSerialNext(17)}) {
            QCOMPARE(outcome.exit, StationExit::SerialList);
            QVERIFY2(outcome.message.contains(cluster->Settings().ServerName()), qPrintable(outcome.message));
        }
        QCOMPARE(rig.device.serial, 1234567u);
        QCOMPARE(ReadCp1251Lines(rig.list()), listed);
        QVERIFY2(cluster->Start(), qPrintable(cluster->Error()));
        QCOMPARE(rig.station.WriteSerial(17, 800).exit, StationExit::Ok);
        view = std::make_unique<SerialRegister>(cluster->Settings());
        QCOMPARE(view->Open(), QString());
        QCOMPARE(view->Find(Type, 800)->state, RegisterState::Given);
    }

    // The server cuts the station's connection while its write is on the line: the device's answer
    // still marks the number given, over a new connection, and leaves nothing in doubt.
    void anAnswerAfterTheConnectionWasCutStillGivesTheNumber() {
        RegisterRig rig(cluster->Settings(), "E");
        ConnectionCutter cutter(cluster->Settings());
        QVERIFY2(cutter.Opened(), qPrintable(cutter.Error()));
        int cut = 0;
        connect(rig.station.Core().Exchange, &ExchangeCycle::lineLogged, this, [&](const QString& line) {
            if (line.startsWith("TX:") && line.mid(3).trimmed().mid(2, 2) == Fn::Text(Fn::WriteSerial))
                cut = cutter.CutOthers();
        });
        const StationOutcome next = rig.station.WriteSerialNext(17);
        QCOMPARE(next.exit, StationExit::Ok);
        QVERIFY(cut >= 1);
        QVERIFY(rig.station.Core().Register()->InDoubt().isEmpty());
        view = std::make_unique<SerialRegister>(cluster->Settings());
        QCOMPARE(view->Open(), QString());
        QCOMPARE(view->Find(Type, *next.serialNumber)->state, RegisterState::Given);
    }

    // The server cuts the station's connection as a poll begins: its read-back still settles the
    // number in doubt, over a new connection.
    void aReadBackAfterTheConnectionWasCutStillSettlesTheNumber() {
        RegisterRig rig(cluster->Settings(), "G");
        rig.device.faults.onlyFunction = 0x30;
        rig.device.faults.badCrc = true;
        QCOMPARE(rig.station.WriteSerial(17, 830).exit, StationExit::NoAnswer);
        rig.device.faults = {};
        QCOMPARE(rig.station.Core().Register()->InDoubt().size(), 1);

        ConnectionCutter cutter(cluster->Settings());
        QVERIFY2(cutter.Opened(), qPrintable(cutter.Error()));
        int cut = 0;
        connect(rig.station.Core().Exchange, &ExchangeCycle::lineLogged, this, [&](const QString& line) {
            if (cut == 0 && line.startsWith("TX:"))
                cut = cutter.CutOthers();
        });
        const StationOutcome polled = rig.station.Poll(17);
        QCOMPARE(polled.exit, StationExit::Ok);
        QVERIFY(cut >= 1);
        QVERIFY2(polled.registerProblem.isEmpty(), qPrintable(polled.registerProblem));
        QVERIFY(rig.station.Core().Register()->InDoubt().isEmpty());
        view = std::make_unique<SerialRegister>(cluster->Settings());
        QCOMPARE(view->Open(), QString());
        QCOMPARE(view->Find(Type, 830)->state, RegisterState::Given);
    }

    // The server goes down while the write is on the line: the device's answer cannot be told to
    // the register, so the number stays in doubt, in sight, until a poll after the server is back.
    void anAnswerWhileTheServerIsDownLeavesTheNumberInDoubt() {
        RegisterRig rig(cluster->Settings(), "F");
        bool stopped = false;
        connect(rig.station.Core().Exchange, &ExchangeCycle::lineLogged, this, [&](const QString& line) {
            if (stopped || !line.startsWith("TX:") ||
                line.mid(3).trimmed().mid(2, 2) != Fn::Text(Fn::WriteSerial))
                return;
            stopped = cluster->Stop();
        });
        const StationOutcome written = rig.station.WriteSerial(17, 820);
        QVERIFY(stopped);
        QCOMPARE(written.exit, StationExit::Ok);
        QVERIFY2(!written.registerProblem.isEmpty(), qPrintable(written.message));
        const QList<RegisterEntry> inDoubt = rig.station.Core().Register()->InDoubt();
        QCOMPARE(inDoubt.size(), 1);
        QCOMPARE(inDoubt.first().number, 820);

        QVERIFY2(cluster->Start(), qPrintable(cluster->Error()));
        QCOMPARE(rig.station.Poll(17).exit, StationExit::Ok);
        QVERIFY(rig.station.Core().Register()->InDoubt().isEmpty());
        view = std::make_unique<SerialRegister>(cluster->Settings());
        QCOMPARE(view->Open(), QString());
        QCOMPARE(view->Find(Type, 820)->state, RegisterState::Given);
    }

    // With lists when down set, a server that is down does not stop the line: numbers come from
    // the list alone and wait in the backlog; once the server answers they are entered as they
    // ended, and a number another station took meanwhile is named as possibly given twice.
    void withListsWhenDownTheListGivesAndTheRegisterLearnsLater() {
        RegisterSettings settings = cluster->Settings();
        settings.listsWhenDown = true;
        RegisterRig rig(settings, "D");
        rig.station.Core().Register()->SetRetryDownServerMs(0);
        QStringList logged;
        connect(rig.station.Core().Exchange, &ExchangeCycle::lineLogged, this,
                [&logged](const QString& line) { logged << line; });
        QCOMPARE(rig.station.Poll(17).exit, StationExit::Ok);
        QVERIFY(cluster->Stop());

        const StationOutcome given = rig.station.WriteSerial(17, 810);
        QCOMPARE(given.exit, StationExit::Ok);
        // The station's result says so, not only its log.
        QVERIFY2(given.message.contains("выдан только по списку"), qPrintable(given.message));
        const StationOutcome next = rig.station.WriteSerialNext(17);
        QCOMPARE(next.exit, StationExit::Ok);
        QCOMPARE(next.serialNumber, std::optional<int>(811));
        rig.device.faults.onlyFunction = 0x30;
        rig.device.faults.badCrc = true;
        QCOMPARE(rig.station.WriteSerial(17, 812).exit, StationExit::NoAnswer);
        rig.device.faults = {};
        QCOMPARE(rig.device.serial, 812u);
        for (const int number : {810, 811, 812})
            QVERIFY(SerialListFileHolds(rig.list(), number));
        QCOMPARE(rig.station.Core().Register()->InDoubt().size(), 1);
        QVERIFY(!logged.filter("выдан только по списку").isEmpty());
        const QString backlog = rig.dir.filePath("register_backlog.txt");
        QVERIFY(QFile::exists(backlog));

        QVERIFY2(cluster->Start(), qPrintable(cluster->Error()));
        view = std::make_unique<SerialRegister>(cluster->Settings());
        QCOMPARE(view->Open(), QString());
        QVERIFY(view->Reserve(Type, 811, {"station 2", "X", 5, {}}).ok());
        // The next poll connects: the backlog goes in, and reads the device's 812 back.
        QCOMPARE(rig.station.Poll(17).exit, StationExit::Ok);
        QCOMPARE(view->Find(Type, 810)->state, RegisterState::Given);
        QCOMPARE(view->Find(Type, 810)->claim.station, QString("station 1"));
        QCOMPARE(view->Find(Type, 812)->state, RegisterState::Given);
        QCOMPARE(view->Find(Type, 811)->claim.station, QString("station 2"));
        QVERIFY(!QFile::exists(backlog));
        QVERIFY(rig.station.Core().Register()->InDoubt().isEmpty());
        QVERIFY2(!logged.filter("выданных без сервера: 2").isEmpty(), qPrintable(logged.join('\n')));
        const QStringList twice = logged.filter("не выдан ли он дважды");
        QCOMPARE(twice.size(), 1);
        QVERIFY(twice.first().contains("811"));
        QFile conflicts(backlog + ".conflicts");
        QVERIFY(conflicts.open(QIODevice::ReadOnly));
        QVERIFY(conflicts.readAll().contains("811"));
    }
};

QTEST_GUILESS_MAIN(RegisterWritesTest)
#include "register_writes_test.moc"
