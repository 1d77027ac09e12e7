#include "protocol/bus_scan_timing.h"

#include <cmath>

double CharBits(const LineSettings& settings) {
    const double data = settings.byteSize == ByteSizeSetting::sz_7 ? 7 : 8;
    const double parity = settings.parity == ParitySetting::pNone ? 0 : 1;
    double stop = 1;
    if (settings.stopBits == StopBitsSetting::sb1_5)
        stop = 1.5;
    else if (settings.stopBits == StopBitsSetting::sb2_0)
        stop = 2;
    return 1 + data + parity + stop;
}

int ScanWaitMs(double charBits, int baud, int requestBytes, int answerBytes) {
    const double charMs = baud > 0 ? charBits * 1000.0 / baud : 0;
    const double wire = (requestBytes + answerBytes + ScanTiming::MarginChars) * charMs;
    return static_cast<int>(std::ceil(wire)) + ScanTiming::AdapterLatencyMs;
}
