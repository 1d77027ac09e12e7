// The bus scan as the main window opens it and takes its choice.
#include "app/tmain.h"
#include "platform/dialogs.h"
#include "session/session.h"

#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_use.h"
#include "link/port_speed_store.h"
#include "platform/comm32.h"
#include "platform/ui/talign_edit.h"
#include "platform/ttimer.h"
#include "protocol/bus_scan.h"
#include "protocol/ui/bus_scan_form.h"

#include <QCheckBox>

void TMain::MMO_ScanClick() {
    // An upload, a poll's chain or a write would lose its answers to the scan.
    if (session_->Exchange->Line().Refuse())
        return;
    // The dialog holds the line while it is up; each scan in it borrows the line inside this hold
    // and gives back the port as it found it.
    const LineHold hold(session_->Exchange->Line(), LineUser::Scan);
    // The scan needs the line to itself: an exchange window still open ends now.
    if (session_->Exchange->TimeOut()->Enabled())
        session_->Exchange->CloseWindowEarly();
    BusScanForm form(*session_->Exchange, dialogs, session_->State.ProgramDir, session_->State.DeviceTypeFileName, this);
    form.OnChoose = [this](int address, int baud) { ChooseScannedDevice(address, baud); };
    dialogs.runDialog(form);
}

void TMain::ChooseScannedDevice(int address, int baud) {
    Fields->EditAdres->SetText(Fields->CheckBoxHEXAdr->isChecked() ? HexByte(address)
                                                                   : QString::number(address));
    if (baud == session_->Comm32->BaudRate())
        return;
    // A speed the port dialog does not list holds until the port settings are next applied.
    if (StoreBaudRate(session_->State.ProgramDir, baud))
        ApplyPortSettings();
    else
        session_->Comm32->SetBaudRate(baud);
}
