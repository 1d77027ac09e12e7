// Opens a command file of 10,000 rows and a hex data file of 1 MB through the main window's own
// handlers (open dialog answered by the script), saves the table again, and prints the times.
// Target: each well under a second.
#include "main_rig.h"

#include "commands/command_panel.h"
#include "commands/hex_data_file.h"
#include "commands/request_fields.h"
#include "platform/cp1251_text.h"
#include "platform/tedit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <cstdio>

namespace {

template <typename Fn> double timedMs(Fn fn) {
    QElapsedTimer timer;
    timer.start();
    fn();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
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
    const double open = timedMs([&] { main.Commands->btnCmdFile->click(); });
    rig.dialogs.queueSaveFile(rig.programDir() + "copy.tcf");
    const double save = timedMs([&] { main.Commands->BtnSave->click(); });
    rig.dialogs.queueOpenFile(dataFile);
    main.Fields->EditData->SetText("");
    const double data = timedMs([&] { main.N4->trigger(); });

    std::printf("command file: %d rows, %d listed, %d in the table\n", rows,
                main.Commands->ListCommand->count(), main.Commands->ListFullCmd->rowCount());
    std::printf("open 10,000-row command file: %.1f ms (target well under 1000 ms)\n", open);
    std::printf("save 10,000-row command file: %.1f ms\n", save);
    std::printf("hex data file: %lld bytes, %lld characters in the data field\n",
                static_cast<long long>(QFileInfo(dataFile).size()),
                static_cast<long long>(main.Fields->EditData->Text().size()));
    std::printf("open 1 MB hex data file:      %.1f ms (target well under 1000 ms)\n", data);
    const double readOnly = timedMs([&] { ReadHexDataFile(dataFile); });
    std::printf("  of which reading the file:  %.1f ms (the rest is the field taking 1 MB of text)\n",
                readOnly);
    std::printf("messages shown: %lld\n", static_cast<long long>(rig.dialogs.messages().size()));
    return 0;
}
