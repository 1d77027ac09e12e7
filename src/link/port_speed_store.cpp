/*
 * Turns a line speed into its position in the speed list and writes only that one key of the
 * settings file.
 */
#include "link/port_speed_store.h"

#include "link/port_settings.h"
#include "link/settings_file.h"

bool StoreBaudRate(const QString& programDir, int baud) {
    const std::optional<int> position = BaudRatePosition(baud);
    if (!position)
        return false;
    SettingsFile(programDir).WritePosition(PortList::BoudRate, *position);
    return true;
}
