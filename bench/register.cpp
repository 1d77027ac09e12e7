// A line's serial-number register under a fault campaign: station processes taking numbers from
// one PostgreSQL server at once, each number reserved, put into its "device" (a file of the
// station's) and into the station's list, then marked given. Meanwhile stations are killed at
// random moments and started again, the server cuts connections (pg_terminate_backend) and is
// restarted once. At the end every number still reserved is resolved as a poll would: given when
// the station's device holds it, voided otherwise. Prints the allocation latency (median, 99th
// percentile) and whether any number was given twice, left reserved, or a list line torn.
//
//   bench_register [--stations S] [--numbers N] [--kills K] [--cuts C]
#include "pg_cluster.h"

#include "platform/cp1251_text.h"
#include "protocol/serial_list.h"
#include "protocol/serial_number_rules.h"
#include "register/serial_register.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString Type = QStringLiteral("6102");

struct Options {
    int stations = 10;
    int numbers = 10000;
    int kills = 100;
    int cuts = 100;
};

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void appendSynced(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (!file.open(QIODevice::Append))
        qFatal("cannot append to %s", qPrintable(path));
    file.write(line);
    file.flush();
    ::fsync(file.handle());
}

// One station: numbers taken one after another until its device holds `numbers` of them. A job
// is one device: asked again after a failure (a cut connection, the server restarting) it gets
// the number it already holds. Latencies of the successful reservations go to <dir>/lat-<i>.
int worker(const RegisterSettings& settings, const QString& dir, int station, int numbers) {
    const QString device = QString("%1/device-%2").arg(dir).arg(station);
    const QString list = QString("%1/station-%2/SN_%3.TXT").arg(dir).arg(station).arg(Type);
    const QString name = QString("station %1").arg(station);
    int done = readLines(device).size();
    std::unique_ptr<SerialRegister> reg;
    QFile latencies(QString("%1/lat-%2").arg(dir).arg(station));
    latencies.open(QIODevice::Append);
    while (done < numbers) {
        if (!reg || !reg->IsOpen()) {
            reg = std::make_unique<SerialRegister>(settings);
            if (!reg->Open().isEmpty()) {
                QThread::msleep(20);
                continue;
            }
        }
        const QString job = QString("%1/%2").arg(name).arg(done);
        QElapsedTimer clock;
        clock.start();
        const RegisterResult reserved = reg->ReserveNext(Type, 1, {name, "A", 17, job});
        if (!reserved.ok()) {
            // A cut connection still looks open: a new one is made.
            reg.reset();
            QThread::msleep(5);
            continue;
        }
        latencies.write(QByteArray::number(clock.nsecsElapsed() / 1000) + '\n');
        latencies.flush();
        // Into the list and the device; a kill may fall anywhere between these steps.
        RecordSerialEntry(list, SerialEntryLine(QString::number(*reserved.number), QDate::currentDate()), "10C");
        appendSynced(device, QByteArray::number(*reserved.number) + '\n');
        ++done;
        while (!reg->MarkGiven(Type, *reserved.number).ok()) {
            QThread::msleep(5);
            reg = std::make_unique<SerialRegister>(settings);
            reg->Open();
        }
    }
    return 0;
}

double percentile(std::vector<qint64>& values, double p) {
    if (values.empty())
        return 0;
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return double(values[at]) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "--worker") {
        RegisterSettings settings;
        const QStringList fields = QString::fromUtf8(qgetenv("KONF_BENCH_REGISTER")).split('|');
        settings.host = fields.value(0);
        settings.port = fields.value(1).toInt();
        settings.database = fields.value(2);
        settings.user = fields.value(3);
        return worker(settings, args[2], args[3].toInt(), args[4].toInt());
    }
    Options options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int value = args[i + 1].toInt();
        if (args[i] == "--stations")
            options.stations = value;
        else if (args[i] == "--numbers")
            options.numbers = value;
        else if (args[i] == "--kills")
            options.kills = value;
        else if (args[i] == "--cuts")
            options.cuts = value;
    }

    PgCluster cluster;
    if (!cluster.Error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(cluster.Error()));
        return 1;
    }
    const RegisterSettings settings = cluster.Settings();
    {
        SerialRegister schema(settings);
        if (const QString error = schema.Open(); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    qputenv("KONF_BENCH_REGISTER",
             QString("%1|%2|%3|%4").arg(settings.host).arg(settings.port).arg(settings.database, settings.user).toUtf8());
    QTemporaryDir dir;
    for (int s = 0; s < options.stations; ++s)
        if (QDir().mkpath(QString("%1/station-%2").arg(dir.path()).arg(s)))
            WriteCp1251Lines(QString("%1/station-%2/SN_%3.TXT").arg(dir.path()).arg(s).arg(Type),
                         {";Список серийных номеров изделия 10C", ";"});

    std::vector<std::unique_ptr<QProcess>> stations(std::size_t(options.stations));
    const auto start = [&](int s) {
        auto& process = stations[std::size_t(s)];
        if (!process) {
            process = std::make_unique<QProcess>();
            // The drivers complain on stderr of every cut connection; the figures are what counts.
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
        }
        process->start(app.applicationFilePath(),
                       {"--worker", dir.path(), QString::number(s), QString::number(options.numbers)});
    };
    for (int s = 0; s < options.stations; ++s)
        start(s);

    QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin");
    admin.setHostName(settings.host);
    admin.setPort(settings.port);
    admin.setDatabaseName(settings.database);
    admin.setUserName(settings.user);

    QElapsedTimer wall;
    wall.start();
    int kills = 0;
    int cuts = 0;
    bool restarted = false;
    auto* random = QRandomGenerator::global();
    for (;;) {
        QThread::msleep(20 + random->bounded(40));
        // A QProcess learns that its process ended from the event loop.
        QCoreApplication::processEvents();
        // Stations that ended: done, or killed and due to start again.
        int unfinished = 0;
        for (int s = 0; s < options.stations; ++s) {
            QProcess& process = *stations[std::size_t(s)];
            if (process.state() != QProcess::NotRunning) {
                ++unfinished;
                continue;
            }
            if (readLines(QString("%1/device-%2").arg(dir.path()).arg(s)).size() < options.numbers) {
                start(s);
                ++unfinished;
            }
        }
        if (unfinished == 0)
            break;
        if (kills < options.kills && random->bounded(4) == 0) {
            QProcess& victim = *stations[std::size_t(random->bounded(options.stations))];
            if (victim.state() == QProcess::Running) {
                victim.kill();
                victim.waitForFinished();
                ++kills;
            }
        }
        if (cuts < options.cuts && random->bounded(4) == 0 && (admin.isOpen() || admin.open())) {
            QSqlQuery cut(admin);
            if (cut.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                         "AND datname = current_database() ORDER BY random() LIMIT 1") &&
                cut.next())
                ++cuts;
        }
        if (!restarted && kills >= options.kills / 2) {
            admin.close();
            cluster.Stop();
            QThread::msleep(200);
            if (!cluster.Start()) {
                std::fprintf(stderr, "%s\n", qPrintable(cluster.Error()));
                return 1;
            }
            restarted = true;
        }
    }
    const double seconds = wall.elapsed() / 1000.0;

    // Resolution, as a poll would: the device holds the number (given) or not (voided).
    SerialRegister reg(settings);
    if (const QString error = reg.Open(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSet<int> held;
    int heldTwice = 0;
    int torn = 0;
    for (int s = 0; s < options.stations; ++s) {
        for (const QString& line : readLines(QString("%1/device-%2").arg(dir.path()).arg(s))) {
            bool ok = false;
            const int number = line.toInt(&ok);
            if (!ok) {
                ++torn;
                continue;
            }
            heldTwice += held.contains(number) ? 1 : 0;
            held.insert(number);
        }
        const QStringList listed = ReadCp1251Lines(QString("%1/station-%2/SN_%3.TXT").arg(dir.path()).arg(s).arg(Type));
        for (const QString& line : listed.mid(2))
            torn += line.size() > 10 && line[10] == '\t' ? 0 : 1;
    }
    int resolvedGiven = 0;
    int resolvedVoided = 0;
    QString error;
    for (const RegisterEntry& entry : reg.Reserved(Type, std::nullopt, &error)) {
        if (held.contains(entry.number)) {
            resolvedGiven += reg.MarkGiven(Type, entry.number).ok() ? 1 : 0;
        } else {
            resolvedVoided += reg.MarkVoided(Type, entry.number, "the device holds another number").ok() ? 1 : 0;
        }
    }
    const int leftReserved = int(reg.Reserved(Type, std::nullopt).size());
    int given = 0;
    int voided = 0;
    if (admin.isOpen() || admin.open()) {
        QSqlQuery q(admin);
        q.exec("SELECT state, count(*) FROM konf_serial_number GROUP BY state");
        while (q.next())
            (q.value(0).toString() == "given" ? given : voided) += q.value(1).toInt();
    }
    int givenNotHeld = 0;
    {
        QSqlQuery q(admin);
        q.exec("SELECT number FROM konf_serial_number WHERE state = 'given'");
        while (q.next())
            givenNotHeld += held.contains(q.value(0).toInt()) ? 0 : 1;
    }

    std::vector<qint64> latencies;
    for (int s = 0; s < options.stations; ++s)
        for (const QString& line : readLines(QString("%1/lat-%2").arg(dir.path()).arg(s)))
            latencies.push_back(line.toLongLong());
    std::printf("%d stations x %d numbers in %.1f s: %d kills, %d connections cut, server restarted %s\n",
                options.stations, options.numbers, seconds, kills, cuts, restarted ? "once" : "never");
    std::printf("allocation latency: median %.2f ms, 99th percentile %.2f ms over %zu reservations "
                "(goal: 99th <= 20 ms)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99), latencies.size());
    std::printf("devices hold %lld numbers, %d held twice; register: %d given, %d voided, %d left reserved "
                "(resolved now: %d given, %d voided); given but in no device: %d; torn lines: %d\n",
                qlonglong(held.size()), heldTwice, given, voided, leftReserved, resolvedGiven, resolvedVoided,
                givenNotHeld, torn);
    const bool ok = heldTwice == 0 && leftReserved == 0 && givenNotHeld == 0 && torn == 0 &&
                    held.size() == options.stations * options.numbers;
    std::printf("%s\n", ok ? "OK: no number twice, none left in doubt, every list whole"
                           : "FAILED");
    return ok ? 0 : 1;
}
