/*
 * Maps each exit code to the lowercase, hyphenated name that JSON records and plain lines carry.
 */
#include "station/station_exit.h"

QString StationExitName(StationExit exit) {
    switch (exit) {
    case StationExit::Ok:
        return QStringLiteral("ok");
    case StationExit::Internal:
        return QStringLiteral("internal");
    case StationExit::Usage:
        return QStringLiteral("usage");
    case StationExit::Port:
        return QStringLiteral("port");
    case StationExit::NoAnswer:
        return QStringLiteral("no-answer");
    case StationExit::Refused:
        return QStringLiteral("refused");
    case StationExit::DeviceError:
        return QStringLiteral("device-error");
    case StationExit::FirmwareFile:
        return QStringLiteral("firmware-file");
    case StationExit::LoaderEnding:
        return QStringLiteral("loader-ending");
    case StationExit::SerialList:
        return QStringLiteral("serial-list");
    case StationExit::VerifyMismatch:
        return QStringLiteral("verify-mismatch");
    case StationExit::StationFile:
        return QStringLiteral("station-file");
    case StationExit::ResultsFile:
        return QStringLiteral("results-file");
    }
    // Reached only by a value outside the listed codes, such as 13 cast from an integer; it is
    // then named as internal.
    return QStringLiteral("internal");
}
