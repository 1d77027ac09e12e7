#pragma once
// Intel HEX images for firmware tests and benchmarks: data records of counting bytes at rising
// addresses, each with its right checksum.
#include <QByteArray>
#include <QList>

// One data record of `size` bytes at `address`, the bytes counting up from `first`.
QByteArray IntelHexDataRecord(int address, int size, int first = 0);
inline const QByteArray IntelHexEndRecord(":00000001FF");

// `records` data records of `size` bytes, then the end-of-file record when `withEnd`.
QList<QByteArray> IntelHexImage(int records, int size = 16, bool withEnd = true);
// The lines joined, each followed by lineEnd.
QByteArray JoinLines(const QList<QByteArray>& lines, const QByteArray& lineEnd = "\r\n");
