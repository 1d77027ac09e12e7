/*
 * Gives the one-device commands their shared start and end. RunOnStation builds a Station on a Qt
 * serial transport, configures its single port from the options, and attaches an exchange log when
 * --log is given. It then hands the station, with a JSON base of command, address and port, to the
 * command's work. Each set-up failure is reported through one path that prints the message and
 * returns its exit. PrintOutcome turns the work's StationOutcome into the matching text line or
 * JSON object.
 */
#include "cli/station_port.h"

#include "cli/cli_output.h"
#include "cli/exchange_log_file.h"
#include "cli/port_session.h"
#include "platform/comm32.h"
#include "platform/errors.h"
#include "platform/qt_serial_transport.h"
#include "session/session.h"

#include <QRegularExpression>

std::optional<int> ReadDecimalArgument(const QString& text) {
    // Up to nine digits keep toInt inside int range (999999999 fits), so no overflow check is
    // needed; a sign, a blank or a tenth digit gives nothing.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

StationExit RunOnStation(const QString& command, std::optional<int> address, const CommonOptions& options,
                         CliOutput& output, const StationWork& work) {
    QJsonObject json{{"command", command}};
    if (address)
        json.insert("address", *address);
    // Every set-up failure ends here: the message always goes to output.Message, and under --json
    // a copy of the base object also gets the message and exit, naming the command, address and
    // port known so far.
    const auto failed = [&](StationExit exit, const QString& message) {
        output.Message(message);
        if (output.Json()) {
            QJsonObject result = json;
            result.insert("message", message);
            PutExit(result, exit);
            output.Result(result, {});
        }
        return exit;
    };
    if (options.ports.size() > 1)
        return failed(StationExit::Usage,
                      QStringLiteral("Команда «%1» работает с одним портом; несколько слотов — команда run.")
                          .arg(command));
    // Without --port the name stays empty and ConfigurePort is left to take the port from the
    // settings.
    const QString port = options.ports.isEmpty() ? QString() : options.ports.first();
    json.insert("port", port);
    std::unique_ptr<Station> station;
    std::unique_ptr<ExchangeLogFile> log;
    // A PlatformError raised while building the station, configuring it or opening the log counts
    // as a usage error, not a device one.
    try {
        station = std::make_unique<Station>(std::make_unique<QtSerialTransport>(), options.programDir);
        // Setting the port lists the ports; its message about none found is the open's to give.
        StationDialogs setUp;
        if (const QString error = ConfigurePort(station->Core(), setUp, options, port); !error.isEmpty())
            return failed(StationExit::Usage, error);
        if (!options.logFile.isEmpty())
            log = std::make_unique<ExchangeLogFile>(options.logFile, *station->Core().Exchange);
    } catch (const PlatformError& e) {
        return failed(StationExit::Usage, e.text());
    }
    // The port is written again from the configured Comm32, so the JSON shows the port in use
    // instead of the empty or typed name.
    json.insert("port", station->Core().Comm32->CommPort());
    return work(*station, json);
}

void PrintOutcome(CliOutput& output, const QString& what, const StationOutcome& outcome, QJsonObject json) {
    // Texts equal to the final message are skipped, because that message is shown once in the
    // result itself.
    for (const QString& text : outcome.messages)
        if (text != outcome.message)
            output.Message(text);
    json.insert("duration_ms", outcome.durationMs);
    if (!outcome.message.isEmpty())
        json.insert("message", outcome.message);
    PutExit(json, outcome.exit);
    // Example: what "registers" with a message "x" gives "registers: <exit name> (x)"; without a
    // message the brackets are left out.
    QString text = what + QStringLiteral(": ") + StationExitName(outcome.exit);
    if (!outcome.message.isEmpty())
        text += QStringLiteral(" (") + outcome.message + u')';
    output.Result(json, text);
}
