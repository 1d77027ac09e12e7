#pragma once
// How long the bus scan waits, from the line speed, the frame lengths and how long the port may
// hold received bytes. A silent address costs only the time by which a quick device's first
// answer byte would have arrived: the request on the wire, the device's frame-end silence and
// reaction, one character and the port's latency. A device slower than that is not lost: its
// late answer names it, and it is asked again with the patient wait.
#include "link/line_timing.h"

namespace ScanTiming {
// What a device takes beyond the silence that ends the request before it starts its answer.
inline constexpr double QuickReactionMs = 3;
inline constexpr double PatientReactionMs = 500;
// Above 19200 bit/s the frame-end silence is fixed rather than 3.5 characters.
inline constexpr int FixedGapAboveBaud = 19200;
inline constexpr double FixedGapMs = 1.75;
} // namespace ScanTiming

struct ScanLine {
    double charBits = 10;
    int baud = 9600;
    // How long the port may hold received bytes before passing them on.
    int latencyMs = 16;
    // What the user added to every wait.
    int extraMs = 0;
};

// The silence that ends a frame on the line, before the port's latency.
double ScanFrameGapMs(const ScanLine& line);
// How long the line must have been quiet before a request goes out, and how long a piece of an
// answer may stand before the bytes gathered are taken as ended.
double ScanIdleGapMs(const ScanLine& line);
// From handing a request of requestBytes to the port until the first byte of an answer must
// have arrived; patient for a device asked again because it answered late.
int ScanFirstByteMs(const ScanLine& line, int requestBytes, bool patient);
// The same, counted from the moment the line fell quiet after someone else's answer.
int ScanFirstByteAfterQuietMs(const ScanLine& line, bool patient);
