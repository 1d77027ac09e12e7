// The bus scan against korvanta-sim over a pseudo-terminal (and, for comparison, the in-process
// simulator): all 247 addresses at 9600 bit/s with one device, beside the target and the floor of
// a silent address; and devices answering after 2, 30, 100 and 200 ms at addresses side by side,
// at 9600 and 115200 bit/s, each to be found once, at its own address.
#include "sim_process.h"

#include "link/exchange.h"
#include "link/shared_state.h"
#include "platform/comm32.h"
#include "platform/qt_serial_transport.h"
#include "protocol/bus_scan.h"
#include "protocol/bus_scan_timing.h"
#include "scripted_dialogs.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Bit rate for the whole-range scan, used for the simulator options, the port and the
// silent-address floor alike.
constexpr int FullRangeBaud = 9600;
constexpr int Addresses = 247;
constexpr double FullRangeTargetMs = 6000;

// One scan's result: wall-clock milliseconds from Start to finish, and what it found.
struct Outcome {
    double ms = 0;
    QList<ScanFind> finds;
};

// The scan borrows the line from an exchange, as in the program.
Outcome scan(TComm32& comm, int first, int last, int baud) {
    // A fresh exchange, shared state and scripted dialogs for each scan, so no scan inherits
    // another's state.
    SharedState state;
    ScriptedDialogs dialogs;
    ExchangeCycle exchange(comm, state, dialogs);
    BusScan scan(exchange);
    QEventLoop loop;
    // Set before Start, so the loop is told to quit however early the scan ends.
    scan.OnFinished = [&loop] { loop.quit(); };
    QElapsedTimer clock;
    clock.start();
    scan.Start(first, last, {baud});
    // The loop runs only while the scan is running; a scan that already ended inside Start would
    // leave nothing to quit it.
    if (scan.Running())
        loop.exec();
    return {static_cast<double>(clock.elapsed()), scan.Finds()};
}

int silentFloorMs(TComm32& comm, int baud) {
    // The floor comes from the protocol's own scan timing, fed with the port's character bits, the
    // bit rate and the port's reported latency.
    return ScanFirstByteMs(ScanLine{CharBits(comm.Settings()), baud, comm.Latency().ms, 0}, 8, false);
}

// The whole range with one device at 100; true when it was found.
bool fullRange(TComm32& comm, const char* where) {
    // Covers addresses 1 to 247.
    const Outcome o = scan(comm, 1, Addresses, FullRangeBaud);
    std::printf("%s: %d device(s) found\n", where, static_cast<int>(o.finds.size()));
    std::printf("  total %.0f ms (target <= %.0f ms)\n", o.ms, FullRangeTargetMs);
    std::printf("  %.1f ms per address, floor %d ms per silent address (port latency %d ms)\n",
                o.ms / Addresses, silentFloorMs(comm, FullRangeBaud), comm.Latency().ms);
    // True only when there is exactly one find and it is at 100; a second find anywhere fails the
    // run.
    return o.finds.size() == 1 && o.finds.front().address == 100;
}

// The slow devices: address and reaction, serial number = address * 1000 + reaction.
struct Slow {
    int address;
    int reactionMs;
};
// Each serial number encodes its device, e.g. {11, 30} gives 11030. The reactions 2 and 30 each
// appear at two neighbouring addresses.
const Slow SlowDevices[] = {{10, 2}, {11, 30}, {12, 100}, {13, 200}, {14, 30}, {15, 2}};

bool slowDevices(const QString& dir, int baud) {
    QStringList options{"--baud", QString::number(baud)};
    // Each device adds two options, e.g. address 12 gives "--device 12:10C:12100" and "--reaction
    // 12:100".
    for (const Slow& d : SlowDevices)
        options << "--device" << QString("%1:10C:%2").arg(d.address).arg(d.address * 1000 + d.reactionMs)
                << "--reaction" << QString("%1:%2").arg(d.address).arg(d.reactionMs);
    SimProcess process(dir, options);
    if (!process.waitReady()) {
        std::printf("korvanta-sim did not start\n");
        return false;
    }
    TComm32 pty(std::make_unique<QtSerialTransport>());
    pty.SetCommPort(process.linkPath);
    pty.SetBaudRate(baud);
    // Scanning 1 to 20 puts silent addresses on both sides of devices 10 to 15.
    const Outcome o = scan(pty, 1, 20, baud);
    std::printf("slow devices at %d bit/s, addresses 1..20: %.0f ms\n", baud, o.ms);
    bool right = true;
    for (const Slow& d : SlowDevices) {
        int times = 0;
        for (const ScanFind& f : o.finds)
            times += f.ident.serialNumber == d.address * 1000 + d.reactionMs ? 1 : 0;
        right = right && times == 1;
        std::printf("  device at %d answering after %3d ms: found %d time(s) (target 1)\n", d.address,
                    d.reactionMs, times);
    }
    for (const ScanFind& f : o.finds) {
        // Dividing the serial by 1000 gives back the device's address, e.g. 13200 / 1000 = 13. A
        // find without identification fails as well.
        const bool own = f.identified && f.ident.serialNumber / 1000 == f.address;
        right = right && own;
        std::printf("  found at %d: serial %d%s\n", f.address, f.ident.serialNumber,
                    own ? "" : "  <- WRONG ADDRESS or no identification");
    }
    return right;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("bus scan, %d addresses at %d bit/s, one device at address 100\n", Addresses, FullRangeBaud);

    SimBus bus;
    bus.addDevice(100, SimModel::Korvanta10C, 1234567);
    auto sim = std::make_unique<SimTransport>(bus);
    sim->setSpeedHeard(true);
    TComm32 inProcess(std::move(sim));
    inProcess.SetCommPort("SIM");
    inProcess.SetBaudRate(FullRangeBaud);
    const bool inProcessOk = fullRange(inProcess, "in-process simulator");

    QTemporaryDir dir;
    bool ptyOk = false;
    {
        // This block ends the simulator process and closes its port before the slow-device runs
        // start their own in the same directory.
        SimProcess process(dir.path(), {"--device", "100:10C", "--baud", QString::number(FullRangeBaud)});
        if (!process.waitReady()) {
            std::printf("korvanta-sim did not start\n");
            return 1;
        }
        TComm32 pty(std::make_unique<QtSerialTransport>());
        pty.SetCommPort(process.linkPath);
        pty.SetBaudRate(FullRangeBaud);
        ptyOk = fullRange(pty, "korvanta-sim on a pseudo-terminal");
    }
    const bool slow9600 = slowDevices(dir.path(), 9600);
    const bool slow115200 = slowDevices(dir.path(), 115200);
    // The exit code is 0 only when all four checks passed.
    return inProcessOk && ptyOk && slow9600 && slow115200 ? 0 : 1;
}
