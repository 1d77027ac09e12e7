// One request/answer round trip through SendFrame against korvanta-sim on a pseudo-terminal,
// printed beside its floor: the 100 ms wait, the idle gap that ends the answer, and the wire time
// of the request and the answer at the port speed.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "link/exchange.h"
#include "platform/handler_guard.h"
#include "platform/qt_serial_transport.h"
#include "scripted_dialogs.h"
#include "platform/ttimer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The offscreen platform is forced only when the caller set none, so a visible display can
    // still be chosen.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The simulator runs at 9600 bit/s, the same speed the wire-time floor below assumes.
    SimWindow rig({"--device", "17:10C", "--baud", "9600"});
    if (!rig.simReady()) {
        std::fprintf(stderr, "korvanta-sim did not start\n");
        return 1;
    }
    ScriptedDialogs& dialogs = rig.dialogs;
    TMain& main = rig.main();

    constexpr int rounds = 10;
    double total = 0, best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        bool answered = false;
        QElapsedTimer clock;
        // Each round installs its own handler, so only an answer decoded in this round sets its
        // answered flag.
        main.Core().Exchange->DecodeAnswer = [&](const QString&, const QString&, const QString&) { answered = true; };
        clock.start();
        Guarded(dialogs, [&] { main.Core().Exchange->SendFrame("11", "04", "00010002"); });
        // Waits up to 3000 ms for the answer, waking at least every 5 ms.
        while (!answered && clock.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!answered) {
            std::fprintf(stderr, "no answer: %s\n", qPrintable(dialogs.messages().join("; ")));
            return 1;
        }
        total += ms;
        best = std::min(best, ms);
    }
    // Wire time is 8 request bytes plus 9 answer bytes at 10 bits each: 170 × 1000 / 9600 ≈ 17.7
    // ms.
    const double wireMs = (8 + 9) * 10 * 1000.0 / 9600;
    const double floorMs = 100 + TTimer::MinimumPeriodMs + wireMs;
    std::printf("round trip at 9600 bit/s: mean %.1f ms, best %.1f ms over %d\n", total / rounds, best, rounds);
    std::printf("floor (100 ms wait + %d ms idle gap + %.1f ms wire): %.1f ms\n", TTimer::MinimumPeriodMs, wireMs,
                floorMs);
    // A ratio near 1 means almost no time is spent beyond the waits and the wire.
    std::printf("ratio mean/floor: %.3f\n", total / rounds / floorMs);
    return 0;
}
