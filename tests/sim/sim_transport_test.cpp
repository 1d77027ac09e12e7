// The in-process transport: answers through the event loop, at the line's pace, dropped with a
// closed port; and the port behaviour a test can switch.
#include "core_application.h"
#include "link/frame.h"
#include "sim/sim_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

QByteArray frame(const char* body) {
    return withCrc(QByteArray::fromHex(body));
}

class SimTransportTest : public testing::Test {
protected:
    // The event loop needs a QCoreApplication, created once for the whole suite.
    static void SetUpTestSuite() {
        EnsureCoreApplication();
    }

    // bus is declared before transport, so it is constructed first and already exists when
    // transport is built on it.
    SimTransportTest() : transport(bus) {
        bus.addDevice(0x11);
        // Collects every piece and records, by clock, when the first one arrived.
        transport.onReceived = [this](const QByteArray& piece) {
            pieces.append(piece);
            if (pieces.size() == 1)
                firstPieceMs = clock.elapsed();
        };
    }

    // Handles events until `count` pieces came or `ms` passed.
    void waitForPieces(int count, int ms = 1000) {
        QElapsedTimer waited;
        waited.start();
        // processEvents waits at most 5 ms per turn, so the timeout is checked often.
        while (pieces.size() < count && waited.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    SimBus bus;
    SimTransport transport;
    QList<QByteArray> pieces;
    QElapsedTimer clock;
    qint64 firstPieceMs = -1;
};

TEST_F(SimTransportTest, AnswerBytesComeThroughTheEventLoopAsTheyCrossTheLine) {
    ASSERT_EQ(transport.open(LineSettings{}), OpenFailure::None);
    clock.start();
    ASSERT_TRUE(transport.write(frame("110400010002")));
    // Nothing arrives inside write; answers come only through the event loop.
    EXPECT_TRUE(pieces.isEmpty());
    // Register 1 reads 0x1104 (address 0x11, speed code 04) and register 2 reads 0x0000.
    const QByteArray answer = frame("11040411040000");
    QElapsedTimer waited;
    waited.start();
    while (pieces.join().size() < answer.size() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 lastPieceMs = clock.elapsed();
    EXPECT_EQ(pieces.join(), answer);
    // The first byte after 8 request characters of 10 bits at 9600 bit/s, the device's 2 ms and
    // its own character; the last after all 9 answer characters.
    EXPECT_GT(pieces.size(), 1);
    // 8 × 1.04 ms + 2 ms + 1.04 ms is about 11.4 ms.
    EXPECT_GE(firstPieceMs, 11);
    // 8 × 1.04 + 2 + 9 × 1.04 is about 19.7 ms.
    EXPECT_GE(lastPieceMs, 19);
    // The bus saw the request exactly once.
    EXPECT_EQ(bus.requests(), QList<QByteArray>{frame("110400010002")});
}

TEST_F(SimTransportTest, ChunkedAnswerArrivesInItsPieces) {
    bus.device(0x11)->faults.chunkSize = 4;
    bus.device(0x11)->faults.chunkGapMs = 5;
    // setWireTime(false) drops the character timing, so only the chunking splits the answer.
    transport.setWireTime(false);
    transport.open(LineSettings{});
    transport.write(frame("110400010002"));
    waitForPieces(3);
    // Nine bytes in pieces of 4 give pieces of 4, 4 and 1.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 4);
    EXPECT_EQ(pieces[2].size(), 1);
    EXPECT_EQ(pieces[0] + pieces[1] + pieces[2], frame("11040411040000"));
}

TEST_F(SimTransportTest, ClosingLosesTheAnswerOnItsWay) {
    transport.open(LineSettings{});
    transport.write(frame("110400010002"));
    // Closing before the answer is due loses it, and the reopened port gets nothing within 100 ms.
    transport.close();
    transport.open(LineSettings{});
    waitForPieces(1, 100);
    EXPECT_TRUE(pieces.isEmpty());
}

TEST_F(SimTransportTest, BytesWrittenWhileClosedNeverReachTheLine) {
    // A write to a closed port fails and never reaches the bus, so register 2 stays 0.
    EXPECT_FALSE(transport.write(frame("110600028001")));
    EXPECT_TRUE(bus.requests().isEmpty());
    EXPECT_EQ(bus.device(0x11)->register2(), 0x0000);
}

TEST_F(SimTransportTest, OpenRecordsTheSettingsOrFailsAsSet) {
    LineSettings settings;
    settings.port = "SIM";
    settings.baudRate = 19200;
    settings.parity = ParitySetting::pEven;
    transport.setOpenFailure(OpenFailure::NotCommHandle);
    // A failed open leaves the port closed and is not counted in openCount.
    EXPECT_EQ(transport.open(settings), OpenFailure::NotCommHandle);
    EXPECT_FALSE(transport.isOpen());
    EXPECT_EQ(transport.openCount(), 0);

    transport.setOpenFailure(OpenFailure::None);
    EXPECT_EQ(transport.open(settings), OpenFailure::None);
    EXPECT_TRUE(transport.isOpen());
    EXPECT_EQ(transport.openCount(), 1);
    EXPECT_EQ(transport.settings().port, "SIM");
    EXPECT_EQ(transport.settings().baudRate, 19200);
    EXPECT_EQ(transport.settings().parity, ParitySetting::pEven);

    settings.baudRate = 4800;
    transport.setApplyResult(false);
    EXPECT_FALSE(transport.apply(settings));
    // A failed apply keeps the old settings.
    EXPECT_EQ(transport.settings().baudRate, 19200);
    transport.setApplyResult(true);
    EXPECT_TRUE(transport.apply(settings));
    EXPECT_EQ(transport.settings().baudRate, 4800);
}

TEST_F(SimTransportTest, DeviceGoneClosesThenReports) {
    transport.open(LineSettings{});
    QString reported;
    bool openWhenReported = true;
    transport.onFailure = [&](const QString& text) {
        reported = text;
        openWhenReported = transport.isOpen();
    };
    // deviceGone closes the port before reporting, so the handler already sees it closed.
    transport.deviceGone();
    EXPECT_EQ(reported, "Input/output error");
    EXPECT_FALSE(openWhenReported);
    EXPECT_EQ(transport.closeCount(), 1);
}

TEST_F(SimTransportTest, PortListIsSettable) {
    // By default the list holds only SIM, whatever port is asked for.
    EXPECT_EQ(transport.availablePorts("COM1"), QStringList{"SIM"});
    transport.setAvailablePorts({});
    // An emptied list stays empty.
    EXPECT_TRUE(transport.availablePorts("SIM").isEmpty());
}

} // namespace
