/*
 * Derives the scan's waits from a ScanLine, built on one character time of charBits*1000/baud ms.
 * A baud of zero or below gives a character time of zero.
 */
#include "protocol/bus_scan_timing.h"

#include <algorithm>
#include <cmath>

namespace {

double charMs(const ScanLine& line) {
    return line.baud > 0 ? line.charBits * 1000.0 / line.baud : 0;
}

double reactionMs(const ScanLine& line, bool patient) {
    return ScanFrameGapMs(line) + (patient ? ScanTiming::PatientReactionMs : ScanTiming::QuickReactionMs) +
           line.extraMs;
}

} // namespace

double ScanFrameGapMs(const ScanLine& line) {
    return line.baud > ScanTiming::FixedGapAboveBaud ? ScanTiming::FixedGapMs : 3.5 * charMs(line);
}

double ScanIdleGapMs(const ScanLine& line) {
    return ScanFrameGapMs(line) + std::max(line.latencyMs, 0);
}

int ScanFirstByteMs(const ScanLine& line, int requestBytes, bool patient) {
    // At 9600 baud, with 10 bits, an 8-byte request, a quick device, 16 ms latency and no extra
    // wait: 8.33 + (3.65+3) + 1.04 + 16 = 32.02, which rounds up to 33.
    return static_cast<int>(std::ceil(requestBytes * charMs(line) + reactionMs(line, patient) + charMs(line) +
                                      std::max(line.latencyMs, 0)));
}

int ScanFirstByteAfterQuietMs(const ScanLine& line, bool patient) {
    return ScanFirstByteMs(line, 0, patient);
}
