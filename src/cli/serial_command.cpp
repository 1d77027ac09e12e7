/*
 * Runs the serial command on one station address through RunOnStation. It either writes a given
 * number, writes the next number from the type's list, or, with --resolve, polls so that the
 * serial-number register settles this station's unconfirmed numbers. Arguments are checked before
 * any station work, and each form prints its outcome through PrintOutcome under its own label.
 */
#include "cli/serial_command.h"

#include "cli/cli_output.h"
#include "cli/station_port.h"

#include "register/register_link.h"
#include "session/session.h"

#include <QCommandLineParser>
#include <QJsonArray>

namespace {

// The device's number read back by a poll settles this station's numbers in doubt at its address.
StationExit resolve(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    // Exactly one positional argument, a decimal address, and no --next are accepted; anything
    // else is a usage error.
    const QStringList arguments = parser.positionalArguments();
    const std::optional<int> address =
        arguments.size() == 1 ? ReadDecimalArgument(arguments.first()) : std::nullopt;
    if (!address || parser.isSet("next")) {
        output.Message(QStringLiteral("Укажите адрес: serial ADDR --resolve."));
        return StationExit::Usage;
    }
    return RunOnStation("serial", address, options, output, [&](Station& station, const QJsonObject& json) {
        // Without a configured register there is nothing to settle, so no poll is made.
        RegisterLink* shared = station.Core().Register();
        if (!shared) {
            output.Message(QStringLiteral("Регистр серийных номеров не задан: раздел [Register] в settings.ini."));
            return StationExit::Usage;
        }
        const StationOutcome outcome = station.Poll(*address);
        QJsonObject result = json;
        QJsonArray changes;
        // The register's changes after the poll go into the JSON array, and in text mode each one
        // is also printed as its own line.
        for (const QString& change : shared->TakeChanges()) {
            changes.append(change);
            if (!output.Json())
                output.Result({}, change);
        }
        result.insert("resolved", changes);
        // A poll that ended ok but left a register problem is reported as a SerialList failure,
        // with that problem as its message. A poll that failed keeps its own exit.
        if (const QString problem = outcome.registerProblem; !problem.isEmpty() && outcome.ok()) {
            StationOutcome failed = outcome;
            failed.exit = StationExit::SerialList;
            failed.message = problem;
            PrintOutcome(output, QStringLiteral("serial --resolve"), failed, result);
            return failed.exit;
        }
        PrintOutcome(output, QStringLiteral("serial --resolve"), outcome, result);
        return outcome.exit;
    });
}

} // namespace

void AddSerialOptions(QCommandLineParser& parser) {
    parser.addOption({"next", "Номер после наибольшего в списке серийных номеров типа устройства."});
    parser.addOption({"resolve",
                      "Прочитать номер устройства и отметить в регистре серийных номеров номера этой станции, "
                      "оставшиеся без подтверждения: выдан или аннулирован."});
}

StationExit RunSerial(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    const bool next = parser.isSet("next");
    // --resolve takes precedence over the other forms, whatever else was given.
    if (parser.isSet("resolve"))
        return resolve(parser, options, output);
    const std::optional<int> address =
        !arguments.isEmpty() ? ReadDecimalArgument(arguments.first()) : std::nullopt;
    // The number is read as the window's field reads it: the station refuses one out of range.
    const std::optional<int> number =
        arguments.size() == 2 ? ReadDecimalArgument(arguments.at(1)) : std::nullopt;
    // With --next exactly one argument is needed, e.g. serial 5 --next. Otherwise exactly two are
    // needed, with a readable number, e.g. serial 5 1200. The form serial 5 1200 --next is
    // refused.
    if (!address || arguments.size() != (next ? 1 : 2) || (!next && !number)) {
        output.Message(QStringLiteral("Укажите адрес и номер: serial ADDR NUMBER или serial ADDR --next."));
        return StationExit::Usage;
    }
    return RunOnStation("serial", address, options, output, [&](Station& station, const QJsonObject& json) {
        const StationOutcome outcome =
            next ? station.WriteSerialNext(*address) : station.WriteSerial(*address, *number);
        QJsonObject result = json;
        QString what = QStringLiteral("serial");
        // When the outcome carries the written number, it is added to both the JSON result and the
        // label, giving e.g. "serial 1200".
        if (outcome.serialNumber) {
            result.insert("serial_number", *outcome.serialNumber);
            what += u' ' + QString::number(*outcome.serialNumber);
        }
        PrintOutcome(output, what, outcome, result);
        return outcome.exit;
    });
}
