#pragma once
// The function codes of the device family, named once: requests are built and answers judged
// with these names, as bytes or as the two upper-case hex digits of a frame's text.
#include <QString>
#include <cstdint>

namespace Fn {

constexpr uint8_t ReadInput = 0x04;      // address, speed, status and control registers
constexpr uint8_t WriteRegister = 0x06;  // one register: address and speed, or status and control
constexpr uint8_t Identify = 0x2B;       // type, version and serial number
constexpr uint8_t WriteSerial = 0x30;    // the serial number
constexpr uint8_t ReadClock = 0x60;
constexpr uint8_t ReadDate = 0x61;
constexpr uint8_t WriteClock = 0x70;
constexpr uint8_t WriteDate = 0x71;
constexpr uint8_t Loader = 0xEA;         // the firmware loader: start request and Intel HEX records

// Stands for the function of an identification answer that is split without one (firmware that
// leaves the function code out of it).
inline const QString IdentifyWithoutFunction = QStringLiteral("BadVersion2B");

// The code as a frame's text writes it ("04", "2B", "EA").
inline QString Text(uint8_t code) {
    return QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace Fn
