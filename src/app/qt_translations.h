#pragma once
// Qt's own texts (file dialogs, a field's context menu, the help's search, the port's error texts)
// in Russian, like every text of the program itself.
#include <QStringList>

class QCoreApplication;

// The catalogues loaded: the toolkit's widgets and messages, the serial port, the help viewer.
inline const QStringList QtCatalogues{"qtbase", "qtserialport", "qt_help"};

// Installs the Russian catalogues found in folder (the toolkit's translations folder when empty)
// into app. A catalogue that is missing is named on stderr and left out; the program runs on with
// those texts in English. Returns the catalogues installed.
QStringList InstallQtTranslations(QCoreApplication& app, const QString& folder = {});
