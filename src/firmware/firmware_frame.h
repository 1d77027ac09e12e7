#pragma once
// The loader's frames: the bus address and the function as bytes, then the characters of the
// text themselves (a record line gets CR LF after it), then the CRC low byte first.
#include "link/function_codes.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The frame before its CRC is built in a buffer of this size.
constexpr int FirmwareFrameBufferBytes = 100;
constexpr int LoaderFunctionByte = Fn::Loader;
inline const QString LoaderFunction = Fn::Text(Fn::Loader);
inline const QByteArray StartRequestText = QByteArrayLiteral("H");

// The bus address as the loader's frames and answers carry it: two upper-case hex digits, a
// single digit taken as the byte's low digit. Nothing for an empty text or one of more than a byte.
std::optional<QString> LoaderAddress(const QString& hex);

// Longest line that fits one frame: 96 characters for a record (it takes CR LF), 98 otherwise.
int MaxFirmwareLineChars(const QByteArray& line);

struct FirmwareFrame {
    QByteArray bytes;
    // Address, function and text joined, then the CRC digits low byte first; without the CR LF.
    QString logText;
};

// address and function: texts whose first two characters are hex digits. Nothing when the line
// does not fit the frame.
std::optional<FirmwareFrame> BuildFirmwareFrame(const QString& address, const QString& function,
                                                const QByteArray& text);
