// The exchange log's options in the main window: time stamps, response times, exception
// meanings, the echo of half-duplex adapters, saving the log and copying its lines.
#include "find_control.h"
#include "main_rig.h"

#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/exchange_options.h"
#include "platform/comm32.h"
#include "platform/ini_profile.h"
#include "platform/ui/log_list_box.h"
#include "platform/ui/talign_edit.h"
#include "platform/ui/tmymaskedit.h"
#include "platform/ttimer.h"
#include "protocol/ui/answer_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Milliseconds since midnight of a "hh:mm:ss.zzz " stamp at the start of a line.
int stampMs(const QString& line) {
    const QTime t = QTime::fromString(line.left(12), "hh:mm:ss.zzz");
    return t.isValid() ? t.msecsSinceStartOfDay() : -1;
}

double responseMs(const QString& line) {
    const QRegularExpressionMatch m = QRegularExpression(R"(   \((\d+) мс\)$)").match(line);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

class ExchangeLogOptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;

    void send(const QString& address, const QString& command, const QString& data) {
        RequestFields& f = *Find<RequestFields>(*rig->main, "RequestFields");
        f.EditAdres->SetText(address);
        f.ComboboxCommand->SetText(command);
        f.EditData->SetText(data);
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    }
    void poll() {
        // A poll in a window of its own: one begun late in a running window loses its last
        // answers when that window closes the port.
        QTRY_VERIFY_WITH_TIMEOUT(!rig->main->Core().Exchange->TimeOut()->Enabled(), 10000);
        Find<TAlignEdit>(*rig->main, "EditAdres")->SetText("17");
        QTest::mouseClick(Find<QPushButton>(*rig->main, "BtnAdrSend"), Qt::LeftButton);
        // The date answer is the last; each answer is decoded right after its log line.
        QTRY_COMPARE_WITH_TIMEOUT(rig->log().filter(QRegularExpression("^RX:  11 61 ")).size(), 1, 10000);
        QCOMPARE(rig->wire().size(), 4);
        QCOMPARE(Find<QDateEdit>(*rig->main, "DateTimePicker1")->date(), QDate(2024, 12, 25));
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        SimDevice& d = rig->bus.addDevice(17, SimModel::Korvanta10C, 1234567);
        d.clock.setTime(QTime(14, 5));
        d.clock.setDate(3, QDate(2024, 12, 25));
    }
    void cleanup() { rig.reset(); }

    void offByDefaultAndKeptInASectionOfTheirOwn() {
        QVERIFY(!Find<QAction>(*rig->main, "MMO_LogTime")->isChecked());
        QVERIFY(!Find<QAction>(*rig->main, "MMO_Echo")->isChecked());
        QCOMPARE(rig->main->Core().Exchange->Options(), ExchangeOptions{});
        send("17", "4", "00010002");
        QTRY_COMPARE(rig->log().size(), 2);
        QCOMPARE(rig->log().at(0), QString("TX:  110400010002229B"));
        QVERIFY(rig->log().at(1).startsWith("RX:  11 04 04 11 04"));
        QVERIFY(!rig->log().at(1).contains("мс"));

        Find<QAction>(*rig->main, "MMO_LogTime")->trigger();
        Find<QAction>(*rig->main, "MMO_Echo")->trigger();
        const IniProfile ini(rig->programDir() + "settings.ini");
        QCOMPARE(ini.ReadString("Options", "LogTimeStamps", ""), QString("1"));
        QCOMPARE(ini.ReadString("Options", "AdapterEcho", ""), QString("1"));
        QCOMPARE(ini.ReadString("Port", "Port", ""), QString("SIM"));
        // The next start shows and uses them.
        rig->main.reset();
        rig->main = std::make_unique<TMain>(rig->dialogs, std::make_unique<SimTransport>(rig->bus),
                                            TMainOptions{rig->programDir(), false, {}});
        QVERIFY(Find<QAction>(*rig->main, "MMO_LogTime")->isChecked());
        QVERIFY(!Find<QAction>(*rig->main, "MMO_LogResponse")->isChecked());
        QVERIFY(rig->main->Core().Exchange->Options().timeStamps && rig->main->Core().Exchange->Options().echo);
    }

    void stampsAndResponseTimesFollowTheLine() {
        // 30 ms to react, then nine bytes at 9600 bit/s: 9.4 ms on the wire.
        rig->bus.device(17)->reactionMs = 30;
        Find<QAction>(*rig->main, "MMO_LogTime")->trigger();
        Find<QAction>(*rig->main, "MMO_LogResponse")->trigger();
        // When the answer's last piece came, as the test sees it: before and after it is handed on.
        QTime lastPieceFrom, lastPieceTo;
        const auto handOn = rig->main->Core().Comm32->OnReceiveData;
        rig->main->Core().Comm32->OnReceiveData = [&](const QByteArray& bytes) {
            lastPieceFrom = QTime::currentTime();
            handOn(bytes);
            lastPieceTo = QTime::currentTime();
        };
        send("17", "4", "00010002");
        QTRY_COMPARE(rig->log().size(), 2);
        const QString tx = rig->log().at(0), rx = rig->log().at(1);
        QVERIFY2(QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d\d\d TX:  110400010002229B$)").match(tx).hasMatch(),
                 qPrintable(tx));
        QVERIFY2(rx.mid(13).startsWith("RX:  11 04 04 11 04"), qPrintable(rx));
        const double response = responseMs(rx);
        // The simulator's timers may fire late on a busy machine, never early: lower bounds, and
        // the times checked against each other.
        QVERIFY2(response >= 38, qPrintable(rx));
        // The answer is stamped when its last byte came, not when the quiet line ended it.
        QVERIFY2(stampMs(rx) >= lastPieceFrom.msecsSinceStartOfDay() &&
                     stampMs(rx) <= lastPieceTo.msecsSinceStartOfDay(),
                 qPrintable(rx + " / " + lastPieceFrom.toString("hh:mm:ss.zzz")));
        // From the start of the request: its eight bytes (8.3 ms) and the response.
        const int span = stampMs(rx) - stampMs(tx);
        QVERIFY2(span >= 46, qPrintable(QString::number(span)));
        QVERIFY2(span - response >= 6 && span - response <= 10,
                 qPrintable(QString::number(span) + " / " + rx));
    }

    void anExceptionAnswerIsAnnotated() {
        Find<QAction>(*rig->main, "MMO_LogExceptions")->trigger();
        send("17", "4", "00090001");
        QTRY_COMPARE(rig->log().size(), 2);
        QVERIFY2(rig->log().at(1).endsWith("   <- исключение 02: недопустимый адрес данных"),
                 qPrintable(rig->log().at(1)));
    }

    void anEchoingAdapterGivesTheSamePanelAsACleanOne() {
        poll();
        const QStringList clean = {Find<TAlignEdit>(*rig->main, "EditAnswerAdr")->Text(),
                                   Find<QComboBox>(*rig->main, "AnswerSpeed")->currentText(),
                                   Find<TAlignEdit>(*rig->main, "EditTypeDevice")->Text(),
                                   Find<TAlignEdit>(*rig->main, "EditSN")->Text(), Find<TMyMaskEdit>(*rig->main, "EditTime")->Text()};
        QVERIFY(!clean.at(3).isEmpty());
        Find<QPushButton>(*rig->main, "Button1")->click();
        rig->bus.clearRequests();
        rig->transport->setEcho(true);
        Find<QAction>(*rig->main, "MMO_Echo")->trigger();
        poll();
        const QStringList echoed = {Find<TAlignEdit>(*rig->main, "EditAnswerAdr")->Text(),
                                    Find<QComboBox>(*rig->main, "AnswerSpeed")->currentText(),
                                    Find<TAlignEdit>(*rig->main, "EditTypeDevice")->Text(),
                                    Find<TAlignEdit>(*rig->main, "EditSN")->Text(), Find<TMyMaskEdit>(*rig->main, "EditTime")->Text()};
        QCOMPARE(echoed, clean);
        // Each request is logged once as sent and once as heard back, apart from its answer.
        const QStringList log = rig->log();
        QCOMPARE(log.filter(QRegularExpression("^ЭХО: ")).size(), 4);
        QCOMPARE(log.filter(QRegularExpression("^RX: ")).size(), 4);
        QVERIFY(log.contains("ЭХО:  11 04 00 01 00 02 22 9B"));
        QVERIFY(!log.filter(QRegularExpression("^RX:  11 04 00 01")).size());
    }

    void withTheEchoOptionOnACleanLineAnswersInPiecesLoseNothing() {
        // The first piece of each answer (address and function) is also the start of its request.
        SimDevice& d = *rig->bus.device(17);
        d.faults.chunkSize = 2;
        d.faults.chunkGapMs = 1;
        Find<QAction>(*rig->main, "MMO_Echo")->trigger();
        poll();
        QVERIFY(rig->log().filter(QRegularExpression("^ЭХО: ")).isEmpty());
        QVERIFY2(rig->log().contains("RX:  11 04 04 11 04 00 00 AE B8"), qPrintable(rig->log().join('\n')));
        QCOMPARE(Find<TAlignEdit>(*rig->main, "EditSN")->Text(), QString("1234567"));
    }

    void theSavedLogIsTheLogAndCtrlCCopiesTheSelection() {
        Find<QAction>(*rig->main, "MMO_LogExceptions")->trigger();
        send("17", "4", "00010002");
        QTRY_COMPARE(rig->log().size(), 2);
        send("17", "4", "00090001");
        QTRY_COMPARE(rig->log().size(), 4);

        const QString path = rig->programDir() + "журнал.txt";
        rig->dialogs.queueSaveFile(path);
        Find<QAction>(*rig->main, "MM_SaveLog")->trigger();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), rig->log().join('\n') + '\n');

        LogListBox* log = Find<LogListBox>(*rig->main, "ListBox1");
        log->setFocus();
        log->selectRow(1);
        QTest::mouseClick(log->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          log->visualRect(log->model()->index(3, 0)).center());
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), rig->log().at(1) + '\n' + rig->log().at(3));
    }
};

QTEST_MAIN(ExchangeLogOptionsTest)
#include "exchange_log_options_test.moc"
