#pragma once
// Storing a line speed found elsewhere (the bus scan) as the port's speed in the settings file.
#include <QString>

// Writes the position of baud in the dialog's speed list; false, with nothing written, when the
// list does not hold that speed. Raises EInOutError when the file cannot be written.
bool StoreBaudRate(const QString& programDir, int baud);
