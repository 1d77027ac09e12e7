/*
 * Gathers bytes from the line and releases them as request frames. This happens when the buffer
 * checks as one frame, when it cuts wholly into frames, or when the idle gap runs out.
 */
#include "sim/sim_frame_splitter.h"

#include "link/frame.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr qsizetype ShortestFrame = 4; // address, function, checksum

// The ends of the frames that the bytes from `from` on are made of, shortest first; false when
// they are not wholly frames.
bool cutIntoFrames(const QByteArray& bytes, qsizetype from, QList<qsizetype>* ends) {
    // Searches with backtracking. At each point where the running checksum since `from` returns to
    // zero with at least four bytes gathered, the rest must also cut into frames; if it does not,
    // the search goes on past that point.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    uint16_t crc = 0xFFFF;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        crc = CalcCRC16(data + i, 1, crc);
        const qsizetype end = i + 1;
        if (crc != 0 || end - from < ShortestFrame)
            continue;
        if (end == bytes.size() || cutIntoFrames(bytes, end, ends)) {
            ends->prepend(end);
            return true;
        }
    }
    return false;
}

} // namespace

SimLineClock::duration SimFrameSplitter::idleGap(double charMs) {
    // A character time of 1 ms gives 3.5 ms; for 0.2 ms, the result of 0.7 ms rises to 2 ms.
    return simMs(std::max(3.5 * charMs, 2.0));
}

QList<QByteArray> SimFrameSplitter::feed(const QByteArray& bytes, SimLineClock::time_point now) {
    if (bytes.isEmpty())
        return {};
    buffer_.append(bytes);
    lastByte_ = now;
    if (AnswerChecksumOk(buffer_))
        return {std::exchange(buffer_, {})};
    QList<qsizetype> ends;
    // Bytes that are not yet wholly frames stay gathered until more arrive or the gap expires.
    if (!cutIntoFrames(buffer_, 0, &ends))
        return {};
    QList<QByteArray> frames;
    qsizetype from = 0;
    for (const qsizetype end : ends) {
        frames.append(buffer_.mid(from, end - from));
        from = end;
    }
    buffer_.clear();
    return frames;
}

std::optional<QByteArray> SimFrameSplitter::expire(SimLineClock::time_point now) {
    if (buffer_.isEmpty() || now < lastByte_ + gap_)
        return std::nullopt;
    return std::exchange(buffer_, {});
}

std::optional<SimLineClock::time_point> SimFrameSplitter::deadline() const {
    if (buffer_.isEmpty())
        return std::nullopt;
    return lastByte_ + gap_;
}
