#pragma once
// Tests reach the window's controls, menu items and handlers by their object names, as a user
// finds them by their captions: the window keeps its members to itself.
#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T* Find(const QObject& root, const QString& name) {
    T* found = root.findChild<T*>(name);
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(root.objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return found;
}
