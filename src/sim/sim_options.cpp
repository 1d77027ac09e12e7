/*
 * Parses the simulator's command line into SimOptions and holds its usage text. parseSimOptions()
 * walks the arguments once, takes the value after each option that needs one, and stops at the
 * first error with a message in *error. The one argument without a leading dash is the link path.
 * Per-device reaction times are kept aside and matched to devices only after the loop, and a
 * single default device is added when none was given.
 */
#include "sim/sim_options.h"

#include "sim/sim_speed.h"

#include <algorithm>
#include <utility>

// Printed after the error message when parsing fails.
const char* const SimUsage =
    "usage: korvanta-sim LINK [--baud N] [--device ADDR:MODEL[:SERIAL]]... [--log FILE] [--no-pace] "
    "[--reaction [ADDR:]MS]... [--echo] [--line-faults ADDR] [--stream ADDR:SECONDS]\n"
    "  LINK     path of the symbolic link to the pseudo-terminal the devices are served on\n"
    "  --baud   speed of the line and of its devices (default 9600); a device hears only the\n"
    "           requests sent at its own speed, which a register write can change\n"
    "  --device a device at bus address ADDR (1..255), MODEL 10, 10C, 10C-X or 10C-X-H,\n"
    "           serial number 0..16777215 (default 1234567); repeatable;\n"
    "           default: one 10C at address 17\n"
    "  --log    append every request frame received to FILE, one line of hex bytes each\n"
    "  --no-pace send answers at once instead of at the line speed\n"
    "  --reaction MS  every device answers MS milliseconds after a request (default 2)\n"
    "  --reaction ADDR:MS  the device at ADDR answers after MS milliseconds, whatever the one for\n"
    "           all devices; repeatable, so devices of different speed share the line\n"
    "  --loader-fault LINE:LETTER[:TIMES]  the loader answers record line LINE (1 = first) with\n"
    "           LETTER (R, E, F, O, or - for no answer), TIMES sends in a row (default 1)\n"
    "  --loader-from ADDR  the loader answers with bus address ADDR (0..255) instead of its own\n"
    "  --echo   hand every request back ahead of its answers, as a half-duplex adapter does\n"
    "  --line-faults ADDR  spoil the answers of the device at ADDR in turn: noise before it, half\n"
    "           of it, wrong checksum, too late, from another address, request echoed first\n"
    "  --stream ADDR:SECONDS  the device at ADDR follows its first answer with SECONDS of bytes\n"
    "           without a pause, at the line speed, and hears nothing meanwhile\n";

namespace {

constexpr uint32_t DefaultSerial = 1234567;
constexpr uint8_t DefaultAddress = 17;
// Serials are 24-bit, matching the three serial bytes a device sends.
constexpr uint32_t MaxSerial = 0xFFFFFF;

// Parses ADDR:MODEL or ADDR:MODEL:SERIAL.
std::optional<SimDeviceSpec> parseDevice(const QString& text, QString* error) {
    const QStringList parts = text.split(':');
    bool ok = parts.size() == 2 || parts.size() == 3;
    // A wrong number of parts leaves ok false, so it is reported with the address message.
    const uint address = ok ? parts[0].toUInt(&ok) : 0;
    if (!ok || address < 1 || address > 255) {
        *error = QStringLiteral("--device %1: the address must be 1..255").arg(text);
        return std::nullopt;
    }
    const auto model = simModelFromShortName(parts[1]);
    if (!model) {
        *error = QStringLiteral("--device %1: the model must be 10, 10C, 10C-X or 10C-X-H").arg(text);
        return std::nullopt;
    }
    uint serial = DefaultSerial;
    if (parts.size() == 3) {
        // A serial that is not a number, or above 0xFFFFFF, is refused; 16777216 fails.
        serial = parts[2].toUInt(&ok);
        if (!ok || serial > MaxSerial) {
            *error = QStringLiteral("--device %1: the serial number must be 0..16777215").arg(text);
            return std::nullopt;
        }
    }
    // The reaction time is left unset here; --reaction fills it in later.
    return SimDeviceSpec{static_cast<uint8_t>(address), *model, serial, std::nullopt};
}

std::optional<SimLoaderFault> parseLoaderFault(const QString& text, QString* error) {
    const QStringList parts = text.split(':');
    bool ok = parts.size() == 2 || parts.size() == 3;
    SimLoaderFault fault;
    fault.line = ok ? parts[0].toInt(&ok) : 0;
    // contains() is true for an empty string, so the size check keeps "5:" from passing.
    ok = ok && fault.line >= 1 && QStringLiteral("REFO-").contains(parts[1]) && parts[1].size() == 1;
    if (ok) {
        // A dash is stored as the zero character, which the loader takes as no answer.
        fault.letter = parts[1] == "-" ? '\0' : parts[1].at(0).toLatin1();
        if (parts.size() == 3)
            fault.times = parts[2].toInt(&ok);
    }
    // TIMES of 0 or below is refused; "3:R" keeps the default of one.
    if (!ok || fault.times < 1) {
        *error = QStringLiteral("--loader-fault %1: expected LINE:LETTER[:TIMES], LETTER one of R E F O -")
                     .arg(text);
        return std::nullopt;
    }
    return fault;
}

// "MS" for every device, or "ADDR:MS" for one; false when neither.
bool parseReaction(const QString& text, SimOptions& options, std::vector<std::pair<uint, int>>& perDevice) {
    const QStringList parts = text.split(':');
    bool ok = parts.size() == 1 || parts.size() == 2;
    // The milliseconds are always the last part, so "40" and "17:40" both read 40.
    const int ms = ok ? parts.back().toInt(&ok) : -1;
    if (!ok || ms < 0)
        return false;
    if (parts.size() == 1) {
        options.reactionMs = ms;
        return true;
    }
    // ok is reused here; it was true after reading the milliseconds.
    const uint address = parts[0].toUInt(&ok);
    if (!ok || address < 1 || address > 255)
        return false;
    // This is not checked against the devices yet, because "--reaction 17:40" may come before
    // "--device 17:10C".
    perDevice.emplace_back(address, ms);
    return true;
}

} // namespace

std::optional<SimOptions> parseSimOptions(const QStringList& arguments, QString* error) {
    SimOptions options;
    // Applied once all devices are known: the option may come before the device it names.
    std::vector<std::pair<uint, int>> deviceReactions;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool takesValue = arg == "--baud" || arg == "--device" || arg == "--log" ||
                                arg == "--loader-fault" || arg == "--loader-from" || arg == "--reaction" ||
                                arg == "--line-faults" || arg == "--stream";
        // This is checked before ++i, so an option at the end of the list reports a missing value
        // instead of reading past the list.
        if (takesValue && i + 1 >= arguments.size()) {
            *error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "--baud") {
            bool ok = false;
            options.baud = arguments[++i].toInt(&ok);
            // Only speeds with a device speed code are accepted; main relies on this when it
            // dereferences simSpeedCodeOfBaud.
            if (!ok || !simSpeedCodeOfBaud(options.baud)) {
                *error = "--baud needs a speed of the devices: 1200, 2400, 4800, 9600, 19200, 38400, 115200 "
                         "or 230400";
                return std::nullopt;
            }
        } else if (arg == "--device") {
            const auto wanted = parseDevice(arguments[++i], error);
            if (!wanted)
                return std::nullopt;
            // A second device at an address already taken is refused, since SimBus::device() would
            // only find the first.
            for (const SimDeviceSpec& other : options.devices)
                if (other.address == wanted->address) {
                    *error = QStringLiteral("two devices at address %1").arg(wanted->address);
                    return std::nullopt;
                }
            options.devices.push_back(*wanted);
        } else if (arg == "--log") {
            options.logPath = arguments[++i];
        } else if (arg == "--reaction") {
            if (!parseReaction(arguments[++i], options, deviceReactions)) {
                *error = "--reaction needs MS or ADDR:MS, an address 1..255 and milliseconds, 0 or more";
                return std::nullopt;
            }
        } else if (arg == "--loader-fault") {
            const auto fault = parseLoaderFault(arguments[++i], error);
            if (!fault)
                return std::nullopt;
            // A later --loader-fault replaces an earlier one.
            options.loaderFault = *fault;
        } else if (arg == "--loader-from") {
            bool ok = false;
            const uint from = arguments[++i].toUInt(&ok);
            if (!ok || from > 255) {
                *error = "--loader-from needs an address 0..255";
                return std::nullopt;
            }
            // Unlike device addresses, 0 is allowed here.
            options.loaderAnswerAddress = static_cast<uint8_t>(from);
        } else if (arg == "--no-pace") {
            options.pace = false;
        } else if (arg == "--line-faults") {
            bool ok = false;
            const uint address = arguments[++i].toUInt(&ok);
            if (!ok || address < 1 || address > 255) {
                *error = "--line-faults needs an address 1..255";
                return std::nullopt;
            }
            // A later --line-faults replaces an earlier one, as a later --stream does.
            options.lineFaultsAddress = uint8_t(address);
        } else if (arg == "--stream") {
            const QStringList parts = arguments[++i].split(':');
            bool addressOk = false, secondsOk = false;
            // value() gives an empty string for a missing part, so "17" fails the number test
            // instead of indexing past the list.
            const uint address = parts.value(0).toUInt(&addressOk);
            const int seconds = parts.value(1).toInt(&secondsOk);
            if (parts.size() != 2 || !addressOk || !secondsOk || address < 1 || address > 255 ||
                seconds < 1 || seconds > 3600) {
                *error = "--stream needs ADDR:SECONDS, an address 1..255 and 1..3600 seconds";
                return std::nullopt;
            }
            options.stream = SimOptions::Stream{uint8_t(address), seconds};
        } else if (arg == "--echo") {
            options.echo = true;
        } else if (arg.startsWith("-") || !options.linkPath.isEmpty()) {
            *error = "unexpected argument " + arg;
            return std::nullopt;
        } else {
            options.linkPath = arg;
        }
    }
    if (options.linkPath.isEmpty()) {
        *error = "the link path is missing";
        return std::nullopt;
    }
    // Without any --device, one default device stands at address 17. It is added before the
    // reactions are matched, so "--reaction 17:MS" works without --device.
    if (options.devices.empty())
        options.devices.push_back({DefaultAddress, SimModel::Korvanta10C, DefaultSerial, std::nullopt});
    // Each per-device reaction must name a configured device; when several name the same one, the
    // last one wins.
    for (const auto& reaction : deviceReactions) {
        const auto address = reaction.first;
        const auto ms = reaction.second;
        const auto named = std::find_if(options.devices.begin(), options.devices.end(),
                                        [address](const SimDeviceSpec& d) { return d.address == address; });
        if (named == options.devices.end()) {
            *error = QStringLiteral("--reaction %1:%2: no device at address %1").arg(address).arg(ms);
            return std::nullopt;
        }
        named->reactionMs = ms;
    }
    return options;
}
