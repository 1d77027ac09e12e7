#pragma once
// Message boxes and file dialogs of the window, parented to it.
#include "platform/dialogs.h"

class QWidget;

// Real boxes and dialogs, parented to a window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void showMessage(const QString& text) override;
    BoxResult messageBox(const QString& text, const QString& caption, BoxKind kind,
                         BoxButtons buttons) override;
    void showError(const QString& text) override;
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    void runDialog(QDialog& dialog) override;

private:
    QWidget* parent_;
};
