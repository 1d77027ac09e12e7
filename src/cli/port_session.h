#pragma once
// One port's core for a command: a Session on the real serial port, set as the window sets it
// from settings.ini (the port settings and the exchange options), with the command's port and
// line options over them, and its exchange log appended to the --log file.
#include "cli/common_options.h"

#include <QString>
#include <memory>

class Dialogs;
class ExchangeLogFile;
class Session;

// Sets session's port as above. Returns the message for a line option of wrong form, empty when
// all were taken.
QString ConfigurePort(Session& session, Dialogs& dialogs, const CommonOptions& options, const QString& port);

class PortSession {
public:
    // port: as given with --port; empty for the one settings.ini names. Raises EInOutError when
    // the log file cannot be opened.
    PortSession(const CommonOptions& options, const QString& port, Dialogs& dialogs);
    ~PortSession();

    Session& Core() { return *session_; }
    // The port's name as it is set.
    QString Port() const;
    // The message of the line's failure while the command ran, empty while none came.
    const QString& LineFailure() const { return lineFailure_; }
    // The message for a line speed or setting of wrong form, empty when all were taken.
    const QString& OptionError() const { return optionError_; }

private:
    std::unique_ptr<Session> session_;
    std::unique_ptr<ExchangeLogFile> log_;
    QString lineFailure_;
    QString optionError_;
};
