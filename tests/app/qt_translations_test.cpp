// Qt's own texts come in Russian beside the program's: the file dialog, a field's context menu,
// the help's search and the port's error texts. A missing catalogue leaves them English and the
// program running.
#include "app/qt_translations.h"
#include "platform/ui/help_viewer.h"

#include <QFileDialog>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// Checks that Qt's own catalogues are installed beside the program's and give Russian texts, and
// that a folder without them installs nothing and leaves English. The slots rely on their order:
// the first must run before any install, since translators added to qApp stay for all later slots.
// After the full install, data rows check one known text per catalogue through
// QCoreApplication::translate, and the last slot builds real widgets (a field's context menu, a
// non-native save dialog and the help's search result widget) to see the translations in use.
class QtTranslationsTest : public QObject {
    Q_OBJECT

    static QStringList menuTexts(QMenu& menu) {
        // Separators are actions too, and add empty strings.
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << action->text();
        return texts;
    }

private slots:
    // Runs first: nothing is installed yet.
    void aMissingCatalogueIsLeftOutAndTheTextsStayEnglish() {
        QTemporaryDir empty;
        // An empty folder yields an empty list of installed catalogues.
        QCOMPARE(InstallQtTranslations(*qApp, empty.path()), QStringList());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QString("Save As"));
    }

    // QCOMPARE on the lists checks their order as well as their names.
    void everyCatalogueIsInstalled() { QCOMPARE(InstallQtTranslations(*qApp), QtCatalogues); }

    void knownTextsOfEachCatalogueAreRussian_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("russian");
        // Each row is a translation context, the English source text and the Russian expected for
        // it.
        QTest::newRow("file dialog") << "QFileDialog"
                                     << "Save As"
                                     << "Сохранить как";
        QTest::newRow("file dialog's folder") << "QFileDialog"
                                              << "Look in:"
                                              << "Перейти к:";
        QTest::newRow("field's menu") << "QLineEdit"
                                      << "Select All"
                                      << "Выделить всё";
        QTest::newRow("message box") << "QPlatformTheme"
                                     << "Cancel"
                                     << "Отмена";
        QTest::newRow("help search") << "QHelpSearchResultWidget"
                                     << "0 - 0 of 0 Hits"
                                     << "0 - 0 из 0 совпадений";
        QTest::newRow("serial port") << "QSerialPort"
                                     << "Device is already open"
                                     << "Устройство уже открыто";
    }

    void knownTextsOfEachCatalogueAreRussian() {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, russian);
        // translate takes const char*, so the QStrings are turned back into bytes with qPrintable.
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), russian);
    }

    void widgetsShowTheirOwnTextsInRussian() {
        QLineEdit field;
        // createStandardContextMenu hands the menu to the caller, so unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QStringList texts = menuTexts(*menu);
        // Menu texts carry the mnemonic "&" and a tab before the shortcut; on failure every text
        // is printed.
        QVERIFY2(texts.contains("&Отменить действие\tCtrl+Z"), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains("Выделить всё\tCtrl+A"), qPrintable(texts.join(" | ")));

        QFileDialog dialog;
        // Only Qt's own dialog widgets have the lookInLabel child; a native dialog would have
        // none.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(dialog.findChild<QLabel*>("lookInLabel")->text(), QString("Перейти к:"));

        // The help must load its documentation from beside the executable before its search widget
        // can be asked for.
        HelpWindow help(HelpWindow::FindDocumentation(QCoreApplication::applicationDirPath()));
        QVERIFY(help.Ok());
        QStringList labels;
        for (QLabel* label : help.Engine()->searchEngine()->resultWidget()->findChildren<QLabel*>())
            labels << label->text();
        QVERIFY2(labels.contains("0 - 0 из 0 совпадений"), qPrintable(labels.join(" | ")));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
