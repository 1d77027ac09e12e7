/*
 * Checks VerifyMismatches against a table of cases. Each case gives what was written to a device,
 * what its registers show and the identification read back, and expects the names of the values
 * that disagree in a fixed order: speed, status register, control register, serial number. The
 * helpers below build the profile, the shown registers and the identification in one line each.
 */
#include "station/verify_rules.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. identification is nullopt when nothing was read, and name is printed
// beside a failing row.
struct VerifyCase {
    const char* name;
    JobWritten written;
    RegisterDisplay shown;
    std::optional<Identification> identification;
    QStringList expected;
};

DeviceProfile profile(int speedItem, uint8_t status, uint8_t control) {
    DeviceProfile p;
    p.speedItem = speedItem;
    p.status = status;
    p.control = control;
    return p;
}

RegisterDisplay registers(std::optional<int> speedIndex, std::optional<uint8_t> status,
                          std::optional<uint8_t> control) {
    RegisterDisplay shown;
    shown.speedIndex = speedIndex;
    shown.status = status;
    shown.control = control;
    return shown;
}

Identification serial(int number, bool tooShort = false) {
    Identification id;
    id.serialNumber = number;
    id.tooShort = tooShort;
    return id;
}

TEST(VerifyMismatches, NamesEachValueTheDeviceDoesNotShowAsWritten) {
    // A value the device does not show counts as a mismatch: registers not shown name all three,
    // and an unread serial names the serial. tooShort fails the serial even when the number read
    // equals the one written (0 here), while serial(0) read whole passes.
    const std::vector<VerifyCase> cases{
        {"all as written", {profile(6, 0x05, 0x80), 1234568}, registers(6, 0x05, 0x80), serial(1234568), {}},
        {"nothing written, nothing checked", {}, registers(std::nullopt, std::nullopt, std::nullopt), std::nullopt, {}},
        {"speed left at its old value", {profile(6, 0x05, 0x80), {}}, registers(3, 0x05, 0x80), {}, {"скорость"}},
        {"both registers differ",
         {profile(6, 0x05, 0x80), {}},
         registers(6, 0x04, 0x00),
         {},
         {"регистр состояния", "регистр управления"}},
        {"registers not shown at all",
         {profile(6, 0x05, 0x80), {}},
         registers(std::nullopt, std::nullopt, std::nullopt),
         {},
         {"скорость", "регистр состояния", "регистр управления"}},
        {"another serial number", {{}, 1234568}, {}, serial(1234567), {"серийный номер"}},
        {"serial number not read", {{}, 1234568}, {}, std::nullopt, {"серийный номер"}},
        {"identification cut short", {{}, 0}, {}, serial(0, true), {"серийный номер"}},
        {"serial 0 written and read", {{}, 0}, {}, serial(0), {}},
    };
    // Streaming c.name tags each failure with the row it came from.
    for (const VerifyCase& c : cases)
        EXPECT_EQ(VerifyMismatches(c.written, c.shown, c.identification), c.expected) << c.name;
}

} // namespace
