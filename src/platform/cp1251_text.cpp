#include "platform/cp1251_text.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Bytes 0x80..0xBF of the code page; 0xC0..0xFF are А..я in order and 0x00..0x7F are ASCII.
// 0x98 is unassigned and stands for U+0098, as Windows reads it, so every byte survives a read
// and a write.
constexpr char16_t Upper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457};

// The byte for a character, or '?' for one the code page cannot hold.
char encodeChar(char16_t c) {
    if (c < 0x80)
        return char(c);
    if (c >= 0x0410 && c <= 0x044F)
        return char(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (Upper[i] == c)
            return char(0x80 + i);
    return '?';
}
const QByteArray LineEnd("\r\n");

[[noreturn]] void fail(const QString& reason, const QString& path) {
    throw EInOutError(QStringLiteral("%1: %2").arg(reason, QDir::toNativeSeparators(path)));
}

// The system's own words for the usual causes, so the error box reads like the platform's.
QString openReadReason(const QString& path, const QFile& file) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("File not found");
    if (info.isDir() || !info.isReadable())
        return QStringLiteral("Access denied");
    return file.errorString();
}

QString openWriteReason(const QString& path, const QFileDevice& file) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return QStringLiteral("Path not found");
    if (info.isDir() || (info.exists() && !info.isWritable()))
        return QStringLiteral("Access denied");
    return file.errorString();
}

QByteArray encodeLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += EncodeCp1251(line) + LineEnd;
    return bytes;
}

// True when a non-empty file does not end with a line end, so an appended line would otherwise
// be glued to its last line.
bool lacksFinalLineEnd(QFile& file) {
    const qint64 size = file.size();
    if (size == 0)
        return false;
    if (!file.seek(size - 1))
        return false;
    char last = 0;
    if (file.read(&last, 1) != 1)
        return false;
    return last != '\n' && last != '\r';
}

} // namespace

QByteArray EncodeCp1251(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond the 16-bit range comes as a pair and becomes one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes += encodeChar(c.unicode());
    }
    return bytes;
}

QString DecodeCp1251(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = u < 0x80 ? char16_t(u) : u < 0xC0 ? Upper[u - 0x80] : char16_t(0x0410 + (u - 0xC0));
    }
    return text;
}

QStringList ReadCp1251Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(openReadReason(path, file), path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Read error (%1)").arg(file.errorString()), path);

    return SplitCp1251Lines(bytes);
}

QStringList SplitCp1251Lines(const QByteArray& bytes) {
    // CR LF, a lone LF and a lone CR each end a line; the last line needs no end.
    QStringList lines;
    const QString text = DecodeCp1251(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

namespace {

void saveLines(const QString& path, const QStringList& lines, bool directWriteFallback) {
    QSaveFile file(path);
    file.setDirectWriteFallback(directWriteFallback);
    if (!file.open(QIODevice::WriteOnly))
        fail(openWriteReason(path, file), path);
    const QByteArray bytes = encodeLines(lines);
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Write error (%1)").arg(file.errorString()), path);
}

} // namespace

void WriteCp1251Lines(const QString& path, const QStringList& lines) {
    // Written beside the old file and renamed over it where the folder allows it, so a failed
    // write leaves the old contents; in a folder that takes no new files the file is written in place.
    saveLines(path, lines, true);
}

void ReplaceCp1251Lines(const QString& path, const QStringList& lines) {
    saveLines(path, lines, false);
}

void AppendCp1251Line(const QString& path, const QString& line) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        fail(openWriteReason(path, file), path);
    QByteArray bytes = encodeLines({line});
    if (lacksFinalLineEnd(file))
        bytes.prepend(LineEnd);
    if (!file.seek(file.size()) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("Write error (%1)").arg(file.errorString()), path);
}
