#include "link/port_speed_store.h"

#include "link/port_settings.h"
#include "platform/ini_profile.h"

bool StoreBaudRate(const QString& programDir, int baud) {
    const PortListInfo& list = PortListOf(PortList::BoudRate);
    const int position = static_cast<int>(list.entries.indexOf(QString::number(baud)));
    if (position < 0)
        return false;
    IniProfile(SettingsFilePath(programDir)).WriteInteger(PortSettings::Section, list.key, position);
    return true;
}
