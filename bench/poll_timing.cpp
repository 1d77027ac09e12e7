// A whole poll (register read, identification, clock, date) of a simulated device that answers at
// once, over a pseudo-terminal at 9600 and at 115200 bit/s: the time from the click to the date
// shown, beside the floor of four pre-send waits and idle gaps plus the wire time of the eight
// frames. The device's own reaction is left out (it answers at once), so that what the figure shows
// beyond the floor is the program's.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "platform/qt_serial_transport.h"
#include "platform/ttimer.h"
#include "platform/ui/talign_edit.h"
#include "protocol/answer_decoder.h"
#include "protocol/ui/answer_panel.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// Request and answer bytes of the poll: 04 (8 + 9), 2B (4 + 10), 60 (4 + 7), 61 (4 + 8).
constexpr int PollBytes = 8 + 9 + 4 + 10 + 4 + 7 + 4 + 8;

int measure(int baud, int boudRatePosition) {
    SimWindow rig({"--device", "17:10C", "--baud", QString::number(baud), "--reaction", "0"},
                  boudRatePosition);
    if (!rig.simReady())
        return 1;
    ScriptedDialogs& dialogs = rig.dialogs;
    TMain& main = rig.main();
    Find<TAlignEdit>(main, "EditAdres")->SetText("17");

    // The date is shown when the decoder has handed on the date answer (the panel hears it first).
    bool shown = false;
    QObject::connect(main.Core().Decoder.get(), &AnswerDecoder::decoded,
                     [&](const DecodedAnswer& answer) { shown = shown || answer.kind == AnswerKind::Date; });

    constexpr int rounds = 9;
    std::vector<double> polls;
    for (int i = 0; i < rounds; ++i) {
        // Each poll starts with the port closed, as after a quiet period.
        while (main.Core().Exchange->TimeOut()->Enabled())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        shown = false;
        QElapsedTimer clock;
        clock.start();
        Find<QPushButton>(main, "BtnAdrSend")->click();
        while (!shown && clock.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        if (!shown) {
            std::fprintf(stderr, "poll at %d bit/s did not complete: %s\n", baud,
                         qPrintable(dialogs.messages().join("; ")));
            return 1;
        }
        polls.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double meanMs = std::accumulate(polls.begin(), polls.end(), 0.0) / rounds;
    // The median as well: on a shared machine one poll held up by another process moves the mean.
    std::sort(polls.begin(), polls.end());
    const double medianMs = polls[rounds / 2];
    const double wireMs = PollBytes * 10 * 1000.0 / baud;
    const double floorMs = 4 * (100 + TTimer::MinimumPeriodMs) + wireMs;
    std::printf(
        "poll at %6d bit/s: mean %.1f ms, median %.1f ms; floor %.1f ms (4 x (100 + %d) + %.1f wire); "
        "ratio %.3f, of the median %.3f (target 1.05)\n",
        baud, meanMs, medianMs, floorMs, TTimer::MinimumPeriodMs, wireMs, meanMs / floorMs,
        medianMs / floorMs);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return measure(9600, 2) || measure(115200, 10);
}
