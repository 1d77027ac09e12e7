// The exchange log's options, saving and the line options, as the main window offers them.
#include "app/tmain.h"
#include "session/session.h"

#include "link/exchange.h"
#include "link/settings_file.h"
#include "platform/dialogs.h"
#include "platform/log_file.h"
#include "platform/ui/log_list_box.h"

#include <QAction>

// An empty path means the dialog was cancelled, and nothing is written.
void TMain::MM_SaveLogClick() {
    const QString path = dialogs.saveFile({"*.txt|*.txt", "txt", ".", ""});
    if (path.isEmpty())
        return;
    SaveLogLines(path, ListBox1->Lines());
}

void TMain::ShowExchangeOptions() {
    const ExchangeOptions options = SettingsFile(session_->State.ProgramDir).ReadExchangeOptions();
    // setChecked would emit toggled, which runs ExchangeOptionClick. Without the blockers each of
    // the five sets would write the settings file back, holding boxes not yet set.
    const QSignalBlocker blockTime(MMO_LogTime), blockResponse(MMO_LogResponse),
        blockExceptions(MMO_LogExceptions), blockEcho(MMO_Echo), blockNoAnswer(MMO_LogNoAnswer);
    MMO_LogTime->setChecked(options.timeStamps);
    MMO_LogResponse->setChecked(options.responseTimes);
    MMO_LogExceptions->setChecked(options.exceptions);
    MMO_Echo->setChecked(options.echo);
    MMO_LogNoAnswer->setChecked(options.noAnswer);
    // No handler runs while the signals are blocked, so the options read are handed to the
    // exchange here.
    session_->Exchange->SetOptions(options);
}

void TMain::ExchangeOptionClick() {
    // All five options are read back from the menu at every toggle, so the order of the toggles
    // does not matter.
    ExchangeOptions options;
    options.timeStamps = MMO_LogTime->isChecked();
    options.responseTimes = MMO_LogResponse->isChecked();
    options.exceptions = MMO_LogExceptions->isChecked();
    options.echo = MMO_Echo->isChecked();
    options.noAnswer = MMO_LogNoAnswer->isChecked();
    // In effect at once; kept for the next start.
    session_->Exchange->SetOptions(options);
    SettingsFile(session_->State.ProgramDir).WriteExchangeOptions(options);
}
