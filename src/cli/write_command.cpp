/*
 * Implements the write command. The options are parsed into a WriteRequest without touching the
 * device; then RunOnStation opens the port, and the writes run in a fixed order: registers, then
 * clock and date, then address and speed. When only one side of a pair (status/control,
 * address/speed) is given, a poll first reads what the device holds to fill the other, since each
 * write sends both values. Each write prints its own result, tagged with a "write" key. The first
 * write that does not end Ok stops the ones after it.
 */
#include "cli/write_command.h"

#include "cli/cli_output.h"
#include "cli/station_port.h"
#include "protocol/device_speeds.h"
#include "station/profile_rules.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// Each field stays empty unless its option was given; the three helpers group the fields by the
// write that sends them, and either side of a pair being set makes that write go out.
struct WriteRequest {
    std::optional<int> newAddress;
    std::optional<int> speedItem;
    std::optional<uint8_t> status;
    std::optional<uint8_t> control;
    std::optional<QTime> time;
    std::optional<QDate> date;
    bool registers() const { return status || control; }
    bool addressAndSpeed() const { return newAddress || speedItem; }
    bool clock() const { return time || date; }
};

bool matches(const QString& pattern, const QString& text) {
    // anchoredPattern makes the whole text match, so "123abc" fails \d{1,9}; the expression is
    // built again on each call.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Reads the options into request; returns the message for a value of wrong form (Usage) or for a
// date that is none (Refused). A value of the right form that the device's rules refuse (a speed
// it has not, a 25th hour) is left for the station to refuse with the window's own text.
QString readRequest(const QCommandLineParser& parser, WriteRequest& request, StationExit& exit) {
    // Usage is the default, and only an impossible date turns it into Refused.
    exit = StationExit::Usage;
    const auto wrong = [&](const QString& name, const QString& form) {
        return QStringLiteral("Неверное значение --%1: \"%2\" (нужно: %3)")
            .arg(name, parser.value(name), form);
    };
    if (parser.isSet("address")) {
        if (!matches("\\d{1,9}", parser.value("address")))
            return wrong("address", "десятичное число");
        request.newAddress = parser.value("address").toInt();
    }
    if (parser.isSet("speed")) {
        if (!matches("\\d{1,9}", parser.value("speed")))
            return wrong("speed", "скорость в бит/с");
        // A speed not in the device's list gets an item the list has not.
        const qsizetype item = DeviceSpeeds().indexOf(parser.value("speed").toInt());
        // Example: a speed missing from DeviceSpeeds gets index DeviceSpeeds().size(), one past
        // the last item, so the station refuses it with its own text rather than this parser.
        request.speedItem = item >= 0 ? int(item) : int(DeviceSpeeds().size());
    }
    // Both register options share one parse, and the name picks which field gets the bits; when
    // RegisterBitsValue returns nothing, the option is reported in the wrong-value form.
    for (const char* name : {"status", "control"}) {
        if (!parser.isSet(name))
            continue;
        const std::optional<uint8_t> bits = RegisterBitsValue(parser.value(name));
        if (!bits)
            return wrong(name, "8 двоичных цифр, D7 первой");
        (QLatin1String(name) == QLatin1String("status") ? request.status : request.control) = bits;
    }
    if (parser.isSet("clock")) {
        const QString value = parser.value("clock");
        // "now" is read once, here, from the station's clock, and the write later sends that value
        // as it is.
        if (value == "now")
            request.time = QTime::currentTime();
        else if (matches("\\d\\d:\\d\\d", value))
            request.time =
                QTime::fromString(value, QStringLiteral("HH:mm")); // invalid: the station refuses it
        else
            return wrong("clock", "now или ЧЧ:ММ");
    }
    if (parser.isSet("date")) {
        const QString value = parser.value("date");
        if (value == "now") {
            request.date = QDate::currentDate();
        } else if (matches("\\d\\d\\.\\d\\d\\.\\d\\d", value)) {
            // The device keeps the year within the century.
            const QDate date(2000 + value.mid(6, 2).toInt(), value.mid(3, 2).toInt(), value.left(2).toInt());
            // Example: 31.02.24 builds 2024-02-31, which QDate marks invalid; the form was right,
            // so the exit is Refused instead of Usage.
            if (!date.isValid()) {
                exit = StationExit::Refused;
                return QStringLiteral("Нет такой даты: %1").arg(value);
            }
            request.date = date;
        } else {
            return wrong("date", "now или ДД.ММ.ГГ");
        }
    }
    // An empty string means every given option was read; RunWrite checks separately that at least
    // one was given.
    return {};
}

} // namespace

void AddWriteOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"address", "Новый адрес устройства (1-247); адрес и скорость записываются последними.", "N"},
        {"speed", "Новая скорость устройства, бит/с (1200 - 230400).", "BAUD"},
        {"status", "Регистр состояния: 8 двоичных цифр, D7 первой (00000101).", "BITS"},
        {"control", "Регистр управления: 8 двоичных цифр, D7 первой.", "BITS"},
        {"clock", "Время: now (по станции) или ЧЧ:ММ; дата без --date — по станции.", "now|HH:MM"},
        {"date", "Дата: now (по станции) или ДД.ММ.ГГ; время без --clock — по станции.", "now|DD.MM.YY"},
    });
}

StationExit RunWrite(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    const QStringList arguments = parser.positionalArguments();
    // Exactly one positional argument is taken as the device's current address; none, several or a
    // non-decimal one all give the same usage message.
    const std::optional<int> address =
        arguments.size() == 1 ? ReadDecimalArgument(arguments.first()) : std::nullopt;
    if (!address) {
        output.Message(QStringLiteral("Укажите адрес устройства: write ADDR (десятичное число)."));
        return StationExit::Usage;
    }
    WriteRequest request;
    // readRequest sets this to the exit that goes with the message it returns.
    StationExit refused = StationExit::Usage;
    if (const QString error = readRequest(parser, request, refused); !error.isEmpty()) {
        output.Message(error);
        return refused;
    }
    // Without any write option there is nothing to send, so no port is opened.
    if (!request.registers() && !request.addressAndSpeed() && !request.clock()) {
        output.Message(QStringLiteral("Не указано, что записать: --address, --speed, --status, --control, "
                                      "--clock или --date."));
        return StationExit::Usage;
    }
    return RunOnStation("write", address, options, output, [&](Station& station, const QJsonObject& json) {
        // A write that the window sends with a value not given here sends what the device holds,
        // as the window's fields show it after a poll.
        const bool partial = (request.registers() && !(request.status && request.control)) ||
                             (request.addressAndSpeed() && !(request.newAddress && request.speedItem));
        // Example: --status alone needs the control byte the device holds, and --speed alone needs
        // its current address, so a poll runs before any write.
        if (partial) {
            const StationOutcome poll = station.Poll(*address);
            // The poll must end Ok and show the registers with an address and a speed index;
            // otherwise its outcome is printed and nothing is written. An Ok poll without those
            // values gives NoAnswer, and a failed poll keeps its own exit.
            if (!poll.ok() || !poll.reading || !poll.reading->registers.showsRegisters() ||
                !poll.reading->registers.address || !poll.reading->registers.speedIndex) {
                PrintOutcome(output, "poll", poll, json);
                return poll.ok() ? StationExit::NoAnswer : poll.exit;
            }
            const RegisterDisplay& held = poll.reading->registers;
            // value_or keeps each given value and fills only the missing side from what the device
            // holds.
            if (request.registers()) {
                request.status = request.status.value_or(*held.status);
                request.control = request.control.value_or(*held.control);
            }
            if (request.addressAndSpeed()) {
                request.newAddress = request.newAddress.value_or(*held.address);
                request.speedItem = request.speedItem.value_or(*held.speedIndex);
            }
        }
        // Each result is a copy of the base object with the write's kind added, printed through
        // PrintOutcome; its exit is returned so the caller can stop on failure.
        const auto result = [&](const QString& what, const StationOutcome& outcome) {
            QJsonObject object = json;
            object.insert("write", what);
            PrintOutcome(output, what, outcome, object);
            return outcome.exit;
        };
        // The address and speed go last: the other writes still find the device where it is.
        if (request.registers()) {
            const StationExit exit =
                result("registers", station.WriteRegisters(*address, RegisterBitsD7First(*request.status),
                                                           RegisterBitsD7First(*request.control)));
            // A register write that does not end Ok skips the clock and address writes and returns
            // its exit.
            if (exit != StationExit::Ok)
                return exit;
        }
        if (request.clock()) {
            // The station's current time fills the side not given: --clock alone keeps today's
            // date, and --date alone keeps the current time.
            const QDateTime now = QDateTime::currentDateTime();
            const StationExit exit =
                result("clock", station.WriteClockAndDate(*address, request.time.value_or(now.time()),
                                                          request.date.value_or(now.date())));
            if (exit != StationExit::Ok)
                return exit;
        }
        if (request.addressAndSpeed())
            return result("address",
                          station.WriteAddressAndSpeed(*address, *request.newAddress, *request.speedItem));
        // Reached only when no address or speed was asked for and every earlier write ended Ok.
        return StationExit::Ok;
    });
}
