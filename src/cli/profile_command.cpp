/*
 * Runs profile save and profile apply. The arguments are checked first, and for apply the profile
 * file is loaded before the port is opened. On the station, save polls the device, builds a
 * profile from its registers and writes the file. Apply passes the loaded profile to
 * ApplyProfileWrites and prints each write's outcome.
 */
#include "cli/profile_command.h"

#include "cli/cli_output.h"
#include "cli/profile_writes.h"
#include "cli/station_port.h"
#include "protocol/answer_decoder.h"
#include "station/profile_rules.h"

#include <QCommandLineParser>

namespace {

// Prints a file failure as a message and, in JSON mode, also as a result carrying the message and
// the StationFile exit.
StationExit fileFailed(CliOutput& output, QJsonObject json, const QString& message) {
    json.insert("message", message);
    PutExit(json, StationExit::StationFile);
    output.Message(message);
    if (output.Json())
        output.Result(json, {});
    return StationExit::StationFile;
}

StationExit save(Station& station, int address, const QString& file, CliOutput& output, QJsonObject json) {
    const StationOutcome poll = station.Poll(address);
    if (!poll.ok() || !poll.reading) {
        PrintOutcome(output, "poll", poll, json);
        // A poll that ended ok but carried no reading counts as NoAnswer; a failed poll keeps its
        // own exit.
        return poll.ok() ? StationExit::NoAnswer : poll.exit;
    }
    // ProfileFromAnswer takes a decoded answer, so the poll's registers are wrapped as a register
    // read.
    DecodedAnswer answer;
    answer.kind = AnswerKind::RegisterRead;
    answer.registers = poll.reading->registers;
    const StationParsed<DeviceProfile> profile = ProfileFromAnswer(answer);
    if (!profile.value) {
        // Registers that give no profile are reported as the poll, with exit NoAnswer and the
        // builder's message.
        StationOutcome unread = poll;
        unread.exit = StationExit::NoAnswer;
        unread.message = profile.error.message;
        PrintOutcome(output, "poll", unread, json);
        return unread.exit;
    }
    if (const QString error = SaveProfile(file, *profile.value); !error.isEmpty())
        return fileFailed(output, json, error);
    // On success, the poll's outcome is printed under the command's name.
    PrintOutcome(output, "profile save", poll, json);
    return StationExit::Ok;
}

} // namespace

StationExit RunProfile(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    const QString action = arguments.value(0);
    // Three arguments are needed, and the middle one must read as a decimal address. An action
    // other than save or apply is a usage error.
    const std::optional<int> address =
        arguments.size() == 3 ? ReadDecimalArgument(arguments.at(1)) : std::nullopt;
    if ((action != "save" && action != "apply") || !address) {
        output.Message(QStringLiteral("Укажите действие, адрес и файл: profile save|apply ADDR FILE."));
        return StationExit::Usage;
    }
    const QString file = arguments.at(2);
    // A profile that cannot be applied is refused before the port is touched.
    std::optional<DeviceProfile> profile;
    if (action == "apply") {
        const StationParsed<DeviceProfile> loaded = LoadProfile(file);
        if (!loaded.value)
            return fileFailed(output, {{"command", "profile apply"}, {"address", *address}, {"file", file}},
                              loaded.error.message);
        profile = loaded.value;
    }
    return RunOnStation(
        "profile " + action, address, options, output, [&](Station& station, QJsonObject json) {
            json.insert("file", file);
            // profile is set only for apply, so its absence selects save.
            if (!profile)
                return save(station, *address, file, output, json);
            return ApplyProfileWrites(station, *address, *profile,
                                      [&](const QString& what, const StationOutcome& outcome) {
                                          QJsonObject result = json;
                                          result.insert("write", what);
                                          PrintOutcome(output, what, outcome, result);
                                      })
                .exit;
        });
}
