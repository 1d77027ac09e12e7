#pragma once
// The dialog seam with a memory for folders: each kind of file (by its default extension) is
// looked for where a file of that kind was last picked, in this run or an earlier one, and the
// folder is kept in the state file. A kind never picked yet starts where its caller says. Every
// box and dialog is shown by the dialogs it wraps.
#include "platform/dialogs.h"

class RememberingDialogs : public Dialogs {
public:
    explicit RememberingDialogs(Dialogs& shown) : shown_(shown) {}

    // Where the state file lies (with a trailing separator); nothing is remembered before it is known.
    void SetProgramDir(const QString& programDir) { programDir_ = programDir; }

    void showMessage(const QString& text) override { shown_.showMessage(text); }
    BoxResult messageBox(const QString& text, const QString& caption, BoxKind kind,
                         BoxButtons buttons) override {
        return shown_.messageBox(text, caption, kind, buttons);
    }
    void showError(const QString& text) override { shown_.showError(text); }
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    void runDialog(QDialog& dialog) override { shown_.runDialog(dialog); }

private:
    FileDialogRequest withRememberedFolder(const FileDialogRequest& request) const;
    void remember(const FileDialogRequest& request, const QString& path);

    Dialogs& shown_;
    QString programDir_;
};
