/*
 * Turns character counts into milliseconds on the wire.
 */
#include "link/line_timing.h"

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

double WireMs(const LineSettings& settings, int count) {
    // With 8N1 a character is 10 bits, so 8 characters at 9600 bit/s take 8.33 ms; a speed of zero
    // gives 0 instead of dividing by it.
    return settings.baudRate > 0 ? count * CharBits(settings) * 1000.0 / settings.baudRate : 0;
}
