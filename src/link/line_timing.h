#pragma once
// How long characters take on the line.
#include "platform/serial_transport.h"

// Start bit, data bits, parity bit and stop bits of one character.
double CharBits(const LineSettings& settings);
// Milliseconds that count characters take at the line speed of settings.
double WireMs(const LineSettings& settings, int count);
