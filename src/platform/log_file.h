#pragma once
// The exchange log saved as a text file.
#include <QString>
#include <QStringList>

// One line each, UTF-8, the system's line ends. Raises EInOutError when the file cannot be written.
void SaveLogLines(const QString& path, const QStringList& lines);
