/*
 * Compares what a job wrote with what a poll shows and names each value that differs, in the order
 * of the window's fields.
 */
#include "station/verify_rules.h"

QStringList VerifyMismatches(const JobWritten& written, const RegisterDisplay& shown,
                             const std::optional<Identification>& identification) {
    QStringList found;
    if (written.profile) {
        if (shown.speedIndex != written.profile->speedItem)
            found << QStringLiteral("скорость");
        if (shown.status != written.profile->status)
            found << QStringLiteral("регистр состояния");
        if (shown.control != written.profile->control)
            found << QStringLiteral("регистр управления");
    }
    // A written serial number also counts as differing when no identification came or it was too
    // short to read.
    if (written.serialNumber && (!identification || identification->tooShort ||
                                 identification->serialNumber != *written.serialNumber))
        found << QStringLiteral("серийный номер");
    return found;
}
