// An adapter that hears its own transmission, over the real serial path: korvanta-sim hands every
// request back ahead of its answer, and with the echo option the poll reads as on a clean line.
#include "find_control.h"
#include "main_rig.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "platform/ui/talign_edit.h"
#include "protocol/ui/answer_panel.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class EchoAdapterTest : public QObject {
    Q_OBJECT

    static QStringList pollPanel(const QStringList& simArgs, bool echoOption, QStringList* log) {
        SimWindow rig(simArgs);
        if (!rig.simReady())
            return {"simulator did not start"};
        TMain* const main = &rig.main();
        if (echoOption)
            Find<QAction>(*main, "MMO_Echo")->trigger();
        Find<TAlignEdit>(*main, "EditAdres")->SetText("17");
        QTest::mouseClick(Find<QPushButton>(*main, "BtnAdrSend"), Qt::LeftButton);
        // The poll's four answers are decoded once the date answer has been logged: each answer is
        // decoded right after its log line.
        const bool dateAnswered = QTest::qWaitFor(
            [&] { return Find<LogListBox>(*main, "ListBox1")->Lines().filter(QRegularExpression("^RX:  11 61")).size() == 1; },
            10000);
        *log = Find<LogListBox>(*main, "ListBox1")->Lines();
        if (!dateAnswered)
            return {"no date answer"};
        const AnswerPanel& a = *Find<AnswerPanel>(*main, "GroupBox1");
        return {a.EditAnswerAdr->Text(), a.AnswerSpeed->currentText(), a.EditTypeDevice->Text(),
                a.EditSN->Text()};
    }

private slots:
    void echoedPollReadsAsACleanOne() {
        QStringList cleanLog, echoLog;
        const QStringList clean = pollPanel({"--device", "17:10C:1234567"}, false, &cleanLog);
        const QStringList echoed = pollPanel({"--device", "17:10C:1234567", "--echo"}, true, &echoLog);
        QVERIFY2(!clean.at(3).isEmpty(), qPrintable(cleanLog.join('\n')));
        QCOMPARE(echoed, clean);
        QCOMPARE(echoLog.filter(QRegularExpression("^ЭХО: ")).size(), 4);
        QCOMPARE(echoLog.filter(QRegularExpression("^RX: ")).size(), 4);
        // The clock answers follow the time of day; the register and identification answers are the same
        // bytes.
        const QRegularExpression fixedAnswers("^RX:  11 (04|2B) ");
        QCOMPARE(echoLog.filter(fixedAnswers), cleanLog.filter(fixedAnswers));
    }
};

QTEST_MAIN(EchoAdapterTest)
#include "echo_adapter_test.moc"
