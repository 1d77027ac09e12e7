/*
 * Builds one SerialPortDetails per distinct device in three passes. The names are resolved through
 * links and deduplicated, byDevice keeping each device's index in the list. Each link in the link
 * folders is then attached to the record of the device it resolves to. Last, Qt's port list fills
 * maker, product, serial number and USB id for records whose device matches a system location.
 */
#include "platform/serial_port_details.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

namespace {

QString deviceOf(const QString& name) {
    const QFileInfo file(name);
    // A dangling link, whose canonical path is empty, stays as its own name.
    return file.isSymLink() && !file.canonicalFilePath().isEmpty() ? file.canonicalFilePath() : name;
}

QString hex4(quint16 value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

const QStringList& StableNameDirs() {
    static const QStringList dirs{QStringLiteral("/dev/serial/by-id"), QStringLiteral("/dev/serial/by-path")};
    return dirs;
}

QList<SerialPortDetails> DescribeSerialPorts(const QStringList& names, const QStringList& linkDirs) {
    QList<SerialPortDetails> ports;
    QHash<QString, qsizetype> byDevice;
    for (const QString& name : names) {
        const QString device = deviceOf(name);
        // /dev/ttyUSB0 and a by-id link to it give one record, placed where the first of them
        // appears.
        if (byDevice.contains(device))
            continue;
        byDevice.insert(device, ports.size());
        ports.append(SerialPortDetails{device, {}, {}, {}, {}, {}});
    }
    for (const QString& dirPath : linkDirs) {
        const QDir dir(dirPath);
        for (const QString& entry :
             dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString link = dir.filePath(entry);
            const auto found = byDevice.constFind(deviceOf(link));
            if (found != byDevice.constEnd())
                ports[*found].stableNames.append(link);
        }
    }
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const auto found = byDevice.constFind(info.systemLocation());
        // A device Qt does not list keeps empty maker, product, serial number and USB id.
        if (found == byDevice.constEnd())
            continue;
        SerialPortDetails& port = ports[*found];
        port.maker = info.manufacturer();
        port.product = info.description();
        port.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            port.usbId = hex4(info.vendorIdentifier()) + u':' + hex4(info.productIdentifier());
    }
    return ports;
}
