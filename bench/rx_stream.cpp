// A device that never stops sending: a minute of 115200 bit/s delivered to the receive step in the
// 32-byte reads a USB adapter makes, in groups of 500 reads. Each group's processing time is
// printed beside the time the line takes to deliver it; the time per group stays flat and well
// below the line's, and the memory stays flat. The first answer after the stream is decoded.
#include "find_control.h"
#include "main_rig.h"
#include "resident_memory.h"

#include "link/exchange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainRig rig(false);
    ExchangeCycle& exchange = *rig.main->Core().Exchange;
    int decoded = 0;
    exchange.DecodeAnswer = [&](const QString&, const QString&, const QString&) { ++decoded; };

    constexpr int baud = 115200, seconds = 60, chunk = 32, group = 500;
    constexpr int chunks = baud / 10 * seconds / chunk;
    const double lineMsPerGroup = group * chunk * 10 * 1000.0 / baud;
    QByteArray bytes(chunk, '\0');
    const long rssBefore = ResidentKiB();
    QElapsedTimer total;
    total.start();
    double worstGroupMs = 0;
    for (int done = 0; done < chunks;) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < group && done < chunks; ++i, ++done) {
            for (int b = 0; b < chunk; ++b)
                bytes[b] = char(done + b);
            exchange.Comm32ReceiveData(bytes);
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        worstGroupMs = std::max(worstGroupMs, ms);
        if (done % (group * 8) == 0 || done == chunks)
            std::printf("after %6d reads: last group of %d reads %.2f ms (line delivers it in %.0f ms)\n", done,
                        group, ms, lineMsPerGroup);
    }
    const double totalMs = total.nsecsElapsed() / 1e6;
    exchange.DelayTimer();
    exchange.Comm32ReceiveData(QByteArray::fromHex("01040401040000BBB9"));
    exchange.DelayTimer();
    const long rssAfter = ResidentKiB();
    std::printf("%d s of %d bit/s (%d bytes) taken in %.1f ms: %.0f times faster than the line\n", seconds, baud,
                chunks * chunk, totalMs, seconds * 1000.0 / totalMs);
    std::printf("worst group %.2f ms against the line's %.0f ms\n", worstGroupMs, lineMsPerGroup);
    std::printf("resident memory %ld KiB before, %ld KiB after (kept bytes %lld, %s)\n", rssBefore, rssAfter,
                static_cast<long long>(exchange.RxBytes.size()), qPrintable(rig.log().value(0).right(60)));
    std::printf("answer after the stream decoded: %s\n", decoded == 1 ? "yes" : "NO");
    return decoded == 1 ? 0 : 1;
}
