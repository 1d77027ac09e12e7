// The exchange cycle inside the real main window, against the in-process simulator.
#include "find_control.h"
#include "main_rig.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "platform/comm32.h"
#include "platform/error_explanation_rules.h"
#include "platform/handler_guard.h"
#include "platform/ttimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

struct Decoded {
    QString address, function, data;
};

}  // namespace

class ExchangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainRig> rig;
    QList<Decoded> decoded;

    void send(const QString& a, const QString& f, const QString& d) {
        Guarded(rig->dialogs, [&] { rig->main->Core().Exchange->SendFrame(a, f, d); });
    }
    // The answer bytes shown in the log's answer lines, marks left out.
    int loggedRxBytes() const {
        int bytes = 0;
        for (const QString& line : rig->log().filter("RX: "))
            bytes += int(line.mid(4)
                             .section(ExchangeCycle::ChecksumErrorMark, 0, 0)
                             .split(' ', Qt::SkipEmptyParts)
                             .size());
        return bytes;
    }

private slots:
    void init() {
        rig = std::make_unique<MainRig>();
        rig->bus.addDevice(0x01, SimModel::Korvanta10C, 1234567);
        decoded.clear();
        rig->main->Core().Exchange->DecodeAnswer = [this](const QString& a, const QString& f, const QString& d) {
            decoded.append({a, f, d});
        };
    }
    void cleanup() { rig.reset(); }

    void registerReadGoesOutFramedAndLogged() {
        send("01", "04", "00010002");
        QCOMPARE(rig->wire(), QStringList{"010400010002200B"});
        QCOMPARE(rig->log().value(0), QString("TX:  010400010002200B"));
        QTRY_COMPARE(decoded.size(), 1);
        QCOMPARE(rig->log().size(), 2);
        QVERIFY(rig->log().at(1).startsWith("RX:  01 04 04 01 04 00 00 "));
        QCOMPARE(decoded[0].address, QString("01"));
        QCOMPARE(decoded[0].function, QString("04"));
        QVERIFY(decoded[0].data.startsWith("0401040000"));
        QCOMPARE(decoded[0].data.size(), 14);  // count, four data bytes, two checksum bytes
        QVERIFY(rig->dialogs.messages().isEmpty());
    }

    void chunksMakeOneAnswerOrSeveral_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("answers");
        QTest::newRow("one piece") << 0 << 0 << 1;
        QTest::newRow("pieces closer than the idle gap") << 3 << 3 << 1;
        QTest::newRow("pieces further apart") << 60 << 3 << 3;
        // A USB adapter that holds bytes for its latency timer (16 ms by default) splits an answer
        // into reads that far apart or more: the driver's low-latency mode, asked for when the
        // port opens, is what keeps it whole. 16 ms itself is the edge of the idle gap, which a
        // slow (sanitized) build may cross either way.
        QTest::newRow("two reads 25 ms apart") << 25 << 5 << 2;
    }
    void chunksMakeOneAnswerOrSeveral() {
        QFETCH(int, gapMs);
        QFETCH(int, chunk);
        QFETCH(int, answers);
        SimDevice* device = rig->bus.device(0x01);
        device->faults.chunkSize = chunk;
        device->faults.chunkGapMs = gapMs;
        send("01", "04", "00010002");  // nine answer bytes
        // Every piece has come once all nine bytes are in logged lines.
        QTRY_COMPARE_WITH_TIMEOUT(loggedRxBytes(), 9, 10000);
        QStringList rx = rig->log().filter("RX: ");
        QCOMPARE(rx.size(), answers);
        if (answers == 1) {
            QCOMPARE(decoded.size(), 1);
        } else {
            // Pieces on their own fail the checksum: logged and marked, never decoded.
            QVERIFY(decoded.isEmpty());
            for (const QString& line : rx)
                QVERIFY(line.endsWith(ExchangeCycle::ChecksumErrorMark));
        }
    }

    void wrongChecksumIsLoggedMarkedAndNotDecoded() {
        rig->bus.device(0x01)->faults.badCrc = true;
        send("01", "04", "00010002");
        QTRY_COMPARE(rig->log().size(), 2);
        QVERIFY(rig->log().at(1).endsWith(ExchangeCycle::ChecksumErrorMark));
        QTest::qWait(50);
        QVERIFY(decoded.isEmpty());
    }

    void awaitingIdentKeepsTheFunctionInTheData() {
        rig->main->Core().State.AwaitingIdent = true;
        send("01", "2B", "");
        QTRY_COMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0].address, QString("01"));
        QCOMPARE(decoded[0].function, QString("BadVersion2B"));
        QVERIFY(decoded[0].data.startsWith("2B0C3D02"));
    }

    void bytesArrivingDuringTheAnswerStepBeginTheNextAnswer() {
        // A late chunk lands while the end-of-answer step handles pending events.
        ExchangeCycle* ex = rig->main->Core().Exchange;
        ex->Delay()->OnTimer = nullptr;  // the steps are driven by hand here
        ex->Comm32ReceiveData(QByteArray::fromHex("01040401040000BBB9"));
        bool injected = false;
        QTimer::singleShot(0, [&] {
            injected = true;
            ex->Comm32ReceiveData(QByteArray::fromHex("01"));
        });
        ex->DelayTimer();
        QVERIFY(injected);
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(ex->RxBytes, QByteArray::fromHex("01"));
        ex->DelayTimer();
        QCOMPARE(decoded.size(), 1);  // the single byte fails the checksum
        QStringList rx = rig->log().filter("RX: ");
        QCOMPARE(rx.size(), 2);
        QCOMPARE(rx[0], QString("RX:  01 04 04 01 04 00 00 BB B9"));
        QCOMPARE(rx[1], "RX:  01" + ExchangeCycle::ChecksumErrorMark);
        // A step that finds nothing new logs and decodes nothing.
        ex->DelayTimer();
        QCOMPARE(rig->log().filter("RX: ").size(), 2);
        QCOMPARE(ex->AnswerReceived, 1);
    }

    void aTickDuringTheAnswerStepWaitsForIt() {
        // Delay ticks again while the step handles events: the newer answer is decoded after the
        // older one, never inside it.
        ExchangeCycle* ex = rig->main->Core().Exchange;
        ex->Delay()->OnTimer = nullptr;
        ex->Comm32ReceiveData(QByteArray::fromHex("01040401040000BBB9"));
        QTimer::singleShot(0, [&] {
            ex->Comm32ReceiveData(QByteArray::fromHex("01600214056903"));
            ex->DelayTimer();
            QVERIFY(decoded.isEmpty());
        });
        ex->DelayTimer();
        QCOMPARE(decoded.size(), 2);
        QCOMPARE(decoded[0].function, QString("04"));
        QCOMPARE(decoded[1].function, QString("60"));
        QCOMPARE(rig->log().filter("RX: "),
                 (QStringList{"RX:  01 04 04 01 04 00 00 BB B9", "RX:  01 60 02 14 05 69 03"}));
    }

    void aLineThatNeverGoesQuietIsCountedNotKept() {
        ExchangeCycle* ex = rig->main->Core().Exchange;
        ex->Delay()->OnTimer = nullptr;
        QByteArray all;
        for (int chunk = 0; chunk < 400; ++chunk) {
            QByteArray bytes(32, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(chunk + i);
            all += bytes;
            ex->Comm32ReceiveData(bytes);
            QVERIFY(ex->RxBytes.size() <= ExchangeCycle::MaxAnswerBytes);
        }
        QCOMPARE(ex->RxBytes, all.left(ExchangeCycle::MaxAnswerBytes));
        ex->DelayTimer();
        QCOMPARE(rig->log().filter("RX: "),
                 QStringList{"RX: " + SpacedText(all.left(256)) + ExchangeCycle::DroppedBytesMark.arg(400 * 32 - 256)});
        QVERIFY(decoded.isEmpty());
        // The next run starts afresh.
        ex->Comm32ReceiveData(QByteArray::fromHex("01040401040000BBB9"));
        QCOMPARE(ex->RxDropped, 0);
        ex->DelayTimer();
        QCOMPARE(decoded.size(), 1);
    }

    void rxHexHoldsEveryByteOnceButStaysBounded() {
        ExchangeCycle* ex = rig->main->Core().Exchange;
        ex->RxHex.clear();
        ex->Comm32ReceiveData(QByteArray::fromHex("0102"));
        ex->Comm32ReceiveData(QByteArray::fromHex("03"));
        QCOMPARE(ex->RxHex, QString("010203"));
        ex->Comm32ReceiveData(QByteArray(1000, '\x55'));
        QCOMPARE(ex->RxHex.size(), ExchangeCycle::RxHexLimitDigits);
        QVERIFY(ex->RxHex.startsWith("0102035555"));
    }

    void timeOutClosesThePortOneWindowAfterTheFirstSend() {
        rig->bus.device(0x01)->faults.lateMs = 900;
        rig->bus.device(0x01)->faults.onlyFunction = 0x2B;
        QElapsedTimer clock;
        clock.start();
        send("01", "04", "00010002");
        QVERIFY(rig->transport->isOpen());
        QTest::qWait(1500 - static_cast<int>(clock.elapsed()));
        send("01", "2B", "");  // answered 900 ms later, after the window has closed
        QTRY_VERIFY_WITH_TIMEOUT(!rig->transport->isOpen(), 10000);
        // Not before the window; that the second send did not restart it shows in its lost
        // answer, due 500 ms after the window's end.
        const qint64 closedAt = clock.elapsed();
        QVERIFY2(closedAt >= 1990, qPrintable(QString::number(closedAt)));
        QVERIFY(!rig->main->Core().State.PollActive);
        QTest::qWait(1000);
        QCOMPARE(rig->log().filter("RX: ").size(), 1);  // the 2B answer was lost with the port

        // The next request opens the port again.
        send("01", "04", "00010002");
        QVERIFY(rig->transport->isOpen());
        QCOMPARE(rig->transport->openCount(), 2);
    }

    void noComPort() {
        rig->transport->setAvailablePorts({});
        rig->main->Core().State.PollActive = true;
        send("01", "04", "00010002");
        QCOMPARE(rig->dialogs.messages(), QStringList{NoComPortMessage});
        QVERIFY(rig->log().isEmpty());
        QVERIFY(rig->wire().isEmpty());
        QVERIFY(rig->main->Core().Exchange->TimeOut()->Enabled());
        QTRY_VERIFY_WITH_TIMEOUT(!rig->main->Core().State.PollActive, 10000);
    }

    void anOpenPortIsNotListedAgainBeforeEachSend() {
        send("01", "04", "00010002");
        QVERIFY(rig->transport->isOpen());
        // Listing the ports is slow on Linux; while the port is open it proves itself.
        rig->transport->setAvailablePorts({});
        send("01", "04", "00010002");
        QVERIFY(rig->dialogs.messages().isEmpty());
        QCOMPARE(rig->wire().size(), 2);
        QCOMPARE(rig->transport->openCount(), 1);
    }

    void nonHexRequestRaisesTheConversionErrorAndSendsNothing() {
        send("01", "04", "0G01");
        QCOMPARE(rig->dialogs.messages(), QStringList{"'$0G' is not a valid integer value"});
        QVERIFY(rig->log().isEmpty());
        QVERIFY(rig->wire().isEmpty());
        QVERIFY(!rig->transport->isOpen());
    }

    void tooLongRequestIsRefused() {
        send("01", "10", QString(2 * 252, 'A'));  // 254 bytes before the checksum: fits
        QCOMPARE(rig->wire().size(), 1);
        send("01", "10", QString(2 * 253, 'A'));
        QCOMPARE(rig->dialogs.messages(), QStringList{ExchangeCycle::TooLongMessage});
        QCOMPARE(rig->wire().size(), 1);
        QCOMPARE(rig->log().filter("TX:").size(), 1);
    }

    void portThatCannotBeOpened() {
        rig->transport->setOpenFailure(OpenFailure::CannotOpen);
        send("01", "04", "00010002");
        // The component's text, then what to do on this port.
        QCOMPARE(rig->dialogs.messages(), QStringList{"Oшибка открытия com порта!\n" +
                                                      PortOpenAdvice("SIM", OpenFailure::CannotOpen)});
        QVERIFY(rig->log().isEmpty());
    }

    void deviceGoneClosesThePortAndTheNextSendReopens() {
        send("01", "04", "00010002");
        QTRY_COMPARE(decoded.size(), 1);
        rig->transport->deviceGone("Input/output error");
        QVERIFY(!rig->transport->isOpen());
        // The system's text, then a Russian line naming the port and saying what to do.
        QTRY_COMPARE(rig->dialogs.messages(),
                     QStringList{"Input/output error\n" + PortFailureAdvice("SIM", "Input/output error")});
        QVERIFY(PortFailureAdvice("SIM", "Input/output error").contains("Подключите его снова"));
        send("01", "04", "00010002");
        QVERIFY(rig->transport->isOpen());
        QTRY_COMPARE(decoded.size(), 2);
        QCOMPARE(rig->dialogs.messages().size(), 1);
    }

    void clearEmptiesTheLogOnly() {
        send("01", "04", "00010002");
        QTRY_COMPARE(rig->log().size(), 2);
        rig->main->Button1Click();
        QVERIFY(rig->log().isEmpty());
        send("01", "04", "00010002");
        QTRY_COMPARE(rig->log().size(), 2);
        QVERIFY(rig->log().at(0).startsWith("TX:  "));
    }
};

QTEST_MAIN(ExchangeTest)
#include "exchange_test.moc"
