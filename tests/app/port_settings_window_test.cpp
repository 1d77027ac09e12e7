// The port settings in the running window: first start, the menu item and the status bar.
#include "find_control.h"
#include "main_rig.h"

#include "link/ui/config_form.h"
#include "platform/comm32.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class PortSettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartOpensTheDialogBeforeTheWindow() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        bool windowVisible = true;
        QPoint placedAt;
        TMainOptions options;
        options.programDir = dir.path() + "/";
        options.showSplash = false;
        TMain* mainSeen = nullptr;
        dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            placedAt = dialog.pos();
            mainSeen = qobject_cast<TMain*>(dialog.parentWidget());
            windowVisible = mainSeen && mainSeen->isVisible();
            QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
        });
        SimBus bus;
        TMain main(dialogs, std::make_unique<SimTransport>(bus), options);
        QVERIFY(mainSeen);
        QVERIFY(!windowVisible);
        QCOMPARE(placedAt, QPoint(496, 182));
        // "Отмена" on the first start writes the defaults, with the first listed port.
        QFile ini(dir.path() + "/settings.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(ini.readAll()),
                 QString("[Port]\r\nPort=SIM\r\nBoudRate=2\r\nBitsSize=1\r\nParity=2\r\nStopBits=0\r\nStreem=2\r\n"
                         "BufferRX=0\r\nBufferTX=0\r\n"));
        QCOMPARE(main.Core().Comm32->CommPort(), QString("SIM"));
        QCOMPARE(main.Core().Comm32->FlowControl(), FlowControlSetting::fcNone);
    }

    void statusBarDescribesThePort() {
        MainRig rig(true, "[Port]\r\nPort=SIM\r\nBoudRate=4\r\nParity=1\r\nStopBits=2\r\n");
        QCOMPARE(Find<QLabel>(*rig.main, "StatusPanel1")->text(), QString("Порт: "));
        QTRY_COMPARE(Find<QLabel>(*rig.main, "StatusPanel1")->text(), QString("SIM, 19200, 8, нет, нечет, 2"));
    }

    void menuItemAppliesWhatTheDialogSaved() {
        MainRig rig;
        rig.main->move(100, 50);
        QPoint placedAt;
        // The dialog is opened as the menu opens it, answered through the same hook.
        rig.dialogs.OnDialog = WhileShown([&](QDialog& dialog) {
            placedAt = dialog.pos();
            auto* form = static_cast<TConfigForm*>(&dialog);
            form->FormActivate();
            form->ComboParity->setCurrentIndex(3);
            QTest::mouseClick(form->ButtonSaveSet, Qt::LeftButton);
        });
        Find<QAction>(*rig.main, "MMO_Port")->trigger();
        QCOMPARE(placedAt, QPoint(rig.main->x() + 190, rig.main->y()));
        QCOMPARE(rig.main->Core().Comm32->Parity(), ParitySetting::pMark);
        QTRY_VERIFY(Find<QLabel>(*rig.main, "StatusPanel1")->text().contains(", маркер"));
    }

    // "Отмена" stores nothing, so the port keeps the speed it runs at, though the file holds
    // another: one the scan took and stored, or one it could only set on the port.
    void cancelKeepsTheLiveSpeed_data() {
        QTest::addColumn<int>("found");
        QTest::newRow("stored by the scan") << 230400;
        QTest::newRow("a speed the list lacks") << 600;
    }

    void cancelKeepsTheLiveSpeed() {
        QFETCH(int, found);
        MainRig rig;
        rig.main->ChooseScannedDevice(17, found);
        QCOMPARE(rig.main->Core().Comm32->BaudRate(), found);
        rig.dialogs.OnDialog = WhileShown([](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
        });
        Find<QAction>(*rig.main, "MMO_Port")->trigger();
        QCOMPARE(rig.dialogs.dialogsRun(), 1);
        QCOMPARE(rig.main->Core().Comm32->BaudRate(), found);
        const QString status = "SIM, " + QString::number(found) + ",";
        QTRY_VERIFY(Find<QLabel>(*rig.main, "StatusPanel1")->text().startsWith(status));
    }
};

QTEST_MAIN(PortSettingsWindowTest)
#include "port_settings_window_test.moc"
