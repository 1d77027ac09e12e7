// A line's serial-number register under a fault campaign through the program itself: S stations,
// each a korvanta-sim on its own pseudo-terminal and a program folder whose settings.ini names one
// PostgreSQL server, run `konfigurator-cli serial ADDR --next --json`, one process per number, until
// each station has N numbers confirmed. A run that was killed or failed is followed by the next, as
// an operator presses again. Meanwhile runs are killed at random moments, the server cuts
// connections (pg_terminate_backend) and is restarted once.
//
// A device whose number the list holds gets no other, so a station's simulator serves a device at
// every address and the station moves to the next address once its device holds a number (the
// simulator's request log says so), as the next device is put on the slot. A number whose run was
// killed after it went out stays reserved, in doubt, until a poll of that device settles it: the
// next run on the same device, or at the end `serial ADDR --resolve` on each address the station
// still has numbers reserved at (its last one when none).
//
// Then the register, the simulators' logs and the lists are checked: no number given twice (in two
// successful runs or two devices), none left reserved, none skipped without a row, each given
// number the one its device holds and each voided one in no device, every list line whole. Prints
// the time of a whole CLI run per number confirmed (median, 99th percentile), how many numbers a
// successful run confirmed were still reserved before the resolution (only an answer heard while
// the server was down should leave one), and exits 1 on a fault.
//
// The defaults (10 stations x 100 numbers, 20 kills, 20 cuts) take about a minute and a half on
// two cores; a station's simulator bounds N + K to its 247 addresses.
//
//   bench_register_stations [--stations S] [--numbers N] [--kills K] [--cuts C]
#include "cli_process.h"
#include "cli_spawn.h"
#include "pg_cluster.h"
#include "sim_process.h"
#include "sim_serial_writes.h"

#include "link/settings_file.h"
#include "platform/cp1251_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <vector>

namespace {

const QString Type = QStringLiteral("6102"); // the 10C's lists and register rows
constexpr int Addresses = 247;               // a simulator's devices, one per bus address
constexpr int BoudRatePosition = 10;         // 115200 bit/s
constexpr int FirstSerial = 9000000;         // devices start above any number the register gives
constexpr qint64 HangMs = 60000;             // a run normally ends within a few seconds
constexpr int FailuresInRow = 50;            // a station that only fails is given up

struct Options {
    int stations = 10;
    int numbers = 100;
    int kills = 20;
    int cuts = 20;
};

struct Station {
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    QString programDir;
    int address = 1;
    int confirmed = 0;
    int failedInRow = 0;
    int runs = 0;
    pid_t pid = 0;
    bool killSent = false;
    QElapsedTimer clock;
    QString out;
    QString err;
    QString gaveUp;
};

// How one run ended, as the bench saw it and as its JSON result said.
struct Run {
    int station = 0;
    int address = 0;
    bool killed = false;
    bool hung = false;
    bool crashed = false; // ended by a signal the bench did not send
    int exit = -1;
    QString result;
    QString message;
    std::optional<int> number;
    qint64 us = 0;
};

bool parse(const QStringList& arguments, Options& options) {
    for (int i = 1; i < arguments.size(); i += 2) {
        bool number = false;
        const int value = i + 1 < arguments.size() ? arguments[i + 1].toInt(&number) : 0;
        if (!number || value < 0)
            return false;
        if (arguments[i] == "--stations" && value >= 1 && value <= 50)
            options.stations = value;
        else if (arguments[i] == "--numbers" && value >= 1 && value <= Addresses)
            options.numbers = value;
        else if (arguments[i] == "--kills" && value <= Addresses)
            options.kills = value;
        else if (arguments[i] == "--cuts" && value <= 100000)
            options.cuts = value;
        else
            return false;
    }
    // Every kill may leave a device numbered without a confirmed run.
    return options.numbers + options.kills <= Addresses;
}

// The result a run printed: its last line, a JSON object (none when it was killed before).
QJsonObject lastJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString listPath(const Station& station) {
    return station.programDir + "/SN_" + Type + ".TXT";
}

// The number each device holds now, by address: the last write it took.
std::map<int, int> devicesNumbered(const Station& station) {
    std::map<int, int> held;
    for (const auto& [address, numbers] : SerialWritesByAddress(station.sim->loggedRequests()))
        held[address] = numbers.back();
    return held;
}

// A program folder naming the station's port and the register, with an empty list of the 10C.
bool prepare(Station& station, int index, const RegisterSettings& server) {
    QStringList devices{"--baud", "115200", "--reaction", "0"};
    for (int address = 1; address <= Addresses; ++address)
        devices << "--device" << QString("%1:10C:%2").arg(address).arg(FirstSerial + index * 1000 + address);
    station.sim = std::make_unique<SimProcess>(station.dir.path(), devices);
    station.programDir = station.dir.filePath("program");
    if (!station.sim->waitReady() || !QDir().mkpath(station.programDir))
        return false;
    station.sim->WriteSettings(station.programDir, BoudRatePosition);
    SettingsFile(station.programDir + '/').WriteRegisterSettings(server);
    WriteCp1251Lines(listPath(station), {";Список серийных номеров изделия 10C", ";"});
    return true;
}

void start(Station& station) {
    ++station.runs;
    station.out = station.dir.filePath(QString("out-%1.json").arg(station.runs));
    station.err = station.dir.filePath(QString("err-%1.txt").arg(station.runs));
    station.killSent = false;
    station.clock.start();
    station.pid = SpawnCli({"serial", QString::number(station.address), "--next", "--port",
                            station.sim->linkPath, "--program-dir", station.programDir, "--json"},
                           station.out, station.err);
    if (station.pid == 0)
        station.gaveUp = "konfigurator-cli could not be started";
}

double percentileMs(std::vector<qint64> values, double p) {
    if (values.empty())
        return 0;
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return double(values[at]) / 1000.0;
}

// "DD DDD DDD" and a date as the station's locale writes it.
bool wholeListLine(const QString& line) {
    static const QRegularExpression key(QStringLiteral("^\\d\\d \\d\\d\\d \\d\\d\\d\\t(.+)$"));
    const QRegularExpressionMatch match = key.match(line);
    return match.hasMatch() && QLocale::system().toDate(match.captured(1), QLocale::ShortFormat).isValid();
}

struct Row {
    int number = 0;
    QString state;
    QString slot;
    int address = 0;
};

// Every row of the type, lowest number first. A register that cannot be read ends the bench: its
// checks would pass on nothing.
QList<Row> registerRows(QSqlDatabase& admin) {
    QList<Row> rows;
    QSqlQuery q(admin);
    q.prepare(
        "SELECT number, state, slot, address FROM konf_serial_number WHERE type_code = ? ORDER BY number");
    q.addBindValue(Type);
    if (!q.exec())
        qFatal("the register cannot be read: %s", qPrintable(q.lastError().text()));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    if (!parse(app.arguments(), options)) {
        std::fprintf(stderr,
                     "usage: bench_register_stations [--stations S] [--numbers N] [--kills K] [--cuts C]\n"
                     "  S: 1..50; N + K <= %d (the devices of a station's simulator)\n",
                     Addresses);
        return 2;
    }
    PgCluster cluster;
    if (!cluster.Error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(cluster.Error()));
        return 1;
    }
    const RegisterSettings server = cluster.Settings();
    std::vector<std::unique_ptr<Station>> stations;
    for (int s = 0; s < options.stations; ++s) {
        stations.push_back(std::make_unique<Station>());
        if (!prepare(*stations.back(), s, server)) {
            std::fprintf(stderr, "station %d: korvanta-sim did not start or its folder was not made\n", s);
            return 1;
        }
    }
    QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "admin");
    admin.setHostName(server.host);
    admin.setPort(server.port);
    admin.setDatabaseName(server.database);
    admin.setUserName(server.user);
    const auto adminOpen = [&admin] {
        if (admin.isOpen())
            return true;
        if (!admin.open())
            return false;
        // A backend that ended before its cut reached it is no news worth a warning.
        QSqlQuery(admin).exec("SET client_min_messages = error");
        return true;
    };

    std::vector<Run> runs;
    const auto reap = [&](int s, Station& station) {
        int status = 0;
        const bool hung = station.clock.elapsed() > HangMs;
        if (hung)
            ::kill(station.pid, SIGKILL);
        if (::waitpid(station.pid, &status, hung ? 0 : WNOHANG) != station.pid)
            return false;
        Run run;
        run.station = s;
        run.address = station.address;
        run.us = station.clock.nsecsElapsed() / 1000;
        run.hung = hung;
        run.killed = WIFSIGNALED(status) && station.killSent;
        run.crashed = WIFSIGNALED(status) && !station.killSent && !hung;
        run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const QJsonObject result = lastJson(station.out);
        run.result = result.value("result").toString();
        run.message = result.value("message").toString();
        if (result.contains("serial_number"))
            run.number = result.value("serial_number").toInt();
        station.pid = 0;
        if (run.exit == 0 && run.number) {
            ++station.confirmed;
            station.failedInRow = 0;
        } else if (++station.failedInRow >= FailuresInRow) {
            station.gaveUp = QString("%1 runs in a row failed; the last said: %2")
                                 .arg(FailuresInRow)
                                 .arg(readText(station.err));
        }
        runs.push_back(run);
        // The device holds a number (confirmed or not): the next device is put on the slot.
        if (devicesNumbered(station).count(station.address) && ++station.address > Addresses)
            station.gaveUp = "no device left on the simulator";
        return true;
    };

    const int target = options.stations * options.numbers;
    int killsSent = 0;
    int cuts = 0;
    bool restarted = false;
    std::optional<qint64> killAt;
    auto* random = QRandomGenerator::global();
    QElapsedTimer wall;
    wall.start();
    for (auto& station : stations)
        start(*station);
    for (;;) {
        int confirmed = 0;
        int running = 0;
        for (int s = 0; s < options.stations; ++s) {
            Station& station = *stations[std::size_t(s)];
            if (station.pid != 0 && reap(s, station)) {
                killsSent -= station.killSent && !runs.back().killed ? 1 : 0;
                if (station.confirmed < options.numbers && station.gaveUp.isEmpty())
                    start(station);
            }
            confirmed += station.confirmed;
            running += station.pid != 0 ? 1 : 0;
        }
        if (running == 0)
            break;
        // Faults spread over the campaign by the numbers confirmed, each at a random moment.
        const double done = double(confirmed) / target;
        if (!killAt && killsSent < options.kills && done >= double(killsSent + 1) / (options.kills + 1))
            killAt = wall.elapsed() + random->bounded(1500);
        if (killAt && wall.elapsed() >= *killAt) {
            Station& victim = *stations[std::size_t(random->bounded(options.stations))];
            if (victim.pid != 0 && !victim.killSent) {
                ::kill(victim.pid, SIGKILL);
                victim.killSent = true;
                ++killsSent;
                killAt.reset();
            }
        }
        if (cuts < options.cuts && done >= double(cuts + 1) / (options.cuts + 1) && adminOpen()) {
            QSqlQuery cut(admin);
            if (cut.exec(
                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                    "AND backend_type = 'client backend' AND datname = current_database() "
                    "ORDER BY random() LIMIT 1") &&
                cut.next() && cut.value(0).toBool())
                ++cuts;
        }
        if (!restarted && done >= 0.5) {
            admin.close();
            const bool stopped = cluster.Stop();
            QThread::msleep(500);
            if (!stopped || !cluster.Start()) {
                std::fprintf(stderr, "the server did not %s %s\n", stopped ? "start again" : "stop",
                             qPrintable(cluster.Error()));
                return 1;
            }
            restarted = true;
        }
        QThread::msleep(5);
    }
    const double seconds = wall.elapsed() / 1000.0;
    if (!adminOpen()) {
        std::fprintf(stderr, "the register cannot be read: %s\n", qPrintable(admin.lastError().text()));
        return 1;
    }

    // A run that ended well had its number confirmed by the device's answer: the register should
    // say given already, whatever happened to the connection (a server that is down is the
    // exception it cannot help).
    QSet<int> confirmedNumbers;
    for (const Run& run : runs)
        if (run.exit == 0 && run.number)
            confirmedNumbers.insert(*run.number);
    int confirmedInDoubt = 0;
    for (const Row& row : registerRows(admin))
        confirmedInDoubt += row.state == "reserved" && confirmedNumbers.contains(row.number) ? 1 : 0;

    // Each station settles its numbers in doubt by reading back the devices they went to.
    int resolveRuns = 0;
    int resolveFailed = 0;
    for (auto& station : stations) {
        QList<int> addresses;
        QSqlQuery q(admin);
        q.prepare("SELECT DISTINCT address FROM konf_serial_number WHERE state = 'reserved' AND slot = ? "
                  "ORDER BY address");
        q.addBindValue(station->sim->linkPath);
        if (q.exec())
            while (q.next())
                addresses.append(q.value(0).toInt());
        if (addresses.isEmpty())
            addresses.append(std::max(1, station->address - 1));
        for (int address : addresses) {
            const CliRun run =
                RunCli({"serial", QString::number(address), "--resolve", "--port", station->sim->linkPath,
                        "--program-dir", station->programDir, "--json"});
            ++resolveRuns;
            if (run.exit != 0) {
                ++resolveFailed;
                std::printf("  serial %d --resolve on %s: exit %d\n    | %s\n", address,
                            qPrintable(station->sim->linkPath), run.exit, qPrintable(run.err.trimmed()));
            }
        }
    }

    // What the devices hold, what successful runs reported, what the register and the lists say.
    QMap<QString, int> stationOfSlot;
    std::vector<std::map<int, int>> held;
    QMap<int, int> heldCount;
    int torn = 0;
    std::vector<QSet<int>> listed(stations.size());
    for (int s = 0; s < options.stations; ++s) {
        const Station& station = *stations[std::size_t(s)];
        stationOfSlot.insert(station.sim->linkPath, s);
        for (const auto& [address, numbers] : SerialWritesByAddress(station.sim->loggedRequests()))
            for (int number : numbers)
                ++heldCount[number];
        held.push_back(devicesNumbered(station));
        for (const QString& line : ReadCp1251Lines(listPath(station)).mid(2)) {
            torn += wholeListLine(line) ? 0 : 1;
            listed[std::size_t(s)].insert(line.left(10).remove(u' ').toInt());
        }
    }
    const int heldTwice = int(std::count_if(heldCount.begin(), heldCount.end(), [](int n) { return n > 1; }));

    std::vector<qint64> perNumber;
    QMap<int, int> confirmedCount;
    QMap<QString, int> endings;
    QMap<QString, int> failures; // what failed runs said, by their result
    int killed = 0;
    int hung = 0;
    int crashed = 0;
    int confirmedNotHeld = 0;
    for (const Run& run : runs) {
        killed += run.killed ? 1 : 0;
        hung += run.hung ? 1 : 0;
        crashed += run.crashed ? 1 : 0;
        ++endings[run.hung               ? QString("hung")
                  : run.killed           ? QString("killed")
                  : run.crashed          ? QString("crashed")
                  : run.result.isEmpty() ? QString("exit %1").arg(run.exit)
                                         : run.result];
        if (!run.killed && run.exit != 0)
            ++failures[run.result + ": " + run.message];
        if (run.exit != 0 || !run.number)
            continue;
        perNumber.push_back(run.us);
        ++confirmedCount[*run.number];
        const auto& device = held[std::size_t(run.station)];
        const auto at = device.find(run.address);
        confirmedNotHeld += at != device.end() && at->second == *run.number ? 0 : 1;
    }
    const int confirmedTwice =
        int(std::count_if(confirmedCount.begin(), confirmedCount.end(), [](int n) { return n > 1; }));

    const QList<Row> rows = registerRows(admin);
    int given = 0;
    int voided = 0;
    int leftReserved = 0;
    int givenNotHeld = 0;
    int givenNotListed = 0;
    int voidedHeld = 0;
    QSet<std::pair<int, int>> givenAt; // station, number
    for (const Row& row : rows) {
        const int s = stationOfSlot.value(row.slot, -1);
        const std::map<int, int> none;
        const auto& device = s >= 0 ? held[std::size_t(s)] : none;
        const auto at = device.find(row.address);
        const bool inItsDevice = at != device.end() && at->second == row.number;
        if (row.state == "given") {
            ++given;
            givenNotHeld += inItsDevice ? 0 : 1;
            givenNotListed += s >= 0 && listed[std::size_t(s)].contains(row.number) ? 0 : 1;
            givenAt.insert({s, row.number});
        } else if (row.state == "voided") {
            ++voided;
            voidedHeld += heldCount.contains(row.number) ? 1 : 0;
        } else {
            ++leftReserved;
        }
    }
    int heldNotGiven = 0;
    for (int s = 0; s < options.stations; ++s)
        for (const auto& [address, number] : held[std::size_t(s)])
            heldNotGiven += givenAt.contains({s, number}) ? 0 : 1;
    const int skipped = rows.isEmpty() ? 0 : rows.last().number - rows.first().number + 1 - int(rows.size());

    int confirmed = 0;
    for (const auto& station : stations) {
        confirmed += station->confirmed;
        if (!station->gaveUp.isEmpty())
            std::printf("  %s gave up: %s\n", qPrintable(station->sim->linkPath),
                        qPrintable(station->gaveUp));
    }
    QStringList ended;
    for (auto it = endings.begin(); it != endings.end(); ++it)
        ended << QString("%1 %2").arg(it.key()).arg(it.value());
    std::printf("%d stations x %d numbers through konfigurator-cli in %.1f s: %zu runs (%s); %d kills, "
                "%d connections cut, server restarted %s\n",
                options.stations, options.numbers, seconds, runs.size(), qPrintable(ended.join(", ")), killed,
                cuts, restarted ? "once" : "never");
    constexpr int FailuresShown = 10;
    int shown = 0;
    for (auto it = failures.begin(); it != failures.end() && shown < FailuresShown; ++it, ++shown)
        std::printf("  %d x %s\n", it.value(), qPrintable(it.key().simplified()));
    if (failures.size() > FailuresShown)
        std::printf("  and %lld more kinds of failure\n", qlonglong(failures.size() - FailuresShown));
    std::printf("per number, a whole run of the CLI: median %.0f ms, 99th percentile %.0f ms over %d numbers "
                "confirmed\n",
                percentileMs(perNumber, 0.5), percentileMs(perNumber, 0.99), confirmed);
    std::printf("confirmed but in doubt before serial --resolve: %d\n", confirmedInDoubt);
    std::printf("serial --resolve: %d runs, %d failed; register: %d given, %d voided, %d left reserved, "
                "%d skipped without a row\n",
                resolveRuns, resolveFailed, given, voided, leftReserved, skipped);
    std::printf(
        "given twice: %d (in two successful runs: %d, in two devices: %d); confirmed but not in its "
        "device: %d; given but not in its device: %d, not in its list: %d; in a device but not given: "
        "%d; voided but in a device: %d; torn lines: %d; hung runs: %d, crashed: %d\n",
        confirmedTwice + heldTwice, confirmedTwice, heldTwice, confirmedNotHeld, givenNotHeld, givenNotListed,
        heldNotGiven, voidedHeld, torn, hung, crashed);
    const bool ok = confirmed == target && confirmedTwice == 0 && heldTwice == 0 && leftReserved == 0 &&
                    skipped == 0 && resolveFailed == 0 && confirmedNotHeld == 0 && givenNotHeld == 0 &&
                    givenNotListed == 0 && heldNotGiven == 0 && voidedHeld == 0 && torn == 0 && hung == 0 &&
                    crashed == 0;
    std::printf("%s\n",
                ok ? "OK: no number given twice, none left in doubt, each given one in its device, every "
                     "list whole"
                   : "FAILED");
    return ok ? 0 : 1;
}
