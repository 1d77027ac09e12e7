// A device that never goes quiet, over the real serial path: korvanta-sim on a pseudo-terminal
// answers a poll and then sends at 115200 bit/s for a minute without a pause. The technician
// keeps sending requests (each window opens the port again when the last one closed it). Printed:
// the bytes the program took against what the line delivered while the port was open, how late
// the window's event loop ran (a 10 ms timer), the resident memory along the way, and whether the
// first poll after the stream is decoded.
#include "find_control.h"
#include "main_rig.h"
#include "resident_memory.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "platform/comm32.h"
#include "platform/ui/log_list_box.h"
#include "platform/ui/talign_edit.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/ui/answer_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char* argv[]) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    constexpr int baud = 115200, speedPosition = 10;
    constexpr double bytesPerSecond = baud / 10.0;

    SimWindow rig({"--device", "17:10C:1234567", "--baud", QString::number(baud), "--stream",
                   QStringLiteral("17:%1").arg(seconds)},
                  speedPosition);
    if (!rig.simReady()) {
        std::fprintf(stderr, "korvanta-sim did not start\n");
        return 1;
    }
    SimProcess& sim = rig.sim;
    TMain& main = rig.main();
    main.show();
    int decoded = 0;
    main.Core().Exchange->DecodeAnswer = [&](const QString& a, const QString& f, const QString& d) {
        ++decoded;
        main.Core().Decoder->DecodeAnswer(a, f, d);
    };
    qint64 taken = 0;
    const auto receive = main.Core().Comm32->OnReceiveData;
    main.Core().Comm32->OnReceiveData = [&](const QByteArray& bytes) {
        taken += bytes.size();
        receive(bytes);
    };

    // The window's pulse: how late a 10 ms timer comes while the bytes pour in.
    // Each send waits 100 ms blocking before its frame goes out, as the devices need: pulses that
    // span such a wait are counted apart.
    struct Pulse {
        double at, lateMs;
    };
    std::vector<Pulse> pulses;
    std::vector<std::pair<double, double>> sends;
    QElapsedTimer pulseClock;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(10);
    double lastPulse = 0;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const double now = pulseClock.nsecsElapsed() / 1e6;
        pulses.push_back({now, std::max(0.0, now - lastPulse - 10)});
        lastPulse = now;
    });

    const long rssBefore = ResidentKiB();
    long rssMax = rssBefore;
    std::vector<long> rssEachTenSeconds;
    double openMs = 0;
    int windows = 0;
    QElapsedTimer clock;
    clock.start();
    pulseClock.start();
    pulse.start();
    sends.push_back({pulseClock.nsecsElapsed() / 1e6, 0});
    PollAddress(main, "17");
    sends.back().second = pulseClock.nsecsElapsed() / 1e6;
    ++windows;
    // A little beyond the stream, so that its end is in the last window.
    const double endMs = seconds * 1000.0 + 500;
    double lastTick = 0;
    std::optional<double> closedAtMs;
    std::vector<double> closes;
    bool wasOpen = false;
    while (clock.elapsed() < endMs) {
        QTest::qWait(5);
        const double now = clock.nsecsElapsed() / 1e6;
        const bool open = main.Core().Comm32->Connected();
        if (open)
            openMs += now - lastTick;
        if (wasOpen && !open)
            closes.push_back(pulseClock.nsecsElapsed() / 1e6);
        wasOpen = open;
        lastTick = now;
        // The technician sends again a moment after the window closed the port.
        if (main.Core().Exchange->TimeOut()->Enabled())
            closedAtMs.reset();
        else if (!closedAtMs)
            closedAtMs = now;
        if (closedAtMs && now - *closedAtMs >= 50 && clock.elapsed() < endMs - 2500) {
            sends.push_back({pulseClock.nsecsElapsed() / 1e6, 0});
            main.Core().Exchange->SendFrame("11", "04", "00010002");
            sends.back().second = pulseClock.nsecsElapsed() / 1e6;
            ++windows;
        }
        const long rss = ResidentKiB();
        rssMax = std::max(rssMax, rss);
        if (int(now / 10000) >= int(rssEachTenSeconds.size()))
            rssEachTenSeconds.push_back(rss);
    }
    pulse.stop();
    const qint64 takenInStream = taken;
    (void)QTest::qWaitFor([&] { return !main.Core().Exchange->TimeOut()->Enabled(); }, 4000);
    const int decodedDuringStream = decoded;

    // The first exchange after the stream.
    Find<TAlignEdit>(main, "EditSN")->SetText("");
    QElapsedTimer after;
    after.start();
    PollAddress(main, "17");
    const bool works = QTest::qWaitFor([&] { return Find<TAlignEdit>(main, "EditSN")->Text() == "1234567"; }, 3000);
    const double afterMs = after.nsecsElapsed() / 1e6;
    (void)QTest::qWaitFor([&] { return !main.Core().State.PollActive; }, 4000);
    const long rssAfter = ResidentKiB();

    sim.stop();
    const QString simReport = QString::fromLocal8Bit(sim.process.readAllStandardError()).trimmed();
    qint64 dropped = 0;
    const QRegularExpression droppedMark("отброшено ещё (\\d+) байт");
    const QStringList log = Find<LogListBox>(main, "ListBox1")->Lines();
    for (const QString& line : log)
        if (const auto m = droppedMark.match(line); m.hasMatch())
            dropped += m.captured(1).toLongLong();

    std::vector<double> lateMs, lateAtSendMs;
    for (const Pulse& p : pulses) {
        const bool spansSend = std::any_of(sends.begin(), sends.end(), [&](const auto& send) {
            return p.at >= send.first && p.at - 10 - p.lateMs <= send.second;
        });
        (spansSend ? lateAtSendMs : lateMs).push_back(p.lateMs);
    }
    if (qEnvironmentVariableIsSet("KONF_BENCH_DEBUG")) {
        for (const Pulse& p : pulses)
            if (p.lateMs > 10)
                std::printf("late %.1f ms at %.1f\n", p.lateMs, p.at);
        for (const auto& send : sends)
            std::printf("send %.1f..%.1f\n", send.first, send.second);
        for (double at : closes)
            std::printf("port seen closed at %.1f\n", at);
    }
    const double deliverable = openMs / 1000 * bytesPerSecond;
    std::printf("%d s at %d bit/s, %d windows, port open %.1f s: the line delivered about %.0f bytes while "
                "it was open, the program took %lld (%.3f)\n",
                seconds, baud, windows, openMs / 1000, deliverable, static_cast<long long>(takenInStream),
                takenInStream / deliverable);
    std::printf("simulator: %s\n", qPrintable(simReport));
    std::printf("log: %lld lines, %lld bytes counted as dropped past 256 in an answer; answers decoded "
                "during the stream: %d\n",
                static_cast<long long>(log.size()), static_cast<long long>(dropped), decodedDuringStream);
    std::printf("event loop: %zu pulses of 10 ms, late by median %.2f ms, 99th percentile %.2f ms, worst %.2f ms; "
                "%zu pulses across a send's 100 ms wait, worst %.2f ms\n",
                lateMs.size(), percentile(lateMs, 0.5), percentile(lateMs, 0.99), percentile(lateMs, 1.0),
                lateAtSendMs.size(), percentile(lateAtSendMs, 1.0));
    std::printf("resident memory: %ld KiB before, every 10 s:", rssBefore);
    for (long rss : rssEachTenSeconds)
        std::printf(" %ld", rss);
    std::printf(", highest %ld, after %ld KiB\n", rssMax, rssAfter);
    std::printf("first poll after the stream: %s in %.0f ms (serial number %s)\n", works ? "decoded" : "FAILED",
                afterMs, qPrintable(Find<TAlignEdit>(main, "EditSN")->Text()));
    return works && decodedDuringStream <= 1 ? 0 : 1;
}
