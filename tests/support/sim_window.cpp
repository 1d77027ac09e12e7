/*
 * Runs the simulator from a temporary program directory and opens the main window from that same
 * directory. Call simReady before main() so "settings.ini" is written before the window starts.
 */
#include "find_control.h"
#include "sim_window.h"

#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "platform/ui/talign_edit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

SimWindow::SimWindow(const QStringList& simOptions, int boudRatePosition)
    : sim(dir.path(), simOptions), boudRatePosition_(boudRatePosition) {}

bool SimWindow::simReady() {
    if (!sim.waitReady())
        return false;
    // The settings are written only once the simulator is up, so a failed start leaves no
    // "settings.ini".
    sim.WriteSettings(dir.path(), boudRatePosition_);
    return true;
}

TMain& SimWindow::main() {
    // Made once; later calls return the same window.
    if (!main_)
        main_ = MainOnRealPort(dir.path() + "/", dialogs);
    return *main_;
}

void PollAddress(TMain& main, const QString& address) {
    // Unchecking the hex box makes the typed address read as decimal.
    Find<QCheckBox>(main, "CheckBoxHEXAdr")->setChecked(false);
    Find<TAlignEdit>(main, "EditAdres")->SetText(address);
    QTest::mouseClick(Find<QPushButton>(main, "BtnAdrSend"), Qt::LeftButton);
}
