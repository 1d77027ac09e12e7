/*
 * Lists serial ports for the ports command. The names enumerated for each port asked for (given
 * with --port, or else the one settings.ini names) are gathered without repeats and described.
 * Each port is printed as a JSON record or a text line. The command returns Ok even when no port
 * is found, after printing the no-port message.
 */
#include "cli/ports_command.h"

#include "cli/cli_output.h"
#include "cli/common_options.h"
#include "link/com_ports.h"
#include "link/port_settings.h"
#include "link/settings_file.h"
#include "platform/comm32.h"
#include "platform/qt_serial_transport.h"
#include "platform/serial_port_details.h"

#include <QJsonArray>

namespace {

QString textLine(const SerialPortDetails& port, const QString& description) {
    QStringList parts{port.device};
    if (!description.isEmpty())
        parts.append(description);
    if (!port.usbId.isEmpty())
        parts.append(port.usbId);
    if (!port.stableNames.isEmpty())
        parts.append(port.stableNames.join(QStringLiteral("  ")));
    // Empty parts are dropped, so a port with no details shows as just its device path. The stable
    // names share one part, separated by two spaces.
    return parts.join(QStringLiteral("  —  "));
}

QJsonObject jsonRecord(const SerialPortDetails& port, const QString& description) {
    return {{"port", port.device},
            {"stable_names", QJsonArray::fromStringList(port.stableNames)},
            {"maker", port.maker},
            {"product", port.product},
            {"serial_number", port.serialNumber},
            {"usb_id", port.usbId},
            {"description", description}};
}

} // namespace

StationExit RunPorts(const QCommandLineParser&, const CommonOptions& options, CliOutput& output) {
    TComm32 comm(std::make_unique<QtSerialTransport>());
    // The system's list leaves pseudo-terminals out; a port named on the command line or in
    // settings.ini is listed when it is a terminal device, as the window lists it.
    const QStringList asked = options.ports.isEmpty()
                                  ? QStringList{SettingsFile(options.programDir).ReadPortChoice().port}
                                  : options.ports;
    QStringList names;
    for (const QString& stored : asked) {
        QStringList listed;
        EnumComPorts(listed, PortSettings::PortPrefix, comm, stored);
        // A name listed for several asked ports is kept once, in the order first seen.
        for (const QString& name : listed)
            if (!names.contains(name))
                names.append(name);
    }
    const QList<SerialPortDetails> ports = DescribeSerialPorts(names);
    if (ports.isEmpty())
        output.Message(NoComPortMessage);
    for (const SerialPortDetails& port : ports) {
        // The description comes from the TComm32 made here, not from the system's port details.
        const QString description = comm.PortDescription(port.device);
        output.Result(jsonRecord(port, description), textLine(port, description));
    }
    return StationExit::Ok;
}
