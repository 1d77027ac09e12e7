// A production station: konfigurator-cli running a whole job (flash, profile, clock, serial
// number, verify) on one slot and then on four slots at once, each slot a korvanta-sim on its own
// pseudo-terminal at 115200 bit/s. Prints devices per hour, each device's time beside its floor
// (the wire time of its frames and answers plus the waits the protocol mandates) and each slot's
// processor time; then four slots taking the next serial number from one list, and whether every
// number was given once and none was lost.
//
//   bench_station [--devices K] [--serials M] [--records N] [--quick]
#include "cli_spawn.h"
#include "intel_hex_image.h"
#include "sim_process.h"

#include "firmware/firmware_frame.h"
#include "firmware/firmware_upload.h"
#include "link/function_codes.h"
#include "platform/cp1251_text.h"
#include "station/results_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Baud = 115200;
constexpr int BoudRatePosition = 10;
constexpr int ListHighest = 41; // the highest number in the list before a run
constexpr int SendWaitMs = 100; // before every request frame outside the loader
constexpr int ClockDatePauseMs = 100;
// An answer is complete once the line has been quiet for the end-of-answer interval: the shortest
// period of a timer (10 ms) until an upload, 100 ms for every exchange after it.
constexpr int QuietBeforeUploadMs = 10;
constexpr int QuietAfterUploadMs = 100;

struct Options {
    int devices = 3;
    int serials = 200;
    int records = 1024;
};

double seconds(const timeval& time) {
    return time.tv_sec + time.tv_usec / 1e6;
}

// One korvanta-sim with `devices` 10C devices at addresses 1.., each with its own number.
struct SimSlot {
    SimSlot(int index, int devices) {
        QStringList options{"--baud", QString::number(Baud), "--reaction", "0"};
        for (int address = 1; address <= devices; ++address)
            options << "--device" << QString("%1:10C:%2").arg(address).arg(5000000 + index * 1000 + address);
        sim = std::make_unique<SimProcess>(dir.path(), options);
    }
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
};

// One process of a slot: its arguments and the file its stdout and stderr go to.
struct Command {
    QStringList arguments;
    QString output;
};

struct Finished {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int exit = -1;
};

// Runs each slot's command lines in a row, the slots side by side, and gives what each process
// took. The children are waited for by their own ids: the simulators are QProcess's to reap.
std::vector<std::vector<Finished>> runSlots(const std::vector<std::vector<Command>>& plans,
                                            std::vector<double>& slotSeconds) {
    struct Running {
        pid_t pid = 0;
        size_t next = 0;
        QElapsedTimer started;
        QElapsedTimer slotClock;
    };
    std::vector<std::vector<Finished>> results(plans.size());
    std::vector<Running> running(plans.size());
    slotSeconds.assign(plans.size(), 0);
    const auto start = [&](size_t slot) {
        Running& run = running[slot];
        const Command& command = plans[slot][run.next];
        run.started.start();
        run.pid = SpawnCli(command.arguments, command.output);
        ++run.next;
    };
    for (size_t slot = 0; slot < plans.size(); ++slot) {
        running[slot].slotClock.start();
        if (!plans[slot].empty())
            start(slot);
    }
    for (;;) {
        bool any = false;
        for (size_t slot = 0; slot < plans.size(); ++slot) {
            Running& run = running[slot];
            if (run.pid == 0)
                continue;
            any = true;
            int status = 0;
            rusage usage{};
            if (wait4(run.pid, &status, WNOHANG, &usage) != run.pid)
                continue;
            results[slot].push_back({run.started.nsecsElapsed() / 1e9,
                                     seconds(usage.ru_utime) + seconds(usage.ru_stime),
                                     WIFEXITED(status) ? WEXITSTATUS(status) : -1});
            run.pid = 0;
            if (run.next < plans[slot].size())
                start(slot);
            else
                slotSeconds[slot] = run.slotClock.nsecsElapsed() / 1e9;
        }
        if (!any)
            return results;
        ::usleep(1000);
    }
}

// The floor of one device's job from its exchange log, the upload apart from the rest: the
// loader's frames as the image makes them, every other request as logged, every answer as logged,
// at 10 bits a character; 100 ms before each request outside the loader, the pause between a
// clock and its date, and the quiet that ends each answer outside the loader. The upload is addressed and
// ends with the device's "finished", so the pause after a sent file and the broadcast's settling do not
// apply.
struct Floor {
    double flash = 0;
    double other = 0;
};

Floor floorSeconds(const QString& logPath, const QList<QByteArray>& image) {
    double flashChars = BuildFirmwareFrame("01", "EA", StartRequestText)->bytes.size();
    for (const QByteArray& line : image)
        flashChars += BuildFirmwareFrame("01", "EA", line)->bytes.size();
    double otherChars = 0;
    int waitsMs = 0;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString loader = Fn::Text(Fn::Loader);
    const QString clock = Fn::Text(Fn::WriteClock);
    bool loaderAnswer = false;
    bool uploaded = false;
    bool afterRequest = false;
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("RX:")) {
            (loaderAnswer ? flashChars : otherChars) += line.mid(3).split(' ', Qt::SkipEmptyParts).size();
            // An answer logged after the next request (a clock's, behind its date) ended its quiet
            // during the pause before that request.
            if (!loaderAnswer && afterRequest)
                waitsMs += uploaded ? QuietAfterUploadMs : QuietBeforeUploadMs;
            afterRequest = false;
        } else if (line.startsWith("TX:")) {
            const QString frame = line.mid(3).trimmed();
            loaderAnswer = frame.mid(2, 2) == loader;
            uploaded = uploaded || loaderAnswer;
            afterRequest = true;
            if (loaderAnswer)
                continue;
            otherChars += frame.size() / 2;
            waitsMs += SendWaitMs + (frame.mid(2, 2) == clock ? ClockDatePauseMs : 0);
        }
    }
    return {flashChars * 10 / Baud, otherChars * 10 / Baud + waitsMs / 1000.0};
}

// The seconds the device's record gives its flash; the rest of its time is the other stages, the
// read of the device before them and the program's start.
double recordedFlashSeconds(const std::vector<QJsonObject>& records, const QString& slot, int address) {
    const QString hex = QString("%1").arg(address, 2, 16, QChar('0')).toUpper();
    for (const QJsonObject& record : records) {
        if (record.value("slot").toString() != slot || record.value("address").toString() != hex)
            continue;
        for (const QJsonValue& stage : record.value("stages").toArray())
            if (stage.toObject().value("name").toString() == "flash")
                return stage.toObject().value("duration_ms").toDouble() / 1000;
    }
    return 0;
}

// What a failed process said, indented under its figures.
void printOutput(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                std::printf("    | %s\n", line.constData());
}

// The last lines of a failed device's exchange log: what went out and came back before it ended.
void printTail(const QString& path, int lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> all = file.readAll().trimmed().split('\n');
    for (qsizetype at = std::max<qsizetype>(0, all.size() - lines); at < all.size(); ++at)
        std::printf("    log| %s\n", all[at].constData());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A program directory with settings.ini at 115200 bit/s naming the first slot's port (every
// slot's own is given with --port), the list of the 10C's numbers, firmware, profile and job.
void prepareProgramDir(const QString& dir, const SimSlot& first, const QList<QByteArray>& image) {
    first.sim->WriteSettings(dir, BoudRatePosition);
    writeFile(dir + "/SN_6102.TXT",
              EncodeCp1251(QString(";Список серийных номеров изделия 10C\r\n;\r\n00 000 %1\t01.01.2024\r\n")
                               .arg(ListHighest, 3, 10, QChar('0'))));
    writeFile(dir + "/fw.hex", JoinLines(image));
    writeFile(dir + "/line.profile", "speed=115200\nstatus=00000101\ncontrol=10000000\nclock=station\n");
    writeFile(dir + "/station.job",
              "flash fw.hex\napply-profile line.profile\nset-clock now\nserial next\nverify\n");
}

bool startSims(std::vector<std::unique_ptr<SimSlot>>& sims, int count, int devices) {
    for (int index = 0; index < count; ++index) {
        sims.push_back(std::make_unique<SimSlot>(index, devices));
        if (!sims.back()->sim->waitReady()) {
            std::fprintf(stderr, "korvanta-sim did not start\n");
            return false;
        }
    }
    return true;
}

struct JobFigures {
    double devicesPerHour = 0;
    bool ok = true;
};

JobFigures runJobs(int slotCount, const Options& options, const QList<QByteArray>& image) {
    std::vector<std::unique_ptr<SimSlot>> sims;
    if (!startSims(sims, slotCount, options.devices))
        return {0, false};
    QTemporaryDir program;
    prepareProgramDir(program.path(), *sims[0], image);
    const auto file = [&](const char* kind, int slot, int address) {
        return QString("%1/%2-%3-%4.txt").arg(program.path(), kind).arg(slot).arg(address);
    };
    std::vector<std::vector<Command>> plans(slotCount);
    for (int slot = 0; slot < slotCount; ++slot)
        for (int address = 1; address <= options.devices; ++address)
            plans[slot].push_back(
                {{"run", program.path() + "/station.job", "--address", QString::number(address), "--port",
                  sims[slot]->sim->linkPath, "--slot", QString(QChar('A' + slot)), "--results",
                  program.path() + "/results.jsonl", "--program-dir", program.path(), "--log",
                  file("log", slot, address)},
                 file("out", slot, address)});
    std::vector<double> slotSeconds;
    const auto results = runSlots(plans, slotSeconds);
    const std::vector<QJsonObject> records = ReadResultsFile(program.path() + "/results.jsonl").records;
    const double wall = *std::max_element(slotSeconds.begin(), slotSeconds.end());
    JobFigures figures;
    // Only the devices done count; a failed one is printed with what its run said.
    int done = 0;
    for (const auto& slot : results)
        done += static_cast<int>(
            std::count_if(slot.begin(), slot.end(), [](const Finished& f) { return f.exit == 0; }));
    figures.devicesPerHour = done / wall * 3600;
    std::printf("%d slot%s, %d device(s) each, %d records: %.1f s, %d of %d done, %.0f devices/h\n",
                slotCount, slotCount == 1 ? "" : "s", options.devices, options.records, wall, done,
                slotCount * options.devices, figures.devicesPerHour);
    for (int slot = 0; slot < slotCount; ++slot) {
        double cpu = 0;
        for (int device = 0; device < options.devices; ++device) {
            const Finished& done = results[slot][device];
            cpu += done.cpuSeconds;
            const Floor floor = floorSeconds(file("log", slot, device + 1), image);
            const double floorTotal = floor.flash + floor.other;
            const double flash = recordedFlashSeconds(records, QString(QChar('A' + slot)), device + 1);
            std::printf("  slot %c device %d: %.2f s, floor %.2f s, ratio %.3f (target <= 1.10), exit %d; "
                        "flash %.2f s (floor %.2f), the rest %.2f s (floor %.2f)\n",
                        'A' + slot, device + 1, done.wallSeconds, floorTotal, done.wallSeconds / floorTotal,
                        done.exit, flash, floor.flash, done.wallSeconds - flash, floor.other);
            if (done.exit != 0) {
                figures.ok = false;
                printOutput(file("out", slot, device + 1));
                printTail(file("log", slot, device + 1), 6);
            }
        }
        std::printf("  slot %c: processor %.2f s of %.1f s, %.1f %% of a core (goal <= 5 %%)\n", 'A' + slot,
                    cpu, slotSeconds[slot], 100 * cpu / slotSeconds[slot]);
    }
    return figures;
}

// Four slots each taking the next number `serials` times, each time for another device (a device
// whose number the list holds gets no other). Never one number twice: the numbers the runs gave
// differ and so do the list's entries. None lost: each number given is in the list, and the list's
// new entries follow one another from the highest before. A run that failed (printed) gave none.
bool runSerials(const Options& options) {
    constexpr int SlotCount = 4;
    std::vector<std::unique_ptr<SimSlot>> sims;
    if (!startSims(sims, SlotCount, options.serials))
        return false;
    QTemporaryDir program;
    prepareProgramDir(program.path(), *sims[0], {});
    std::vector<std::vector<Command>> plans(SlotCount);
    for (int slot = 0; slot < SlotCount; ++slot)
        for (int address = 1; address <= options.serials; ++address)
            plans[slot].push_back({{"serial", QString::number(address), "--next", "--port",
                                    sims[slot]->sim->linkPath, "--program-dir", program.path()},
                                   QString("%1/out-%2-%3.txt").arg(program.path()).arg(slot).arg(address)});
    std::vector<double> slotSeconds;
    const auto results = runSlots(plans, slotSeconds);
    int failed = 0;
    std::vector<int> given;
    for (int slot = 0; slot < SlotCount; ++slot)
        for (int device = 0; device < options.serials; ++device) {
            QFile output(plans[slot][device].output);
            const QByteArray said = output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
            if (results[slot][device].exit == 0 && said.startsWith("serial ") && said.contains(": ok"))
                given.push_back(said.mid(7, said.indexOf(':') - 7).toInt());
            else if (++failed <= 3)
                printOutput(plans[slot][device].output);
        }

    std::vector<int> entries;
    for (const QString& line : ReadCp1251Lines(program.path() + "/SN_6102.TXT"))
        if (!line.startsWith(';') && !line.isEmpty())
            entries.push_back(line.left(10).remove(' ').toInt());
    entries.erase(std::remove(entries.begin(), entries.end(), ListHighest), entries.end());
    const std::set<int> distinctGiven(given.begin(), given.end());
    const std::set<int> distinct(entries.begin(), entries.end());
    const bool consecutive =
        distinct.empty() || (*distinct.begin() == ListHighest + 1 &&
                             *distinct.rbegin() == ListHighest + static_cast<int>(distinct.size()));
    const bool listed =
        std::includes(distinct.begin(), distinct.end(), distinctGiven.begin(), distinctGiven.end());
    const bool ok =
        distinctGiven.size() == given.size() && distinct.size() == entries.size() && listed && consecutive;
    std::printf("serial numbers: %d slots x %d --next in %.1f s: %d failed runs, %zu given (%zu distinct), "
                "%zu in the list (%zu distinct, %s), every given one listed: %s; once each, none lost: %s\n",
                SlotCount, options.serials, *std::max_element(slotSeconds.begin(), slotSeconds.end()), failed,
                given.size(), distinctGiven.size(), entries.size(), distinct.size(),
                consecutive ? "consecutive" : "not consecutive", listed ? "yes" : "no", ok ? "OK" : "FAIL");
    return ok && failed == 0;
}

bool parse(const QStringList& arguments, Options& options) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name == "--quick") {
            options = {1, 10, 64};
            continue;
        }
        bool number = false;
        const int value = i + 1 < arguments.size() ? arguments[i + 1].toInt(&number) : 0;
        if (!number || value < 1)
            return false;
        ++i;
        if (name == "--devices" && value <= 255)
            options.devices = value;
        else if (name == "--serials" && value <= 255)
            options.serials = value;
        else if (name == "--records")
            options.records = value;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Options options;
    if (!parse(app.arguments(), options)) {
        std::fprintf(stderr, "usage: bench_station [--devices K] [--serials M] [--records N] [--quick]\n"
                             "  K, M: 1..255 (devices on one simulator)\n");
        return 2;
    }
    const QList<QByteArray> image = IntelHexImage(options.records);
    const JobFigures one = runJobs(1, options, image);
    const JobFigures four = runJobs(4, options, image);
    if (one.devicesPerHour > 0)
        std::printf("4 slots / 1 slot: %.2f (target >= 3.4)\n", four.devicesPerHour / one.devicesPerHour);
    const bool serialsOk = runSerials(options);
    return one.ok && four.ok && serialsOk ? 0 : 1;
}
