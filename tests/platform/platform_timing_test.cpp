/*
 * Tests TTimer and the wait helpers with a real Qt event loop. remainingMs looks at the QTimer
 * inside a TTimer to see whether a tick is due and how soon. The tests check that repeating an
 * unchanged value does nothing. A new interval restarts only a running timer, and zero stops it.
 * No tick comes sooner than MinimumPeriodMs, and each tick calls OnTimer and emits fired. WaitMs
 * blocks without handling events, which ProcessMessages then delivers.
 */
#include "platform/events.h"
#include "platform/ttimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// How long until the timer's next tick is due, from the timer it runs on; -1 when it is stopped.
int remainingMs(const TTimer& timer) {
    // Takes the first QTimer child of the TTimer.
    const QTimer* inner = timer.findChild<QTimer*>();
    return inner && inner->isActive() ? inner->remainingTime() : -1;
}

} // namespace

class PlatformTimingTest : public QObject {
    Q_OBJECT

private slots:
    void settingTheSameValueChangesNothing() {
        TTimer timer(nullptr, 200, true);
        // After 80 of 200 ms about 120 ms remain; a restart would put it back near 200, above the
        // 160 limit.
        WaitMs(80);
        timer.SetInterval(200);
        timer.SetEnabled(true);
        QVERIFY2(remainingMs(timer) <= 160, "the running count was restarted");
        QVERIFY(remainingMs(timer) >= 0);

        timer.SetEnabled(false);
        timer.SetEnabled(false);
        QCOMPARE(remainingMs(timer), -1);
    }

    void newIntervalRestartsARunningTimerOnly() {
        // Bounded by the time since just before the change, which a busy machine only lengthens.
        TTimer timer(nullptr, 200, true);
        WaitMs(80);
        QElapsedTimer sinceChange;
        sinceChange.start();
        timer.SetInterval(300);
        // With 300 set, at least 300 minus the milliseconds since just before the change must
        // remain, less 1 for rounding.
        QVERIFY(remainingMs(timer) >= 300 - sinceChange.elapsed() - 1);

        TTimer stopped(nullptr, 200, false);
        stopped.SetInterval(100);
        // Changing the interval of a stopped timer must not start it.
        QCOMPARE(remainingMs(stopped), -1);
        sinceChange.restart();
        stopped.SetEnabled(true);
        QVERIFY(remainingMs(stopped) >= 100 - sinceChange.elapsed() - 1);
    }

    void intervalZeroNeverFires() {
        TTimer timer(nullptr, 0, true);
        QSignalSpy spy(&timer, &TTimer::fired);
        // spy.wait returns false when no fired signal arrives within 100 ms.
        QVERIFY(!spy.wait(100));
        QCOMPARE(remainingMs(timer), -1);

        timer.SetInterval(20);
        QVERIFY(spy.wait(1000));
        timer.SetInterval(0);
        // Setting 0 on a running timer stops it, so the count taken now must not grow during the
        // next 60 ms.
        const qsizetype ticks = spy.count();
        QTest::qWait(60);
        QCOMPARE(spy.count(), ticks);
    }

    void noTickSoonerThanTenMilliseconds_data() {
        QTest::addColumn<int>("interval");
        QTest::newRow("1 ms") << 1;
        QTest::newRow("2 ms") << 2;
        QTest::newRow("10 ms") << 10;
    }
    void noTickSoonerThanTenMilliseconds() {
        QFETCH(int, interval);
        TTimer timer(nullptr, interval, false);
        QSignalSpy spy(&timer, &TTimer::fired);
        QElapsedTimer clock;
        qint64 firstTickNs = -1;
        timer.OnTimer = [&] {
            if (firstTickNs < 0)
                firstTickNs = clock.nsecsElapsed();
        };
        clock.start();
        // Time is measured from before the timer is enabled, in nanoseconds, so even a 1 ms
        // interval must wait at least MinimumPeriodMs.
        timer.SetEnabled(true);
        // A real event loop, which wakes for the timer as early as the timer allows.
        QVERIFY(spy.wait(2000));
        QVERIFY2(firstTickNs >= qint64(TTimer::MinimumPeriodMs) * 1000000,
                 qPrintable(QString::number(firstTickNs / 1e6) + " ms"));
    }

    void repeatsUntilDisabledWithHandlerAndSignalOnEachTick() {
        TTimer timer(nullptr, 10, true);
        QSignalSpy spy(&timer, &TTimer::fired);
        int ticks = 0;
        timer.OnTimer = [&] {
            // Disabling from inside the handler must stop further ticks.
            if (++ticks == 3)
                timer.SetEnabled(false);
        };
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 10000);
        QTest::qWait(60);
        QCOMPARE(ticks, 3);
        // The signal count equal to the handler count shows fired is emitted once per tick.
        QCOMPARE(spy.count(), 3);
    }

    void waitBlocksWithoutEventsProcessMessagesHandlesThem() {
        bool delivered = false;
        // A zero-delay single shot is only queued; it runs when events are next processed.
        QTimer::singleShot(0, this, [&] { delivered = true; });
        QElapsedTimer clock;
        clock.start();
        WaitMs(30);
        QVERIFY(clock.elapsed() >= 30);
        QVERIFY(!delivered);
        ProcessMessages();
        QVERIFY(delivered);
    }
};

QTEST_GUILESS_MAIN(PlatformTimingTest)
#include "platform_timing_test.moc"
