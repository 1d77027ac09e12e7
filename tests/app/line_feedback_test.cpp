// The status bar's word when the line gives nothing to go on: a device that does not answer, a
// stored port that is gone at start, an adapter that echoes; and the log's "нет ответа" line.
#include "find_control.h"
#include "main_rig.h"
#include "scripted_dialogs.h"

#include "link/exchange.h"
#include "link/line_feedback_rules.h"
#include "platform/comm32.h"
#include "platform/ini_profile.h"
#include "platform/ttimer.h"
#include "platform/ui/talign_edit.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

class LineFeedbackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;

    QString status() const { return Find<QStatusBar>(*rig->main, "StatusBar1")->currentMessage(); }
    ExchangeCycle& exchange() const { return *rig->main->Core().Exchange; }
    // A poll of the address, until its exchange window has closed.
    void pollUntilWindowCloses(const QString& address) {
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText(address);
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        QVERIFY(exchange().TimeOut()->Enabled());
        QTRY_VERIFY_WITH_TIMEOUT(!exchange().TimeOut()->Enabled(), 10000);
    }

private slots:
    void cleanup() { rig.reset(); }

    void aSilentDeviceIsNamedWithPortSpeedAndWait() {
        rig = std::make_unique<MainRig>();
        pollUntilWindowCloses("17");
        QCOMPARE(status(), SilentWindowText({17, "SIM", 9600, 2000}));
        // The log keeps its own lines: the request alone.
        QCOMPARE(rig->log(), QStringList{"TX:  110400010002229B"});
        // Once a device answers, the word on the silence is gone.
        rig->bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        pollUntilWindowCloses("17");
        QCOMPARE(status(), QString());
    }

    void anAnsweringDeviceOrABroadcastLeavesTheStatusBarAlone() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        pollUntilWindowCloses("17");
        QVERIFY(!rig->log().filter(QRegularExpression("^RX: ")).isEmpty());
        QCOMPARE(status(), QString());
        // No device answers a broadcast: its silence says nothing.
        pollUntilWindowCloses("0");
        QCOMPARE(status(), QString());
    }

    void aWindowCutShortByTheScanIsNotSilence() {
        rig = std::make_unique<MainRig>();
        // A request of the manual kind holds no line: the scan may open while its window is open.
        QVERIFY(exchange().SendFrame("11", "04", "00010002"));
        QVERIFY(exchange().TimeOut()->Enabled());
        rig->dialogs.OnDialog = WhileShown([](QDialog& dialog) { dialog.reject(); });
        rig->main->MMO_ScanClick();
        QVERIFY(!exchange().TimeOut()->Enabled());
        QCOMPARE(status(), QString());
    }

    void theNoAnswerLineIsOffByDefaultAndKeptWhenOn() {
        rig = std::make_unique<MainRig>();
        QAction* option = Find<QAction>(*rig->main, "MMO_LogNoAnswer");
        QVERIFY(!option->isChecked());
        QVERIFY(!exchange().Options().noAnswer);
        option->trigger();
        QCOMPARE(IniProfile(rig->programDir() + "settings.ini").ReadString("Options", "LogNoAnswer", ""),
                 QString("1"));
        pollUntilWindowCloses("17");
        QCOMPARE(rig->log(), (QStringList{"TX:  110400010002229B", "нет ответа (ожидание 2000 мс)"}));
        // The next start shows and uses it.
        rig->main.reset();
        rig->main = std::make_unique<TMain>(rig->dialogs, std::make_unique<SimTransport>(rig->bus),
                                            TMainOptions{rig->programDir(), false, {}});
        QVERIFY(Find<QAction>(*rig->main, "MMO_LogNoAnswer")->isChecked());
        QVERIFY(exchange().Options().noAnswer);
    }

    void aStoredPortMissingAtStartIsNamedWithTheOneTaken() {
        rig = std::make_unique<MainRig>(true, "[Port]\r\nPort=/dev/ttyUSB7\r\nStreem=2\r\n");
        // The fall-back itself stays: the first port listed.
        QCOMPARE(rig->main->Core().Comm32->CommPort(), QString("SIM"));
        QCOMPARE(status(), *PortFallbackText("/dev/ttyUSB7", {"SIM"}));
        QVERIFY(status().contains("/dev/ttyUSB7") && status().contains("взят SIM"));
        // The word stands in place of the port's panel, not drawn over it.
        QVERIFY(!Find<QLabel>(*rig->main, "StatusPanel1")->isVisible());
        QVERIFY(rig->dialogs.messages().isEmpty());
    }

    void aStoredPortPresentAtStartSaysNothing() {
        rig = std::make_unique<MainRig>();
        QCOMPARE(status(), QString());
    }

    void anEchoedAnswerPointsToTheEchoOption() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        rig->transport->setEcho(true);
        pollUntilWindowCloses("17");
        // The request and its answer ran together into one spoilt answer.
        QVERIFY(rig->log().contains("RX:  11 04 00 01 00 02 22 9B 11 04 04 11 04 00 00 AE B8" +
                                    ExchangeCycle::ChecksumErrorMark));
        QCOMPARE(status(), EchoHintText());
        QVERIFY(status().contains(Find<QAction>(*rig->main, "MMO_Echo")->text()));
    }
};

QTEST_MAIN(LineFeedbackTest)
#include "line_feedback_test.moc"
