#pragma once
// USB serial adapters hold received bytes for a latency timer (FTDI: 16 ms by default on Linux)
// before passing them on, long enough to split an answer across the idle gap that ends it.
// Asking the driver for low latency makes it pass bytes on at once.

// Asks the driver of the open terminal behind the descriptor for low latency. Returns whether the
// mode is on afterwards; a device without the setting (a pseudo-terminal) is left as it is.
bool RequestLowLatency(int fd);
