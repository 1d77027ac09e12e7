// The serial-number register against a real PostgreSQL server of the test's own.
#include "pg_cluster.h"
#include "register/serial_register.h"

#include <QSet>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

class SerialRegisterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> cluster;

    std::unique_ptr<SerialRegister> opened() {
        auto reg = std::make_unique<SerialRegister>(cluster->Settings());
        const QString error = reg->Open();
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return reg;
    }

private slots:
    void initTestCase() {
        cluster = std::make_unique<PgCluster>();
        QVERIFY2(cluster->Error().isEmpty(), qPrintable(cluster->Error()));
    }
    void cleanupTestCase() { cluster.reset(); }

    // Ten stations meeting a new server at once: the schema is made once, with its version.
    void theFirstConnectionsCreateTheSchemaOnce() {
        std::vector<std::unique_ptr<QThread>> stations;
        QList<QString> errors(10);
        for (int i = 0; i < 10; ++i) {
            stations.emplace_back(QThread::create([this, &errors, i] {
                SerialRegister reg(cluster->Settings());
                errors[i] = reg.Open();
            }));
            stations.back()->start();
        }
        for (auto& station : stations)
            QVERIFY(station->wait(60000));
        for (const QString& error : errors)
            QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto reg = opened();
        QCOMPARE(reg->ServerSchemaVersion(), std::optional<int>(SerialRegister::SchemaVersion));
    }

    // Stations taking the next number at once, each on its own connection: every number once, none
    // skipped, starting where the list leaves off.
    void nextNumbersTakenAtOnceNeverRepeatAndLeaveNoGap() {
        constexpr int Stations = 4;
        constexpr int Each = 40;
        std::vector<std::unique_ptr<QThread>> stations;
        std::vector<QList<int>> taken(Stations);
        std::vector<QString> errors(Stations);
        for (int s = 0; s < Stations; ++s) {
            stations.emplace_back(QThread::create([this, &taken, &errors, s] {
                SerialRegister reg(cluster->Settings());
                if (errors[s] = reg.Open(); !errors[s].isEmpty())
                    return;
                for (int i = 0; i < Each; ++i) {
                    const RegisterResult result =
                        reg.ReserveNext("6102", 1001, {QString("station %1").arg(s), "A", 17, {}});
                    if (!result.ok()) {
                        errors[s] = result.error;
                        return;
                    }
                    taken[s].append(*result.number);
                }
            }));
            stations.back()->start();
        }
        QSet<int> all;
        for (int s = 0; s < Stations; ++s) {
            QVERIFY(stations[s]->wait(60000));
            QVERIFY2(errors[s].isEmpty(), qPrintable(errors[s]));
            for (int number : taken[s])
                QVERIFY2(!all.contains(number), qPrintable(QString::number(number)));
            all.unite(QSet<int>(taken[s].begin(), taken[s].end()));
        }
        QCOMPARE(all.size(), Stations * Each);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1001);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 1001 + Stations * Each - 1);
        // A list that has moved on beyond the register: the next number follows the list.
        const auto reg = opened();
        QCOMPARE(reg->ReserveNext("6102", 5000, {"station", "A", 17, {}}).number, std::optional<int>(5000));
        QCOMPARE(reg->ReserveNext("6102", 1001, {"station", "A", 17, {}}).number, std::optional<int>(5001));
    }

    void aNumberIsReservedThenGivenOrVoidedAndARetryOfTheSameJobChangesNothing() {
        const auto reg = opened();
        const RegisterClaim job{"station 1", "B", 3, "job-42"};
        QCOMPARE(reg->Reserve("6101", 777, job).number, std::optional<int>(777));
        // The same job again: its own reservation, no error; another job: refused.
        QVERIFY(reg->Reserve("6101", 777, job).ok());
        const RegisterResult other = reg->Reserve("6101", 777, {"station 2", "A", 3, "job-43"});
        QVERIFY(!other.ok());
        QVERIFY2(other.error.contains("reserved") && other.error.contains("station 1"),
                 qPrintable(other.error));
        // The same job's next number is the one it holds.
        QCOMPARE(reg->ReserveNext("6101", 1, job).number, std::optional<int>(777));

        QCOMPARE(reg->Reserved("6101", 3).size(), 1);
        QCOMPARE(reg->Reserved("6101", 4).size(), 0);
        QVERIFY(reg->MarkGiven("6101", 777).ok());
        QVERIFY(reg->MarkGiven("6101", 777).ok());
        const RegisterResult late = reg->MarkVoided("6101", 777, "no answer");
        QVERIFY(!late.ok());
        QVERIFY2(late.error.contains("given"), qPrintable(late.error));
        QCOMPARE(reg->Find("6101", 777)->state, RegisterState::Given);
        QCOMPARE(reg->Reserved("6101", std::nullopt).size(), 0);

        QVERIFY(reg->Reserve("6101", 778, job).ok());
        QVERIFY(reg->MarkVoided("6101", 778, "the device kept its old number").ok());
        const std::optional<RegisterEntry> voided = reg->Find("6101", 778);
        QCOMPARE(voided->state, RegisterState::Voided);
        QCOMPARE(voided->reason, QString("the device kept its old number"));
        QCOMPARE(voided->claim.slot, QString("B"));
        // A number given or voided is never reserved again, whoever asks.
        QVERIFY(!reg->Reserve("6101", 778, job).ok());
        QVERIFY(!reg->MarkGiven("6101", 779).ok());
    }

    void aServerThatIsDownIsNamedAndNothingIsRecorded() {
        RegisterSettings gone = cluster->Settings();
        gone.host += "/nowhere";
        SerialRegister reg(gone);
        const QString error = reg.Open();
        QVERIFY2(error.contains(gone.ServerName()) && error.contains("недоступен"), qPrintable(error));
        QVERIFY(!reg.ReserveNext("6102", 1, {"s", "A", 1, {}}).ok());

        // Stopped under an open connection: the next call fails with the server's name, and the
        // number it would have taken is still free once the server is back.
        const auto live = opened();
        QVERIFY(cluster->Stop());
        const RegisterResult lost = live->ReserveNext("6103", 10, {"s", "A", 1, {}});
        QVERIFY(!lost.ok());
        QVERIFY2(lost.error.contains(cluster->Settings().ServerName()), qPrintable(lost.error));
        QVERIFY2(cluster->Start(), qPrintable(cluster->Error()));
        QCOMPARE(opened()->ReserveNext("6103", 10, {"s", "A", 1, {}}).number, std::optional<int>(10));
    }
};

QTEST_GUILESS_MAIN(SerialRegisterTest)
#include "serial_register_test.moc"
