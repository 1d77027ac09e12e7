/*
 * Runs the scan command: the address range and extra wait are read and checked from the options,
 * then each given port is scanned in turn. For a port, a PortSession opens the line and a BusScan
 * runs over the range at one speed or at every device speed. A local event loop waits for the
 * scan's OnFinished, and each find is printed as it arrives through OnFound, with its model looked
 * up in the type table. Each port's JSON summary holds its found count, bad checksums and exit;
 * the run's exit is that of the first port that did not end Ok.
 */
#include "cli/scan_command.h"

#include "cli/cli_output.h"
#include "cli/common_options.h"
#include "cli/port_session.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/errors.h"
#include "protocol/bus_scan.h"
#include "protocol/device_speeds.h"
#include "protocol/device_types.h"
#include "session/session.h"
#include "station/station_dialogs.h"

#include <QCommandLineParser>
#include <QEventLoop>

namespace {

// The scan dialog's limits.
constexpr int MaxAddress = 247;
// Upper bound for --extra-wait in milliseconds, handed to BusScan::SetExtraWaitMs as the added
// wait per address.
constexpr int MaxExtraWaitMs = 2000;

// The defaults cover the whole range 1..247 with no extra wait; readNumber overwrites a field only
// when its option is set and valid.
struct ScanRange {
    int first = 1;
    int last = MaxAddress;
    int extraWaitMs = 0;
};

// A whole number within [low, high] from an option, or the message saying what it must be.
QString readNumber(const QCommandLineParser& parser, const QString& name, int low, int high, int& value) {
    // An absent option is no error and leaves value at its default.
    if (!parser.isSet(name))
        return {};
    bool number = false;
    const int read = parser.value(name).trimmed().toInt(&number);
    // Text that is not a number, such as "12a", fails toInt, and so does a number outside the
    // range, e.g. --from 300 against high 247. The message echoes the raw, untrimmed value.
    if (!number || read < low || read > high)
        return QStringLiteral("Неверное значение --%1: \"%2\" (допустимо: от %3 до %4)")
            .arg(name, parser.value(name))
            .arg(low)
            .arg(high);
    value = read;
    return {};
}

QString modelOf(const QString& programDir, const QString& tableName, const QString& code) {
    try {
        return LookupDeviceType(programDir, tableName, code).modelName;
    } catch (const PlatformError&) {
        // An unreadable type table must not stop the scan: the code says enough.
        return {};
    }
}

void printFind(CliOutput& output, const QString& port, const ScanFind& find, const QString& model) {
    QJsonObject object{
        {"port", port}, {"address", find.address}, {"speed", find.baud}, {"identified", find.identified}};
    // The address column shows decimal and hex side by side. An identified device adds its type
    // code, its model (the type code again when the table gave none), its version and its serial
    // key.
    QStringList columns{QStringLiteral("%1 (%2h)").arg(find.address).arg(HexByte(find.address)),
                        QString::number(find.baud)};
    if (find.identified) {
        object.insert("type", find.ident.typeCode);
        object.insert("model", model);
        object.insert("version", find.ident.version);
        object.insert("serial_number", find.ident.serialNumber);
        columns << find.ident.typeCode << (model.isEmpty() ? find.ident.typeCode : model)
                << QString::number(find.ident.version) << SerialKey(find.ident.serialNumber);
    } else {
        columns << QStringLiteral("нет идентификации");
    }
    output.Result(object, columns.join(u'\t'));
}

// Scans one port to its end.
StationExit scanPort(const CommonOptions& options, const QString& port, const ScanRange& range,
                     bool allSpeeds, CliOutput& output) {
    // Every message goes to stderr as it is shown; a question is answered No.
    StationDialogs dialogs;
    dialogs.OnRecorded = [&output](const QString& text) { output.Message(text); };
    QJsonObject summary{{"command", "scan"}};
    // Every return after this point goes through ended, so each port's outcome, Ok or not, yields
    // one summary in JSON mode.
    const auto ended = [&](StationExit exit, const QString& message) {
        summary.insert("port", port);
        if (!message.isEmpty())
            summary.insert("message", message);
        PutExit(summary, exit);
        if (output.Json())
            output.Result(summary, {});
        return exit;
    };
    std::unique_ptr<PortSession> session;
    try {
        session = std::make_unique<PortSession>(options, port, dialogs);
    } catch (const PlatformError& e) {
        output.Message(e.text());
        return ended(StationExit::Usage, e.text());
    }
    // A bad line option is reported by the session rather than thrown, and it ends the port as a
    // usage error before any scan.
    if (!session->OptionError().isEmpty()) {
        output.Message(session->OptionError());
        return ended(StationExit::Usage, session->OptionError());
    }
    const QString portName = session->Port();
    summary.insert("port", portName);
    Session& core = session->Core();
    BusScan scan(*core.Exchange);
    QEventLoop loop;
    bool finished = false;
    // EndProgress clears the progress line first, so the find's line is not written over it.
    scan.OnFound = [&](const ScanFind& find) {
        output.EndProgress();
        printFind(output, portName, find,
                  find.identified
                      ? modelOf(core.State.ProgramDir, core.State.DeviceTypeFileName, find.ident.typeCode)
                      : QString());
    };
    scan.OnProgress = [&] {
        output.Progress(QStringLiteral("%1: %2 из %3, осталось: %4 с")
                            .arg(portName)
                            .arg(scan.Done())
                            .arg(scan.Total())
                            .arg(scan.MsLeft() / 1000.0, 0, 'f', 1));
    };
    scan.OnFinished = [&] {
        finished = true;
        loop.quit();
    };
    scan.SetExtraWaitMs(range.extraWaitMs);
    // Without --all-speeds only the port's current baud is tried, which makes one pass over the
    // range.
    const QList<int> speeds = allSpeeds ? DeviceSpeeds() : QList<int>{core.Comm32->BaudRate()};
    try {
        scan.Start(range.first, range.last, speeds);
    } catch (const ECommsError& e) {
        output.Message(e.text());
        return ended(StationExit::Port, e.text());
    }
    // OnFinished may already have fired inside Start; entering the loop then would wait for a quit
    // that will not come again.
    if (!finished)
        loop.exec();
    output.EndProgress();
    // A line lost under the scan ends it early: what it found is printed, the port is to blame.
    if (!session->LineFailure().isEmpty())
        return ended(StationExit::Port,
                     dialogs.Messages().isEmpty() ? session->LineFailure() : dialogs.Messages().last());
    // Reached only when the line held. The count and the bad-checksum tally go into the summary,
    // and in text mode they are also shown as messages.
    const int found = scan.Finds().size();
    summary.insert("found", found);
    summary.insert("bad_checksums", scan.BadChecksums());
    if (!output.Json()) {
        output.Message(QStringLiteral("%1: найдено устройств: %2").arg(portName).arg(found));
        if (scan.BadChecksums() > 0)
            output.Message(
                QStringLiteral("Ответов с неверной контрольной суммой: %1").arg(scan.BadChecksums()));
    }
    return ended(StationExit::Ok, {});
}

} // namespace

void AddScanOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {"from", "Первый адрес (1-247), по умолчанию 1.", "ADDR"},
        {"to", "Последний адрес (1-247), по умолчанию 247.", "ADDR"},
        {"all-speeds", "На всех скоростях устройств (1200 - 230400), а не только на скорости порта."},
        {"extra-wait", "Дополнительное ожидание ответа на каждый адрес, мс (0-2000).", "MS"},
    });
}

StationExit RunScan(const QCommandLineParser& parser, const CommonOptions& options, CliOutput& output) {
    ScanRange range;
    // All three options are read before any error is checked, and the first failing one in this
    // order is reported.
    for (const QString& error : {readNumber(parser, "from", 1, MaxAddress, range.first),
                                 readNumber(parser, "to", 1, MaxAddress, range.last),
                                 readNumber(parser, "extra-wait", 0, MaxExtraWaitMs, range.extraWaitMs)}) {
        if (!error.isEmpty()) {
            output.Message(error);
            return StationExit::Usage;
        }
    }
    // Either order names the same range, as in the scan dialog.
    if (range.first > range.last)
        std::swap(range.first, range.last);
    // With no --port given, one scan runs with an empty port name, which is left to PortSession.
    const QStringList ports = options.ports.isEmpty() ? QStringList{QString()} : options.ports;
    StationExit worst = StationExit::Ok;
    for (const QString& port : ports) {
        const StationExit exit = scanPort(options, port, range, parser.isSet("all-speeds"), output);
        // Only the first port that did not end Ok sets the exit, yet every port is still scanned.
        if (worst == StationExit::Ok)
            worst = exit;
    }
    return worst;
}
