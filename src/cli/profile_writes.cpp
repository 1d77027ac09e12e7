/*
 * Writes a profile to one device in a set order: registers, then the clock unless the profile
 * keeps it, then address and speed. The && chain stops at the first write that is not ok, so later
 * writes never run. Each write's outcome goes to done. The returned outcome is the last write run,
 * with durations summed only when all writes succeeded.
 */
#include "cli/profile_writes.h"

#include "station/profile_rules.h"

#include <QDateTime>

StationOutcome ApplyProfileWrites(Station& station, int address, const DeviceProfile& profile,
                                  const ProfileWriteDone& done) {
    qint64 durationMs = 0;
    StationOutcome outcome;
    const auto write = [&](const QString& what, StationOutcome written) {
        durationMs += written.durationMs;
        if (done)
            done(what, written);
        outcome = std::move(written);
        return outcome.ok();
    };
    const bool written =
        write("registers", station.WriteRegisters(address, RegisterBitsD7First(profile.status),
                                                  RegisterBitsD7First(profile.control))) &&
        (profile.clock == ProfileClock::Keep ||
         write("clock",
               [&] {
                   const QDateTime now = QDateTime::currentDateTime();
                   return station.WriteClockAndDate(address, now.time(), now.date());
               }())) &&
        write("speed", station.WriteAddressAndSpeed(address, address, profile.speedItem));
    if (written)
        outcome.durationMs = durationMs;
    return outcome;
}
