/*
 * Reads a simulator's request log back into the serial numbers it was asked to store. Each logged
 * line is stripped of spaces and parsed to bytes. Only serial-number writes that are eleven bytes
 * long, carry a correct checksum and hold the simulator's key are kept, grouped by bus address in
 * log order.
 */
#include "sim_serial_writes.h"

#include "link/frame.h"
#include "link/function_codes.h"
#include "sim/sim_device.h"

#include <algorithm>
#include <iterator>

std::map<int, std::vector<int>> SerialWritesByAddress(const QStringList& loggedRequests) {
    // Address, function, key, three bytes of the number, checksum.
    constexpr int FrameSize = 2 + 4 + 3 + 2;
    std::map<int, std::vector<int>> writes;
    for (const QString& line : loggedRequests) {
        const QByteArray frame = RequestTextToBuffer(QString(line).remove(u' '));
        // The frame must equal its first nine bytes with the checksum appended, so a damaged or
        // misread line is skipped, not counted.
        if (frame.size() != FrameSize || uint8_t(frame[1]) != Fn::WriteSerial ||
            WithChecksum(frame.left(FrameSize - 2)) != frame ||
            !std::equal(std::begin(SimSerialKey), std::end(SimSerialKey),
                        reinterpret_cast<const uint8_t*>(frame.constData()) + 2))
            continue;
        const auto byte = [&](int at) { return int(uint8_t(frame[at])); };
        // Bytes 6 to 8 form the number high byte first: 01 02 03 gives 65536 + 512 + 3 = 66051.
        writes[byte(0)].push_back(byte(6) << 16 | byte(7) << 8 | byte(8));
    }
    return writes;
}
