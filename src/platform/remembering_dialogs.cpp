/*
 * Wraps another Dialogs so file pickers open in the folder last used for the same kind of file.
 * openFile and saveFile both pass the request through withRememberedFolder before showing it, then
 * remember the folder of the picked file. The state file under programDir_ keeps one folder per
 * kind in its Folders section.
 */
#include "platform/remembering_dialogs.h"

#include "platform/state_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString FoldersSection = QStringLiteral("Folders");

// A request without a default extension shares the single AnyFile key; requests for "csv" and
// "txt" each keep their own folder.
QString kindKey(const FileDialogRequest& request) {
    return request.defaultExt.isEmpty() ? QStringLiteral("AnyFile") : request.defaultExt;
}

} // namespace

QString RememberingDialogs::openFile(const FileDialogRequest& request) {
    const QString path = shown_.openFile(withRememberedFolder(request));
    remember(request, path);
    return path;
}

QString RememberingDialogs::saveFile(const FileDialogRequest& request) {
    const QString path = shown_.saveFile(withRememberedFolder(request));
    remember(request, path);
    return path;
}

FileDialogRequest RememberingDialogs::withRememberedFolder(const FileDialogRequest& request) const {
    if (programDir_.isEmpty())
        return request;
    const QString folder = StateFile(programDir_).ReadString(FoldersSection, kindKey(request));
    // A folder removed since (or a name the file could not keep) leaves the caller's start.
    if (folder.isEmpty() || !QDir(folder).exists())
        return request;
    FileDialogRequest remembered = request;
    remembered.initialDir = folder;
    return remembered;
}

void RememberingDialogs::remember(const FileDialogRequest& request, const QString& path) {
    // An empty path leaves the folder remembered before, and nothing is stored until SetProgramDir
    // gives a directory.
    if (programDir_.isEmpty() || path.isEmpty())
        return;
    StateFile(programDir_).WriteString(FoldersSection, kindKey(request), QFileInfo(path).absolutePath());
}
