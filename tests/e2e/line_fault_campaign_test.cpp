// The real serial path against korvanta-sim with the line's faults switched on: noise between
// answers, half answers, wrong checksums, answers after the window, answers from another address
// and echoed requests; then the line itself pulled away in the middle of exchanges, again and
// again. The program logs what came, decodes only sound answers, never crashes, reports each lost
// line once, and the next exchange works.
#include "find_control.h"
#include "main_rig.h"
#include "sim_process.h"
#include "sim_window.h"

#include "app/tmain.h"
#include "commands/ui/request_fields.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "platform/handler_guard.h"
#include "platform/ui/log_list_box.h"
#include "scripted_dialogs.h"
#include "platform/ui/talign_edit.h"
#include "platform/ttimer.h"
#include "protocol/answer_decoder.h"
#include "protocol/ui/answer_panel.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

int envCount(const char* name, int fallback) {
    const int wanted = qEnvironmentVariableIntValue(name);
    return wanted > 0 ? wanted : fallback;
}

// What the decoder was given, put back together as the bytes that came: they must check.
bool soundAnswer(const QString& address, const QString& function, const QString& data) {
    const QString digits = address + (function == "BadVersion2B" ? QString() : function) + data;
    return AnswerChecksumOk(QByteArray::fromHex(digits.toLatin1()));
}

} // namespace

class LineFaultCampaignTest : public QObject {
    Q_OBJECT

private slots:
    void faultyAnswersAreLoggedNotDecodedAndTheNextPollWorks() {
        SimWindow rig({"--device", "17:10C:1234567", "--device", "18:10C-X:7654321", "--line-faults", "17"});
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        ScriptedDialogs& dialogs = rig.dialogs;
        TMain& main = rig.main();
        main.show();
        int decoded = 0, unsound = 0;
        main.Core().Exchange->DecodeAnswer = [&](const QString& a, const QString& f, const QString& d) {
            ++decoded;
            if (!soundAnswer(a, f, d))
                ++unsound;
            main.Core().Decoder->DecodeAnswer(a, f, d);
        };

        const int polls = 4, reads = envCount("KONF_FAULT_READS", 140);
        for (int round = 0; round < polls; ++round) {
            PollAddress(main, "17");
            QTRY_VERIFY_WITH_TIMEOUT(!main.Core().State.PollActive, 10000);
        }
        // Reads one after another, through windows that open and close, so late answers land in
        // later exchanges.
        for (int read = 0; read < reads; ++read) {
            Guarded(dialogs, [&] { main.Core().Exchange->SendFrame("11", "04", "00010002"); });
            QTest::qWait(150);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!main.Core().Exchange->TimeOut()->Enabled(), 10000);
        const int rxLines = Find<LogListBox>(main, "ListBox1")->Lines().filter("RX: ").size();
        QCOMPARE(unsound, 0);

        dialogs.clear();
        PollAddress(main, "18");
        QTRY_COMPARE_WITH_TIMEOUT(Find<TAlignEdit>(main, "EditSN")->Text(), QString("7654321"), 10000);
        QCOMPARE(Find<TAlignEdit>(main, "EditAnswerAdr")->Text(), QString("18"));
        QTRY_VERIFY_WITH_TIMEOUT(!main.Core().State.PollActive, 10000);

        QVERIFY(sim.stop());
        const QString injected = QString::fromLocal8Bit(sim.process.readAllStandardError()).trimmed();
        qInfo("%d polls and %d reads, %d answer lines logged, %d decoded, none unsound; injected:\n%s", polls,
              reads, rxLines, decoded, qPrintable(injected));
        QVERIFY(injected.contains("line fault wrong checksum: "));
    }

    void aLinePulledAwayMidExchangeIsReportedOnceAndOpenedAgain() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        std::unique_ptr<SimProcess> sim =
            std::make_unique<SimProcess>(dir.path(), QStringList{"--device", "17:10C"});
        QVERIFY(sim->waitReady());
        sim->WriteSettings(dir.path());
        const std::unique_ptr<TMain> owned = MainOnRealPort(dir.path() + "/", dialogs);
        TMain& main = *owned;
        int answers = 0;
        main.Core().Exchange->DecodeAnswer = [&](const QString&, const QString&, const QString&) { ++answers; };

        const int drops = envCount("KONF_LINE_DROPS", 100);
        for (int drop = 0; drop < drops; ++drop) {
            if (drop > 0) {
                sim = std::make_unique<SimProcess>(dir.path(), QStringList{"--device", "17:10C"});
                QVERIFY(sim->waitReady());
            }
            Guarded(dialogs, [&] { main.Core().Exchange->SendFrame("11", "04", "00010002"); });
            // The request is out; the line goes before its answer can.
            ::kill(sim->process.processId(), SIGKILL);
            QVERIFY(sim->process.waitForFinished(10000));
            QTRY_COMPARE_WITH_TIMEOUT(int(dialogs.messages().size()), drop + 1, 10000);
        }
        // The window of the last sends runs out: a second report of a loss would have come by
        // then, and the next send opens a window of its own. A send late in a running window
        // loses its answer when the window closes the port, as it must.
        QTRY_VERIFY_WITH_TIMEOUT(!main.Core().Exchange->TimeOut()->Enabled(), 10000);
        QCOMPARE(int(dialogs.messages().size()), drops); // once each time, never more

        // The line is back: the next send opens it again and is answered.
        sim = std::make_unique<SimProcess>(dir.path(), QStringList{"--device", "17:10C"});
        QVERIFY(sim->waitReady());
        const int before = answers;
        Guarded(dialogs, [&] { main.Core().Exchange->SendFrame("11", "04", "00010002"); });
        QTRY_COMPARE_WITH_TIMEOUT(answers, before + 1, 10000);
        qInfo("%d lines pulled mid-exchange: each reported once (%s), the next send answered", drops,
              qPrintable(dialogs.messages().value(0)));
    }

    void aDeviceThatNeverGoesQuietIsCountedNotKeptAndTheNextPollWorks() {
        // Three seconds without a pause at 115200 bit/s: about 34,000 bytes.
        SimWindow rig({"--device", "17:10C:1234567", "--baud", "115200", "--stream", "17:3"}, 10);
        QVERIFY(rig.simReady());
        SimProcess& sim = rig.sim;
        TMain& main = rig.main();
        int decoded = 0;
        main.Core().Exchange->DecodeAnswer = [&](const QString& a, const QString& f, const QString& d) {
            ++decoded;
            main.Core().Decoder->DecodeAnswer(a, f, d);
        };

        QElapsedTimer sinceRequest;
        sinceRequest.start();
        PollAddress(main, "17");
        // The window closes the port while the device still talks; the run is logged once it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!main.Core().Exchange->TimeOut()->Enabled(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!Find<LogListBox>(main, "ListBox1")->Lines().filter("RX: ").isEmpty(), 10000);
        // The rest of the stream goes by with the port closed: three seconds from the answer.
        QTRY_VERIFY_WITH_TIMEOUT(sinceRequest.elapsed() > 4500, 10000);
        QCOMPARE(decoded, 0);
        // A pause of the machine (a virtual one above all) can stop the bytes for longer than the
        // idle gap, and the run arrives as several answers: each is kept to one frame and counted,
        // and none is decoded.
        const QStringList rx = Find<LogListBox>(main, "ListBox1")->Lines().filter("RX: ");
        QVERIFY(!rx.isEmpty());
        const QString mark = ExchangeCycle::DroppedBytesMark.section('%', 0, 0);
        for (const QString& line : rx)
            QVERIFY2(line.contains(mark) || line.contains(ExchangeCycle::ChecksumErrorMark),
                     qPrintable(line.right(80)));
        QVERIFY2(rx[0].contains(mark), qPrintable(rx[0].right(80)));
        // Only a frame's worth is kept and shown; the rest is a count.
        const QString shown = rx[0].section("RX: ", 1).section(mark, 0, 0);
        QCOMPARE(shown.split(' ', Qt::SkipEmptyParts).size(), 256);
        qint64 dropped = 0;
        for (const QString& line : rx)
            dropped += line.section(mark, 1).section(' ', 0, 0).toLongLong();
        QVERIFY2(dropped > 5000, qPrintable(rx[0].right(80)));
        QVERIFY(main.Core().Exchange->RxBytes.isEmpty());

        // The first exchange after the stream is the device's answer alone, nothing glued to it.
        const int linesBefore = Find<LogListBox>(main, "ListBox1")->Count();
        PollAddress(main, "17");
        QTRY_COMPARE_WITH_TIMEOUT(Find<TAlignEdit>(main, "EditSN")->Text(), QString("1234567"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main.Core().State.PollActive, 10000);
        QVERIFY(Find<LogListBox>(main, "ListBox1")->Lines().mid(linesBefore).filter(ExchangeCycle::ChecksumErrorMark).isEmpty());
        QVERIFY(sim.stop());
        qInfo("stream: %lld bytes counted past the kept 256 in %d answer line(s); %s", dropped,
              int(rx.size()),
              qPrintable(QString::fromLocal8Bit(sim.process.readAllStandardError()).trimmed()));
    }
};

QTEST_MAIN(LineFaultCampaignTest)
#include "line_fault_campaign_test.moc"
