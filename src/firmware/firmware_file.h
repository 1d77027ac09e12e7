#pragma once
// Opening and reading the firmware file, with the system's words when it cannot be done.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// The whole file. Raises EInOutError.
QByteArray ReadFirmwareFile(const QString& path);
// Opens file for reading line by line. Raises EInOutError.
void OpenFirmwareFile(QFile& file, const QString& path);
// The next line without its line end; nothing at the end of the file. Raises EInOutError.
std::optional<QByteArray> ReadFirmwareLine(QFile& file);
