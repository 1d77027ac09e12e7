// Hex data files as the data field loads them.
#include "commands/hex_data_file.h"
#include "platform/cp1251_text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = SplitCp1251Lines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)HexDataFromLines(lines);
    return 0;
}
