// The error box keeps the program's text and puts a Russian word on a known system text beneath it.
#include "platform/error_explanation_rules.h"
#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class QtDialogsTest : public QObject {
    Q_OBJECT

    // The main and the informative text of the error box shown for text.
    static std::pair<QString, QString> errorBox(const QString& text) {
        std::pair<QString, QString> seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = {box->text(), box->informativeText()};
                box->accept();
            }
        });
        poll.start(10);
        QtDialogs().showError(text);
        return seen;
    }

private slots:
    void aKnownSystemTextGetsARussianLineBeneathIt_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("conversion") << "'$ZZ' is not a valid integer value";
        QTest::newRow("file") << "Operation not permitted: /home/u/sn_device.txt";
        QTest::newRow("own text") << "Поле Адрес пусто!";
    }
    void aKnownSystemTextGetsARussianLineBeneathIt() {
        QFETCH(QString, text);
        const auto [main, informative] = errorBox(text);
        QCOMPARE(main, text);
        QCOMPARE(informative, ExplainSystemText(text).value_or(QString()));
    }
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
