// The device type table as the identification answer looks a code up in it.
#include "platform/cp1251_text.h"
#include "protocol/device_types.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = SplitCp1251Lines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const char* code : {"6101", "6102", "6110", "9999"}) {
        const DeviceTypeInfo info = LookupDeviceTypeInLines(lines, code);
        (void)TypeDeviceText(info.modelName, 3);
    }
    if (!lines.isEmpty()) {
        (void)IsDeviceTypeTableHeader(lines.first());
        (void)ParseModelEntry(lines.last());
    }
    return 0;
}
