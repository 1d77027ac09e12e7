#include "protocol/bus_scan_timing.h"

#include <cmath>

int ScanWaitMs(double charBits, int baud, int requestBytes, int answerBytes) {
    const double charMs = baud > 0 ? charBits * 1000.0 / baud : 0;
    const double wire = (requestBytes + answerBytes + ScanTiming::MarginChars) * charMs;
    return static_cast<int>(std::ceil(wire)) + ScanTiming::AdapterLatencyMs;
}
