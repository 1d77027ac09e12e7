// "Опции / Регистр серийных номеров...": trying the connection, and the settings kept.
#include "find_control.h"
#include "main_rig.h"
#include "pg_cluster.h"

#include "link/settings_file.h"
#include "register/register_link.h"
#include "register/ui/register_form.h"
#include "session/session.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Exercises the register settings dialog twice: once on its own against the test's own server, and
// once through the main window's menu action, where the saved settings must reach settings.ini and
// the station's register.
class RegisterFormTest : public QObject {
    Q_OBJECT

private slots:
    void tryingTheConnectionSaysWhatItFound() {
        PgCluster cluster;
        QVERIFY2(cluster.Error().isEmpty(), qPrintable(cluster.Error()));
        RegisterForm form(cluster.Settings());
        // Against the test's own live server, trying the connection reports the schema version it
        // found there.
        QTest::mouseClick(form.BtnTry, Qt::LeftButton);
        QVERIFY2(form.LabelTry->text().contains("схема версии 1"), qPrintable(form.LabelTry->text()));

        // Appending "/nowhere" to the host makes the server unreachable; the expected server name
        // is taken from form.Settings(), not from the cluster.
        form.EditHost->setText(cluster.Settings().host + "/nowhere");
        QTest::mouseClick(form.BtnTry, Qt::LeftButton);
        QVERIFY2(form.LabelTry->text().contains("недоступен") &&
                     form.LabelTry->text().contains(form.Settings().ServerName()),
                 qPrintable(form.LabelTry->text()));

        // With the host field empty, the label shows a fixed prompt to give a server and a
        // database.
        form.EditHost->clear();
        QTest::mouseClick(form.BtnTry, Qt::LeftButton);
        QCOMPARE(form.LabelTry->text(), QString("Укажите сервер и базу данных."));
    }

    // Saved, the settings go to settings.ini and the window's writes use the register at once;
    // cancelled, nothing changes; an empty server takes the register away.
    void theWindowKeepsWhatIsSavedAndUsesItAtOnce() {
        MainRig rig;
        QAction* action = Find<QAction>(*rig.main, "MMO_Register");
        // The line's server typed in, then the dialog left by the given button.
        const auto typedThen = [](QPushButton* RegisterForm::*button) {
            return WhileShown([button](QDialog& dialog) {
                auto& form = static_cast<RegisterForm&>(dialog);
                form.EditHost->setText("db.line3.local");
                form.EditPort->setValue(6432);
                form.EditDatabase->setText("serials");
                form.EditUser->setText("station");
                // This also holds on the second opening, which shows that the earlier Cancel kept
                // nothing.
                QVERIFY(!form.CheckListsWhenDown->isChecked());
                form.CheckListsWhenDown->setChecked(true);
                QTest::mouseClick(form.*button, Qt::LeftButton);
            });
        };
        rig.dialogs.OnDialog = typedThen(&RegisterForm::BtnCancel);
        action->trigger();
        QVERIFY(!SettingsFile(rig.programDir()).ReadRegisterSettings().Configured());
        QVERIFY(!rig.main->Core().Register());

        rig.dialogs.OnDialog = typedThen(&RegisterForm::BtnSave);
        action->trigger();
        const RegisterSettings saved = SettingsFile(rig.programDir()).ReadRegisterSettings();
        // ServerName joins host, port and database, so "db.line3.local", 6432 and "serials" give
        // "db.line3.local:6432/serials".
        QCOMPARE(saved.ServerName(), QString("db.line3.local:6432/serials"));
        QCOMPARE(saved.user, QString("station"));
        QVERIFY(saved.listsWhenDown);
        QVERIFY(rig.main->Core().Register());
        // The main window's register is built from exactly the saved settings, with no restart in
        // between.
        QCOMPARE(rig.main->Core().Register()->Settings(), saved);

        // The third opening shows the saved values; clearing the host and saving then takes the
        // register away.
        rig.dialogs.OnDialog = WhileShown([](QDialog& dialog) {
            auto& form = static_cast<RegisterForm&>(dialog);
            QCOMPARE(form.EditHost->text(), QString("db.line3.local"));
            QVERIFY(form.CheckListsWhenDown->isChecked());
            form.EditHost->clear();
            QTest::mouseClick(form.BtnSave, Qt::LeftButton);
        });
        action->trigger();
        QVERIFY(!rig.main->Core().Register());
    }
};

QTEST_MAIN(RegisterFormTest)
#include "register_form_test.moc"
