/*
 * Chooses the folder for the program's files: the executable's own folder for a portable copy that
 * can write there, the per-user data folder otherwise. PrepareProgramDir then creates that folder
 * and seeds it with the shipped text files.
 */
#include "platform/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Adds "/" only when it is missing, so "a/" stays "a/".
QString withSeparator(QString dir) {
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

// Permission bits say nothing for root, who may write into /usr/bin: try it instead.
bool canWriteIn(const QString& dir) {
    // The X's become random characters, and QTemporaryFile removes the probe when it goes out of
    // scope.
    QTemporaryFile probe(withSeparator(dir) + ".konfigurator-XXXXXX");
    return probe.open();
}

} // namespace

QString InstalledDataDir(const QString& executableDir) {
    // Example: "/usr/bin" resolves to "/usr/share/konfigurator".
    const QString shared = QDir::cleanPath(executableDir + "/../share/konfigurator");
    return QFileInfo(shared).isDir() ? withSeparator(shared) : QString();
}

QString ResolveProgramDir(const QString& executableDir, const QString& dataDir) {
    // An installed layout wins even when the executable's folder is writable.
    if (InstalledDataDir(executableDir).isEmpty() && canWriteIn(executableDir))
        return withSeparator(executableDir);
    return withSeparator(dataDir);
}

bool PrepareProgramDir(const QString& programDir, const QString& sharedDir) {
    if (!QDir().mkpath(programDir))
        return false;
    if (sharedDir.isEmpty())
        return true;
    const QDir shared(sharedDir);
    for (const QString& name : shared.entryList({"*.txt", "*.TXT"}, QDir::Files)) {
        const QString target = withSeparator(programDir) + name;
        // Files already present are kept, so the user's edits survive later starts.
        if (!QFileInfo::exists(target))
            QFile::copy(shared.filePath(name), target);
    }
    return true;
}
