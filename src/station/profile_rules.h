#pragma once
// A device's settings kept as a profile: saved from one device's poll and applied to others on a
// line. A small UTF-8 text file of key=value lines under a comment header:
//
//   # Профиль устройства Konfigurator: настройки без адреса и серийного номера.
//   # speed: скорость линии, бит/с; status, control: биты регистров D7..D0;
//   # clock: station (часы ставятся по станции) или keep (часы не трогаются).
//   speed=9600
//   status=00000101
//   control=10000000
//   clock=station
//
// Identity (bus address, serial number) is never part of a profile: a profile copied to a hundred
// boards must not give them one address or one number. Each key comes exactly once; blank lines
// and "#" comments may stand anywhere.
#include "station/station_file.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

struct DecodedAnswer;

// How the device's clock is set when the profile is applied.
enum class ProfileClock { Station, Keep };

struct DeviceProfile {
    int speedItem = 3; // item of the device's speed list (0 is 1200 bit/s .. 7 is 230400 bit/s)
    uint8_t status = 0;
    uint8_t control = 0;
    ProfileClock clock = ProfileClock::Station;
    bool operator==(const DeviceProfile&) const = default;
};

// The device's line speeds in bit/s, in the order of its speed codes 1..8.
const QStringList& ProfileSpeeds();

// The settings a poll's register read shows; an error (line 0) when the answer is not a register
// read or does not show the speed and both registers.
StationParsed<DeviceProfile> ProfileFromAnswer(const DecodedAnswer& answer);

// The file's text: the header, then speed, status, control, clock, each on its line.
QString ProfileText(const DeviceProfile& profile);
// The text back into settings; the first error names its line.
StationParsed<DeviceProfile> ParseProfile(const QString& text);

// A register byte as eight binary digits, D7 first ("00000101"), and back; any other text than
// exactly eight 0s and 1s reads as nothing.
QString RegisterBitsText(uint8_t value);
std::optional<uint8_t> RegisterBitsValue(const QString& text);
// A register byte as the eight bits the register write takes, D7 first.
std::array<bool, 8> RegisterBitsD7First(uint8_t value);

// The same over a file; errors carry the file's name (StationFileErrorText).
StationParsed<DeviceProfile> LoadProfile(const QString& path);
// Empty on success, otherwise the Russian message.
QString SaveProfile(const QString& path, const DeviceProfile& profile);
