// A scan of all 247 addresses at 9600 bit/s with one simulated device present: the whole time and
// the time per address, beside the floor of a silent address (request and answer on the wire,
// four characters of margin and the adapter's latency, about 35 ms).
#include "protocol/bus_scan.h"
#include "platform/comm32.h"
#include "protocol/bus_scan_timing.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimBus bus;
    bus.addDevice(100, SimModel::Korvanta10C, 1234567);
    auto transport = std::make_unique<SimTransport>(bus);
    transport->setSpeedHeard(true);
    TComm32 comm(std::move(transport));
    comm.SetCommPort("SIM");
    comm.SetBaudRate(9600);

    BusScan scan(comm);
    QEventLoop loop;
    scan.OnFinished = [&loop] { loop.quit(); };
    QElapsedTimer clock;
    clock.start();
    scan.Start(1, 247, {9600});
    loop.exec();
    const double totalMs = static_cast<double>(clock.elapsed());

    const int floorMs = ScanWaitMs(CharBits(comm.Settings()), 9600, 8, 7);
    std::printf("bus scan, 247 addresses at 9600 bit/s, %d device(s) found\n",
                static_cast<int>(scan.Finds().size()));
    std::printf("  total %.0f ms (target under 10000 ms)\n", totalMs);
    std::printf("  %.1f ms per address, floor %d ms per silent address\n", totalMs / 247, floorMs);
    return scan.Finds().size() == 1 ? 0 : 1;
}
