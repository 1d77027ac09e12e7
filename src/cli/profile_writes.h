#pragma once
// A profile's writes on one device, shared by `profile apply` and a job's apply-profile stage:
// the registers, the clock from the station's when the profile says so, and the speed last, since
// the station's port stays at the line's speed and would no longer reach a device moved off it.
#include "station/station.h"

#include <QString>
#include <functional>

struct DeviceProfile;

// Called after each write with its name ("registers", "clock", "speed") and how it ended.
using ProfileWriteDone = std::function<void(const QString& what, const StationOutcome& outcome)>;

// Stops at the first write that fails and returns its outcome; otherwise the last write's, with
// the durations of all the writes added up.
StationOutcome ApplyProfileWrites(Station& station, int address, const DeviceProfile& profile,
                                  const ProfileWriteDone& done = {});
