// A serial-number list as the identification answer checks a number against it.
#include "platform/cp1251_text.h"
#include "protocol/identification.h"
#include "protocol/serial_list.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = SplitCp1251Lines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int serial : {0, 5, 1234567, 16777215})
        (void)SerialListPermitsWrite(lines, SerialKey(serial));
    if (!lines.isEmpty())
        (void)IsSerialListHeader(lines.first());
    return 0;
}
