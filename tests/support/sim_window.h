#pragma once
// korvanta-sim on a pseudo-terminal in a program directory of its own, and the main window on the
// real serial component against it: the setting of every test and benchmark over a real port.
#include "sim_process.h"

#include "app/tmain.h"
#include "session/session.h"
#include "scripted_dialogs.h"

#include <QTemporaryDir>
#include <memory>

class SimWindow {
public:
    // simOptions: further options of the simulator; boudRatePosition: the position in the speed
    // list written into "settings.ini" (2 is 9600 bit/s, 10 is 115200).
    explicit SimWindow(const QStringList& simOptions, int boudRatePosition = 2);

    // Waits for the simulator and writes "settings.ini" naming its link; false when it did not start.
    bool simReady();
    // The main window, made on first use: files put into the program directory before are there
    // when it starts.
    TMain& main();
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    SimProcess sim;
    ScriptedDialogs dialogs;

private:
    int boudRatePosition_;
    std::unique_ptr<TMain> main_;
};

// A click on "Опрос" with the decimal address typed in.
void PollAddress(TMain& main, const QString& address);
