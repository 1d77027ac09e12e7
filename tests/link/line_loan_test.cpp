// A loan of the line from the exchange, on the core alone: the exchange over the in-process
// simulator, without a window.
#include "scripted_dialogs.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/line_loan.h"
#include "link/shared_state.h"
#include "platform/comm32.h"
#include "platform/handler_guard.h"
#include "sim/sim_bus.h"
#include "sim/sim_transport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QByteArray ReadFive = WithChecksum(QByteArray::fromHex("050400010001"));
// Address, function, count, one register and the checksum.
constexpr int AnswerBytes = 7;

// An exchange on a port whose one device, at 5, answers at any speed.
struct Line {
    SimBus bus;
    SimTransport* transport;
    TComm32 comm;
    SharedState state;
    ScriptedDialogs dialogs;
    ExchangeCycle exchange;
    QStringList log;
    QList<QString> decoded; // the addresses of the answers the exchange decoded

    Line()
        : transport(new SimTransport(bus)), comm(std::unique_ptr<SerialTransport>(transport)),
          exchange(comm, state, dialogs) {
        bus.addDevice(5);
        comm.SetCommPort("SIM");
        comm.SetBaudRate(9600);
        QObject::connect(&exchange, &ExchangeCycle::lineLogged, [this](const QString& line) { log << line; });
        exchange.DecodeAnswer = [this](const QString& a, const QString&, const QString&) { decoded << a; };
    }
    // A request of the exchange's own, answered and decoded.
    bool exchangeAnswers() {
        const qsizetype before = decoded.size();
        Guarded(dialogs, [this] { exchange.SendFrame("05", "04", "00010001"); });
        return QTest::qWaitFor([&] { return decoded.size() > before; }, 5000);
    }
};

} // namespace

class LineLoanTest : public QObject {
    Q_OBJECT

private slots:
    void theBorrowerHasTheAnswersAndThePortComesBackAsItWas_data() {
        QTest::addColumn<bool>("foundOpen");
        QTest::addColumn<bool>("insideAHold");
        QTest::newRow("port closed") << false << false;
        QTest::newRow("port open") << true << false;
        // The scan dialog holds the line while it is up; each scan borrows it inside that hold.
        QTest::newRow("inside the same user's hold") << false << true;
    }
    void theBorrowerHasTheAnswersAndThePortComesBackAsItWas() {
        QFETCH(bool, foundOpen);
        QFETCH(bool, insideAHold);
        Line line;
        if (foundOpen)
            line.comm.Open();
        std::optional<LineHold> hold;
        if (insideAHold)
            hold.emplace(line.exchange.Line(), LineUser::Scan);
        QByteArray borrowed;
        {
            LineLoan loan(line.exchange, LineUser::Scan, [&](const QByteArray& bytes) { borrowed += bytes; });
            QVERIFY(loan.Granted());
            QCOMPARE(line.exchange.Line().Holder(), LineUser::Scan);
            loan.Open();
            loan.SetBaudRate(19200);
            QVERIFY(loan.Transmit(ReadFive));
            QTRY_COMPARE(borrowed.size(), AnswerBytes);
            QCOMPARE(line.bus.requests(), QList<QByteArray>{ReadFive});
            // Nothing of it reached the exchange or its log.
            QVERIFY(line.log.isEmpty());
            QVERIFY(line.exchange.RxBytes.isEmpty());
        }
        QCOMPARE(line.comm.BaudRate(), 9600);
        QCOMPARE(line.comm.Connected(), foundOpen);
        QCOMPARE(line.exchange.Line().Holder(), insideAHold ? LineUser::Scan : LineUser::None);
        // The exchange has its answers again.
        hold.reset();
        QVERIFY(line.exchangeAnswers());
        QCOMPARE(borrowed.size(), AnswerBytes);
    }

    void aSecondBorrowerIsRefusedAndTouchesNothing_data() {
        QTest::addColumn<bool>("shut");
        QTest::newRow("another user holds the line") << false;
        QTest::newRow("the window has closed") << true;
    }
    void aSecondBorrowerIsRefusedAndTouchesNothing() {
        QFETCH(bool, shut);
        Line line;
        if (shut)
            line.exchange.Shut();
        else
            line.exchange.Line().Take(LineUser::Upload);
        QSignalSpy refused(&line.exchange.Line(), &LineUse::refused);
        bool called = false;
        {
            LineLoan loan(line.exchange, LineUser::Scan, [&](const QByteArray&) { called = true; });
            QVERIFY(!loan.Granted());
            QCOMPARE(refused.size(), 1);
            loan.Open();
            loan.SetBaudRate(19200);
            QVERIFY(!loan.Transmit(ReadFive));
        }
        QVERIFY(line.bus.requests().isEmpty());
        QVERIFY(!line.comm.Connected());
        QCOMPARE(line.comm.BaudRate(), 9600);
        QCOMPARE(line.exchange.Line().Holder(), shut ? LineUser::None : LineUser::Upload);
        if (shut)
            return;
        line.exchange.Line().Give(LineUser::Upload);
        QVERIFY(line.exchangeAnswers());
        QVERIFY(!called);
    }

    // The borrower's request is no request of the exchange's: bytes the exchange takes after the
    // loan get no response time measured from it, and are not taken for its echo.
    void whatALoanSentLeavesTheExchangeAsItWas() {
        Line line;
        ExchangeOptions options;
        options.responseTimes = true;
        options.echo = true;
        line.exchange.SetOptions(options);
        {
            QByteArray borrowed;
            LineLoan loan(line.exchange, LineUser::Scan, [&](const QByteArray& bytes) { borrowed += bytes; });
            loan.Open();
            QVERIFY(loan.Transmit(ReadFive));
            QTRY_COMPARE(borrowed.size(), AnswerBytes);
        }
        line.exchange.Comm32ReceiveData(ReadFive);
        line.exchange.EndAnswer();
        QCOMPARE(line.log, QStringList{"RX: " + SpacedText(ReadFive)});
    }
};

QTEST_GUILESS_MAIN(LineLoanTest)
#include "line_loan_test.moc"
