#include "cli/port_session.h"

#include "cli/exchange_log_file.h"
#include "link/exchange.h"
#include "link/settings_file.h"
#include "platform/comm32.h"
#include "platform/qt_serial_transport.h"
#include "register/register_link.h"
#include "session/session.h"

#include <QSysInfo>
#include <QUuid>

QString ConfigurePort(Session& session, Dialogs& dialogs, const CommonOptions& options, const QString& port) {
    session.State.ProgramDir = options.programDir;
    const SettingsFile settings(options.programDir);
    PortChoice choice = settings.ReadPortChoice();
    std::optional<int> baudOutsideList;
    if (QString error = ApplyLineOptions(options.line, choice, baudOutsideList); !error.isEmpty())
        return error;
    if (!port.isEmpty())
        choice.port = port;
    QStringList listed;
    ApplyPortSettings(*session.Comm32, choice, dialogs, listed);
    // A port named on the command line is that port: the window's fall-back to the first port
    // listed would serve another slot's device.
    if (!port.isEmpty())
        session.Comm32->SetCommPort(port);
    if (baudOutsideList)
        session.Comm32->SetBaudRate(*baudOutsideList);
    session.Exchange->SetOptions(settings.ReadExchangeOptions());
    // The station's reservations carry its host, the port as its slot, and this run as the job.
    session.UseRegister(settings.ReadRegisterSettings(),
                        {QSysInfo::machineHostName(), session.Comm32->CommPort(), 0,
                         QUuid::createUuid().toString(QUuid::WithoutBraces)});
    return {};
}

PortSession::PortSession(const CommonOptions& options, const QString& port, Dialogs& dialogs)
    : session_(std::make_unique<Session>(dialogs, std::make_unique<QtSerialTransport>())) {
    optionError_ = ConfigurePort(*session_, dialogs, options, port);
    if (!optionError_.isEmpty())
        return;
    if (!options.logFile.isEmpty())
        log_ = std::make_unique<ExchangeLogFile>(options.logFile, *session_->Exchange);
    // The session shows the failure; it is also kept, for the command's exit code.
    auto shown = session_->Comm32->OnLineFailure;
    session_->Comm32->OnLineFailure = [this, shown](const QString& text) {
        if (lineFailure_.isEmpty())
            lineFailure_ = text;
        if (shown)
            shown(text);
    };
}

PortSession::~PortSession() = default;

QString PortSession::Port() const {
    return session_->Comm32->CommPort();
}
