#pragma once
// The Dialogs of a program without a window: every message goes to stderr (and is kept, for a
// command's JSON result), every question is answered No, no file is chosen.
#include "platform/dialogs.h"

#include <QStringList>

class CliOutput;

class CliDialogs : public Dialogs {
public:
    explicit CliDialogs(CliOutput& output) : output_(output) {}

    void showMessage(const QString& text) override;
    BoxResult messageBox(const QString& text, const QString& caption, BoxKind kind,
                         BoxButtons buttons) override;
    void showError(const QString& text) override;
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    // Never reached: a program without a window builds none of the window's dialogs.
    void runDialog(QDialog& dialog) override;

    // Every text shown, in order.
    const QStringList& Texts() const { return texts_; }

private:
    void show(const QString& text);

    CliOutput& output_;
    QStringList texts_;
};
