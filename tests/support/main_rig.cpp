/*
 * Builds the test rig. It writes settings.ini into its temporary program directory, then gives a
 * TMain with the splash off a SimTransport on the rig's bus. log and wire read back the window's
 * log lines and the request frames the simulator saw.
 */
#include "find_control.h"
#include "main_rig.h"

#include "link/frame.h"
#include "platform/cp1251_text.h"
#include "platform/ui/log_list_box.h"
#include "platform/qt_serial_transport.h"

#include <QFile>
#include <QTest>

// Opening the file truncates it; if it cannot be opened, qFatal ends the test program.
void WriteFile(const QString& path, const QString& text, bool cp1251) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(cp1251 ? EncodeCp1251(text) : text.toUtf8());
}

const QString MainRig::DefaultSettings = "[Port]\r\nPort=SIM\r\nStreem=2\r\n";

MainRig::MainRig(bool show, const QString& settingsIni) {
    if (!settingsIni.isEmpty())
        WriteFile(programDir() + "settings.ini", settingsIni);
    // The raw pointer is taken before the unique_ptr moves into TMain, which then owns it;
    // transport is valid only while main lives.
    auto sim = std::make_unique<SimTransport>(bus);
    transport = sim.get();
    TMainOptions options;
    options.programDir = programDir();
    options.showSplash = false;
    main = std::make_unique<TMain>(dialogs, std::move(sim), options);
    if (show) {
        main->show();
        main->activateWindow();
        // When the window never becomes active (offscreen), FormActivate is called directly so the
        // activation handler still runs.
        if (!QTest::qWaitForWindowActive(main.get()))
            main->FormActivate();
    }
}

// The window goes first, before the bus, dialogs and folder it uses.
MainRig::~MainRig() { main.reset(); }

// Find aborts the program if the window has no LogListBox named ListBox1.
QStringList MainRig::log() const { return Find<LogListBox>(*main, "ListBox1")->Lines(); }

QStringList MainRig::wire() const {
    QStringList frames;
    for (const QByteArray& frame : bus.requests())
        frames << ContiguousText(frame);
    return frames;
}

std::unique_ptr<TMain> MainOnRealPort(const QString& programDir, Dialogs& dialogs) {
    TMainOptions options;
    options.programDir = programDir;
    options.showSplash = false;
    return std::make_unique<TMain>(dialogs, std::make_unique<QtSerialTransport>(), options);
}
