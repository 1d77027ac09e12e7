#include "cli/serial_command.h"

#include "cli/cli_output.h"
#include "cli/station_port.h"

#include <QCommandLineParser>

void AddSerialOptions(QCommandLineParser& parser) {
    parser.addOption({"next", "Номер после наибольшего в списке серийных номеров типа устройства."});
}

StationExit RunSerial(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    const bool next = parser.isSet("next");
    const std::optional<int> address =
        !arguments.isEmpty() ? ReadDecimalArgument(arguments.first()) : std::nullopt;
    // The number is read as the window's field reads it: the station refuses one out of range.
    const std::optional<int> number =
        arguments.size() == 2 ? ReadDecimalArgument(arguments.at(1)) : std::nullopt;
    if (!address || arguments.size() != (next ? 1 : 2) || (!next && !number)) {
        output.Message(QStringLiteral("Укажите адрес и номер: serial ADDR NUMBER или serial ADDR --next."));
        return StationExit::Usage;
    }
    return RunOnStation("serial", address, options, output, [&](Station& station, const QJsonObject& json) {
        const StationOutcome outcome =
            next ? station.WriteSerialNext(*address) : station.WriteSerial(*address, *number);
        QJsonObject result = json;
        QString what = QStringLiteral("serial");
        if (outcome.serialNumber) {
            result.insert("serial_number", *outcome.serialNumber);
            what += u' ' + QString::number(*outcome.serialNumber);
        }
        PrintOutcome(output, what, outcome, result);
        return outcome.exit;
    });
}
