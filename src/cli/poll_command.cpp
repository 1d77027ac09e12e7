/*
 * Turns a poll reading into output and runs the poll command. PollReadingJson and PollReadingLines
 * walk the reading's parts in the same order, each only when the reading holds it. RunPoll checks
 * the single address argument and polls through the station. On success it merges the reading's
 * keys into the station's JSON with the duration and exit, and gives the text lines for a
 * terminal.
 */
#include "cli/poll_command.h"

#include "cli/cli_output.h"
#include "cli/station_port.h"
#include "protocol/device_speeds.h"
#include "station/profile_rules.h"

#include <QCommandLineParser>
#include <QJsonArray>

namespace {

// A register's bits with their names from the type table, D7 first; bitNames holds the status
// register's eight names, then the control register's.
QJsonArray namesOf(const PollReading& reading, int first) {
    QJsonArray names;
    // Reads eight names from first onward: 0 gives the status register's names, 8 the control
    // register's.
    for (int i = first; i < first + 8; ++i)
        names.append(reading.bitNames[std::size_t(i)]);
    return names;
}

// "00000101 (D2 Имя, D0)": the bits set, each with its name when the table gives one.
QString registerLine(uint8_t value, const PollReading& reading, int first) {
    QStringList set;
    for (int i = 0; i < 8; ++i) {
        // Bit i counts down from D7. For value 0x05, i=5 gives D2 and i=7 gives D0, so the list
        // reads "D2 …, D0".
        if (!((value >> (7 - i)) & 1))
            continue;
        const QString name = reading.bitNames[std::size_t(first + i)];
        set << (QStringLiteral("D%1").arg(7 - i) + (name.isEmpty() ? QString() : u' ' + name));
    }
    // When no bit is set, only the bits text is returned, with no parentheses.
    return RegisterBitsText(value) +
           (set.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(set.join(", ")));
}

} // namespace

QJsonObject PollReadingJson(const PollReading& reading) {
    QJsonObject json;
    const RegisterDisplay& registers = reading.registers;
    if (registers.address)
        json.insert("device_address", *registers.address);
    // The value output is the entry of DeviceSpeeds() at speedIndex, not the index itself.
    if (registers.speedIndex)
        json.insert("speed", DeviceSpeeds().at(*registers.speedIndex));
    if (registers.showsRegisters()) {
        json.insert("status", RegisterBitsText(*registers.status));
        json.insert("status_bits", namesOf(reading, 0));
        json.insert("control", RegisterBitsText(*registers.control));
        json.insert("control_bits", namesOf(reading, 8));
    }
    if (reading.identification) {
        json.insert("type", reading.identification->typeCode);
        json.insert("model", reading.modelName);
        json.insert("version", reading.identification->version);
        json.insert("serial_number", reading.identification->serialNumber);
    }
    if (reading.timeText)
        json.insert("clock", *reading.timeText);
    // The JSON date is ISO (yyyy-MM-dd), while the text line uses dd.MM.yyyy.
    if (reading.date)
        json.insert("date", reading.date->toString(Qt::ISODate));
    return json;
}

QStringList PollReadingLines(const PollReading& reading) {
    QStringList lines;
    const RegisterDisplay& registers = reading.registers;
    if (registers.address)
        lines << QStringLiteral("address: %1").arg(*registers.address);
    if (registers.speedIndex)
        lines << QStringLiteral("speed: %1").arg(DeviceSpeeds().at(*registers.speedIndex));
    if (registers.showsRegisters()) {
        lines << QStringLiteral("status: ") + registerLine(*registers.status, reading, 0);
        lines << QStringLiteral("control: ") + registerLine(*registers.control, reading, 8);
    }
    if (reading.identification) {
        lines << QStringLiteral("type: ") + reading.identification->typeCode;
        lines << QStringLiteral("model: ") + reading.modelName;
        lines << QStringLiteral("version: %1").arg(reading.identification->version);
        lines << QStringLiteral("serial_number: %1").arg(reading.identification->serialNumber);
    }
    if (reading.timeText)
        lines << QStringLiteral("clock: ") + *reading.timeText;
    if (reading.date)
        lines << QStringLiteral("date: ") + reading.date->toString(QStringLiteral("dd.MM.yyyy"));
    return lines;
}

StationExit RunPoll(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    // Exactly one positional argument is accepted. Any other count is a usage error, like an
    // address that is not decimal.
    const std::optional<int> address =
        arguments.size() == 1 ? ReadDecimalArgument(arguments.first()) : std::nullopt;
    if (!address) {
        output.Message(QStringLiteral("Укажите адрес устройства: poll ADDR (десятичное число)."));
        return StationExit::Usage;
    }
    return RunOnStation("poll", address, options, output, [&](Station& station, const QJsonObject& json) {
        const StationOutcome outcome = station.Poll(*address);
        // A poll that fails, or ends ok without a reading, goes to PrintOutcome with the plain
        // station JSON.
        if (outcome.ok() && outcome.reading) {
            QJsonObject result = json;
            const QJsonObject read = PollReadingJson(*outcome.reading);
            // The reading's keys are copied over the station's JSON, so a key present in both
            // takes the reading's value.
            for (auto it = read.begin(); it != read.end(); ++it)
                result.insert(it.key(), it.value());
            result.insert("duration_ms", outcome.durationMs);
            PutExit(result, outcome.exit);
            output.Result(result, PollReadingLines(*outcome.reading).join(u'\n'));
        } else {
            PrintOutcome(output, "poll", outcome, json);
        }
        return outcome.exit;
    });
}
