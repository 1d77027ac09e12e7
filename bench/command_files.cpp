// Opens a command file of 10,000 rows and a hex data file of 1 MB through the main window's own
// handlers (open dialog answered by the script), saves the table again, and prints the times.
// Target: each well under a second.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/command_panel.h"
#include "commands/hex_data_file.h"
#include "commands/ui/request_fields.h"
#include "platform/cp1251_text.h"
#include "platform/ui/edit_field.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <cstdio>
#include <ctime>

namespace {

struct Timing {
    double wallMs = 0;
    double cpuMs = 0; // the thread's own processor time: what the other programs on a busy machine leave out
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The handler and the repaint it causes.
template <typename Fn> Timing timed(Fn fn) {
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    fn();
    QApplication::processEvents();
    return {timer.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
}

void print(const char* what, const Timing& t) {
    std::printf("%-32s %7.1f ms wall, %7.1f ms processor (target well under 1000 ms)\n", what, t.wallMs,
                t.cpuMs);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    MainRig rig;
    TMain& main = *rig.main;

    constexpr int rows = 10000;
    QStringList commandLines;
    for (int i = 0; i < rows; ++i)
        commandLines << QStringLiteral("Команда номер %1;04;%2").arg(i).arg(i % 65536, 8, 16, QChar(u'0'));
    const QString commandFile = rig.programDir() + "big.tcf";
    WriteCp1251Lines(commandFile, commandLines);

    // 16,384 lines of 64 hex digits: 1 MiB of data, 1.03 MiB with line ends.
    QStringList dataLines{";hex data file"};
    const QString piece = QString("0123456789ABCDEF").repeated(4);
    for (int i = 0; i < 16384; ++i)
        dataLines << piece;
    const QString dataFile = rig.programDir() + "big.txt";
    WriteCp1251Lines(dataFile, dataLines);

    rig.dialogs.queueOpenFile(commandFile);
    const Timing open = timed([&] { Find<QToolButton>(main, "btnCmdFile")->click(); });
    rig.dialogs.queueSaveFile(rig.programDir() + "copy.tcf");
    const Timing save = timed([&] { Find<QToolButton>(main, "BtnSave")->click(); });
    rig.dialogs.queueOpenFile(dataFile);
    Find<EditField>(main, "EditData")->SetText("");
    const Timing data = timed([&] { Find<QAction>(main, "N4")->trigger(); });

    std::printf("command file: %d rows, %d listed, %d in the table\n", rows,
                Find<QListWidget>(main, "ListCommand")->count(), Find<QTableWidget>(main, "ListFullCmd")->rowCount());
    print("open 10,000-row command file:", open);
    print("save 10,000-row command file:", save);
    std::printf("hex data file: %lld bytes, %lld characters in the data field\n",
                static_cast<long long>(QFileInfo(dataFile).size()),
                static_cast<long long>(Find<EditField>(main, "EditData")->Text().size()));
    print("open 1 MB hex data file:", data);
    const Timing readOnly = timed([&] { ReadHexDataFile(dataFile); });
    // The rest is Qt's line edit shaping the whole text, once when it is set and again when painted.
    std::printf("  of which reading the file:    %7.1f ms wall, %7.1f ms processor\n", readOnly.wallMs,
                readOnly.cpuMs);
    std::printf("messages shown: %lld\n", static_cast<long long>(rig.dialogs.messages().size()));
    return 0;
}
