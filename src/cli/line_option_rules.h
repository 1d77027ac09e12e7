#pragma once
// The line settings given on the command line, put over those of settings.ini: each value is the
// entry of the port dialog's list that it names, so the port is set exactly as the window sets it.
#include "link/port_settings.h"

#include <QString>
#include <optional>

struct LineOptions {
    std::optional<QString> baud;     // bit/s: "9600"
    std::optional<QString> dataBits; // "7", "8"
    std::optional<QString> parity;   // "none", "even", "odd", "mark", "space"
    std::optional<QString> stopBits; // "1", "1.5", "2"
    std::optional<QString> flow;     // "none", "hardware", "software"
};

// Puts the values given into choice's positions. A speed the dialog's list does not hold is
// given back in baudOutsideList, for the port to be set to after the list's settings (as the
// window does with a speed taken from a scan). Returns the message for a value of wrong form,
// empty when every value was taken.
QString ApplyLineOptions(const LineOptions& options, PortChoice& choice, std::optional<int>& baudOutsideList);
