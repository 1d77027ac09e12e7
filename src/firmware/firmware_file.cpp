/*
 * Reads the firmware file whole or line by line, and turns each open or read failure into an
 * EInOutError with a reason and the native path. ReadFirmwareLine reads the QFile that
 * OpenFirmwareFile opened.
 */
#include "firmware/firmware_file.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

namespace {

[[noreturn]] void fail(const QFile& file, const QString& path) {
    const QFileInfo info(path);
    // A missing path gives "File not found", and a directory or unreadable file gives "Access
    // denied"; only otherwise is the QFile's own error text used.
    const QString reason = !info.exists()                       ? QStringLiteral("File not found")
                           : info.isDir() || !info.isReadable() ? QStringLiteral("Access denied")
                                                                : file.errorString();
    throw EInOutError(QStringLiteral("%1: %2").arg(reason, QDir::toNativeSeparators(path)));
}

} // namespace

QByteArray ReadFirmwareFile(const QString& path) {
    QFile file;
    OpenFirmwareFile(file, path);
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file, path);
    return content;
}

void OpenFirmwareFile(QFile& file, const QString& path) {
    file.close();
    file.setFileName(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        fail(file, path);
}

std::optional<QByteArray> ReadFirmwareLine(QFile& file) {
    if (!file.isOpen() || file.atEnd())
        return std::nullopt;
    QByteArray line = file.readLine();
    if (file.error() != QFileDevice::NoError)
        fail(file, file.fileName());
    // LF is cut before one CR, so "ab\r\n" gives "ab". A last line without LF is returned as well.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}
