#pragma once
// Tests reach the window's controls, menu items and handlers by their object names, as a user
// finds them by their captions: the window keeps its members to itself.
#include <QDialog>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>

template <typename T>
T* Find(const QObject& root, const QString& name) {
    T* found = root.findChild<T*>(name);
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(root.objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return found;
}

// One of the window's own dialogs as the user has it: shown, handled by body while it is up, then
// closed (what the modal run would end with).
inline std::function<void(QDialog&)> WhileShown(std::function<void(QDialog&)> body) {
    return [body = std::move(body)](QDialog& dialog) {
        dialog.show();
        body(dialog);
        dialog.close();
    };
}
