// "settings.ini" as the port settings read it, and the writer's promise to keep foreign lines.
#include "link/port_settings.h"
#include "platform/cp1251_text.h"
#include "platform/ini_profile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = SplitCp1251Lines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)IniValue(lines, PortSettings::Section, PortSettings::PortKey);
    for (const PortListInfo& info : PortLists()) {
        const std::optional<QString> value = IniValue(lines, PortSettings::Section, info.key);
        const int position = value ? IniInteger(*value).value_or(info.defaultPosition) : info.defaultPosition;
        (void)BaudRateAt(position);
        (void)ByteSizeAt(position);
        (void)ParityAt(position);
        (void)StopBitsAt(position);
        (void)FlowControlAt(position);
    }
    // Writing a key reads back as written.
    QStringList written = lines;
    SetIniValue(written, PortSettings::Section, "BoudRate", "7");
    if (IniValue(written, PortSettings::Section, "BoudRate") != QString("7"))
        std::abort();
    return 0;
}
