// A scan of all 247 addresses at 9600 bit/s with one device present, on the in-process simulator
// and over a pseudo-terminal to korvanta-sim: the whole time and the time per address, beside the
// floor of a silent address (request and answer on the wire, four characters of margin and the
// adapter's latency, about 35 ms).
#include "sim_process.h"

#include "platform/comm32.h"
#include "platform/qt_serial_transport.h"
#include "protocol/bus_scan.h"
#include "protocol/bus_scan_timing.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Baud = 9600;
constexpr int Addresses = 247;

// The milliseconds the scan took, and the devices it found through *found.
double scanAll(TComm32& comm, int* found) {
    BusScan scan(comm);
    QEventLoop loop;
    scan.OnFinished = [&loop] { loop.quit(); };
    QElapsedTimer clock;
    clock.start();
    scan.Start(1, Addresses, {Baud});
    if (scan.Running())
        loop.exec();
    *found = static_cast<int>(scan.Finds().size());
    return static_cast<double>(clock.elapsed());
}

void report(const char* line, double totalMs, int found, int floorMs) {
    std::printf("%s: %d device(s) found\n", line, found);
    std::printf("  total %.0f ms (target under 10000 ms)\n", totalMs);
    std::printf("  %.1f ms per address, floor %d ms per silent address\n", totalMs / Addresses, floorMs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("bus scan, %d addresses at %d bit/s, one device at address 100\n", Addresses, Baud);

    SimBus bus;
    bus.addDevice(100, SimModel::Korvanta10C, 1234567);
    auto sim = std::make_unique<SimTransport>(bus);
    sim->setSpeedHeard(true);
    TComm32 inProcess(std::move(sim));
    inProcess.SetCommPort("SIM");
    inProcess.SetBaudRate(Baud);
    const int floorMs = ScanWaitMs(CharBits(inProcess.Settings()), Baud, 8, 7);
    int foundInProcess = 0;
    const double inProcessMs = scanAll(inProcess, &foundInProcess);
    report("in-process simulator", inProcessMs, foundInProcess, floorMs);

    QTemporaryDir dir;
    SimProcess process(dir.path(), {"--device", "100:10C", "--baud", QString::number(Baud)});
    if (!process.waitReady()) {
        std::printf("korvanta-sim did not start\n");
        return 1;
    }
    TComm32 pty(std::make_unique<QtSerialTransport>());
    pty.SetCommPort(process.linkPath);
    pty.SetBaudRate(Baud);
    int foundPty = 0;
    const double ptyMs = scanAll(pty, &foundPty);
    report("korvanta-sim on a pseudo-terminal", ptyMs, foundPty, floorMs);
    return foundInProcess == 1 && foundPty == 1 ? 0 : 1;
}
