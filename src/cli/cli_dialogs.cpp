#include "cli/cli_dialogs.h"

#include "cli/cli_output.h"

void CliDialogs::show(const QString& text) {
    texts_.append(text);
    output_.Message(text);
}

void CliDialogs::showMessage(const QString& text) {
    show(text);
}

BoxResult CliDialogs::messageBox(const QString& text, const QString& caption, BoxKind, BoxButtons buttons) {
    show(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    // No one is there to confirm: a question is answered No, a plain message is taken as read.
    return buttons == BoxButtons::Ok ? BoxResult::Ok : BoxResult::Cancel;
}

void CliDialogs::showError(const QString& text) {
    show(text);
}

QString CliDialogs::openFile(const FileDialogRequest&) {
    return {};
}

QString CliDialogs::saveFile(const FileDialogRequest&) {
    return {};
}

void CliDialogs::runDialog(QDialog&) {}
