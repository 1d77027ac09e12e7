#pragma once
// The verify stage of a job: what the job wrote against what the device shows when polled.
#include "protocol/answer_layouts.h"
#include "protocol/identification.h"
#include "station/profile_rules.h"

#include <QStringList>
#include <optional>

// What the stages before the verify wrote to the device.
struct JobWritten {
    std::optional<DeviceProfile> profile;
    std::optional<int> serialNumber;
};

// The names of the values that differ, in the order of the window's fields; empty when the device
// shows what was written. A value the device did not show at all differs too.
QStringList VerifyMismatches(const JobWritten& written, const RegisterDisplay& shown,
                             const std::optional<Identification>& identification);
