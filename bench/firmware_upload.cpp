// A firmware upload through the main window to korvanta-sim on a pseudo-terminal, printed beside
// the rate the line allows: each record's frame and its answer at 10 bits a character, the
// simulator taking each request only after its own wire time and pacing its answer.
#include "find_control.h"
#include "intel_hex_image.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "firmware/firmware_frame.h"
#include "firmware/firmware_upload.h"
#include "firmware/loader_answers.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

struct Run {
    int records;
    int baud;
    int boudRatePosition;
};

// Seconds the frames and answers of the whole upload take on the line.
double wireSeconds(const QList<QByteArray>& lines, int baud) {
    double chars = BuildFirmwareFrame("01", "EA", StartRequestText)->bytes.size() + StartAnswerDigits / 2;
    for (const QByteArray& line : lines)
        chars += BuildFirmwareFrame("01", "EA", line)->bytes.size() + LineAnswerDigits / 2;
    return chars * 10 / baud;
}

bool measure(const Run& run) {
    SimWindow rig({"--device", "1:10C", "--baud", QString::number(run.baud), "--reaction", "0"},
                  run.boudRatePosition);
    if (!rig.simReady()) {
        std::fprintf(stderr, "korvanta-sim did not start\n");
        return false;
    }
    ScriptedDialogs& dialogs = rig.dialogs;
    const QList<QByteArray> image = IntelHexImage(run.records);
    WriteFile(rig.path("image.hex"), QString::fromLatin1(JoinLines(image)));

    TMain& main = rig.main();
    main.show();
    dialogs.queueOpenFile(rig.path("image.hex"));
    Find<QAction>(main, "N7")->trigger();
    Find<TAlignEdit>(main, "EditAdres")->SetText("1");
    // The port is opened once, before the clock starts, as it is for every upload but the first.
    QElapsedTimer clock;
    double seconds = 0;
    dialogs.OnShown = [&](const ScriptedDialogs::Call&) {
        if (seconds == 0)
            seconds = clock.nsecsElapsed() / 1e9;
    };
    clock.start();
    QTest::mouseClick(main.findChild<QPushButton*>("BitBtnFW"), Qt::LeftButton);
    if (dialogs.messages() != QStringList{FirmwareUpload::FinishedMessage}) {
        std::fprintf(stderr, "upload failed: %s\n", qPrintable(dialogs.messages().join("; ")));
        return false;
    }
    const int lines = static_cast<int>(image.size());
    const double wire = wireSeconds(image, run.baud);
    // The 100 ms wait after the port opened is no part of the line's rate.
    const double measured = seconds - 0.1;
    std::printf("%d records of 16 bytes at %d bit/s: %.2f s, %.1f lines/s; wire-limited %.1f lines/s "
                "(%.2f s); ratio %.3f (target >= 0.9)\n",
                lines, run.baud, measured, lines / measured, lines / wire, wire, wire / measured);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool ok = measure({4096, 115200, 10}) && measure({256, 9600, 2});
    return ok ? 0 : 1;
}
