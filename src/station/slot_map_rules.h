#pragma once
// A slot map: which adapter serves which fixture slot, for `run JOB --slots FILE`. A UTF-8 text
// file, one slot a line as "name = port"; blank lines and "#" comments may stand anywhere:
//
//   # Стенд 2: четыре гнезда.
//   A = /dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0
//   B = /dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0
//   C = usb-FTDI_FT232R_USB_UART_A10KX3Q2-if00-port0
//   D = /dev/ttyUSB3
//
// The port is a path or a stable name as `ports` lists them; it is kept as written and found
// when the slot starts. A slot name is letters, digits, "-", "_" or "."; names and ports are each
// unique, since two slots on one adapter would talk over each other.
#include "station/station_file.h"

#include <QString>
#include <vector>

struct SlotPort {
    QString slot;
    QString port;
    int line = 0;
    bool operator==(const SlotPort&) const = default;
};

// In the file's order. The first error names its line; a map without a slot is an error of line 0.
StationParsed<std::vector<SlotPort>> ParseSlotMap(const QString& text);
// The same over a file; errors carry the file's name.
StationParsed<std::vector<SlotPort>> LoadSlotMap(const QString& path);
