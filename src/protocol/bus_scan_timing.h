#pragma once
// How long the bus scan waits at one address: the request and the answer on the wire, a few
// character times for the device to react, and the time a USB adapter holds received bytes
// before passing them on. Far shorter than the exchange window, so that a silent address costs
// tens of milliseconds instead of two seconds.
#include "link/line_timing.h"

namespace ScanTiming {
inline constexpr int MarginChars = 4;
// FTDI adapters hold bytes for 16 ms by default; others hold them less.
inline constexpr int AdapterLatencyMs = 16;
} // namespace ScanTiming

// Milliseconds from handing the request to the port until its answer must be complete.
int ScanWaitMs(double charBits, int baud, int requestBytes, int answerBytes);
