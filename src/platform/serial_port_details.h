#pragma once
// What the system knows of each serial port, one record per device: the names that survive
// plugging an adapter in again (udev's links by maker and serial number, and by the USB socket),
// and the maker, product and serial number the adapter reports. For people and scripts that must
// tell a station's adapters apart.
#include <QString>
#include <QStringList>

struct SerialPortDetails {
    QString device; // the device the names lead to (/dev/ttyUSB0, /dev/pts/3)
    QStringList stableNames;
    QString maker;
    QString product;
    QString serialNumber;
    QString usbId; // "0403:6001"; empty for a port that is no USB adapter
};

// The folders of udev's stable names: by maker and serial number, and by the USB socket.
const QStringList& StableNameDirs();

// One record for each device that names lead to, in the order they first appear; a name that is a
// link (a stable name, a simulator's link) counts as the device it points at. linkDirs: the
// folders whose links are collected as stable names.
QList<SerialPortDetails> DescribeSerialPorts(const QStringList& names,
                                             const QStringList& linkDirs = StableNameDirs());
