#pragma once
// The command line of korvanta-sim.
#include "sim/sim_loader.h"
#include "sim/sim_model.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct SimDeviceSpec {
    uint8_t address;
    SimModel model;
    uint32_t serial;
    // Time from the end of a request to its answer; nullopt takes the one for all devices.
    std::optional<int> reactionMs;
};

struct SimOptions {
    QString linkPath;
    int baud = 9600;
    bool pace = true;
    // A half-duplex adapter: every request comes back ahead of its answers.
    bool echo = false;
    QString logPath;
    std::vector<SimDeviceSpec> devices; // one Korvanta10C at 17, serial 1234567, when none is given
    // Time each device takes from the end of a request to its answer; nullopt keeps its own.
    // A device's own (--reaction ADDR:MS) goes before it.
    std::optional<int> reactionMs;
    // For the firmware loader of every device.
    SimLoaderFault loaderFault;
    std::optional<uint8_t> loaderAnswerAddress;
    // The device whose answers the line spoils in turn (fault campaign).
    std::optional<uint8_t> lineFaultsAddress;
    // The device that, after its answer to the first request it hears, goes on sending for that
    // many seconds without a pause.
    struct Stream {
        uint8_t address;
        int seconds;
    };
    std::optional<Stream> stream;
};

extern const char* const SimUsage;

// The arguments after the program name; nullopt with the reason in *error when they are wrong.
std::optional<SimOptions> parseSimOptions(const QStringList& arguments, QString* error);
