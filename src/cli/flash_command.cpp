/*
 * Adds the --broadcast option and runs the flash command: checks the arguments, uploads the file
 * through the station, shows each line sent as progress, and prints the outcome with the file's
 * name.
 */
#include "cli/flash_command.h"

#include "cli/cli_output.h"
#include "cli/station_port.h"

#include <QCommandLineParser>

void AddFlashOptions(QCommandLineParser& parser) {
    parser.addOption({"broadcast", "Всем устройствам линии сразу (адрес 0); адрес тогда не указывается."});
}

StationExit RunFlash(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    const bool broadcast = parser.isSet("broadcast");
    // With --broadcast the address is 0 and only the file may follow. Otherwise two arguments are
    // needed, the first read as a decimal address: "flash 5 fw.hex" gives 5.
    const std::optional<int> address =
        broadcast ? std::optional<int>(0)
                  : (arguments.size() == 2 ? ReadDecimalArgument(arguments.first()) : std::nullopt);
    if (!address || arguments.size() != (broadcast ? 1 : 2)) {
        output.Message(QStringLiteral("Укажите адрес и файл: flash ADDR FILE или flash --broadcast FILE."));
        return StationExit::Usage;
    }
    const QString file = arguments.last();
    return RunOnStation("flash", address, options, output, [&](Station& station, const QJsonObject& json) {
        const StationOutcome outcome = station.Flash(*address, file, [&](int sent, int total) {
            output.Progress(
                QStringLiteral("Прошивка %1: строк отправлено %2 из %3").arg(file).arg(sent).arg(total));
        });
        output.EndProgress();
        QJsonObject result = json;
        result.insert("file", file);
        PrintOutcome(output, "flash", outcome, result);
        return outcome.exit;
    });
}
