#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

QStringList InstallQtTranslations(QCoreApplication& app, const QString& folder) {
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    QStringList installed;
    for (const QString& catalogue : QtCatalogues) {
        // Russian whatever the desktop's language: the program's own texts are Russian only, and a
        // file dialog in the desktop's language beside them would make a window of two languages.
        auto* translator = new QTranslator(&app);
        if (translator->load(catalogue + "_ru", dir) && QCoreApplication::installTranslator(translator)) {
            installed << catalogue;
            continue;
        }
        delete translator;
        std::fprintf(stderr, "konfigurator: %s_ru.qm not found in %s, its texts stay in English\n",
                     qPrintable(catalogue), qPrintable(dir));
    }
    return installed;
}
