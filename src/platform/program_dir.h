#pragma once
// Where the program keeps "settings.ini", the device type table and the serial-number lists.
#include <QString>

// The folder beside the executable when the program runs from a folder of its own (a portable
// copy, the demo, the build tree). An installed program (its data under ../share/konfigurator, or
// a folder it may not write to) keeps them in dataDir, the per-user data folder, instead.
// Both folders are given and returned with a trailing separator.
QString ResolveProgramDir(const QString& executableDir, const QString& dataDir);

// The folder of the data that comes with an installed program, or empty for a portable copy.
QString InstalledDataDir(const QString& executableDir);

// Creates the per-user folder when missing and puts a copy of each file shipped in sharedDir into
// it that is not there yet (the device type table), so a first start finds what it needs.
// Returns false when the folder cannot be made.
bool PrepareProgramDir(const QString& programDir, const QString& sharedDir);
