// The serial-number register's settings as the main window opens them.
#include "app/tmain.h"
#include "platform/dialogs.h"
#include "session/session.h"

#include "link/settings_file.h"
#include "register/register_link.h"
#include "register/ui/register_form.h"

#include <QSysInfo>

void TMain::MMO_RegisterClick() {
    SettingsFile settings(session_->State.ProgramDir);
    RegisterForm form(settings.ReadRegisterSettings(), this);
    dialogs.runDialog(form);
    if (form.result() != QDialog::Accepted)
        return;
    settings.WriteRegisterSettings(form.Settings());
    // In effect from the next serial-number write.
    session_->UseRegister(form.Settings(), {QSysInfo::machineHostName(), {}, 0, {}});
}
