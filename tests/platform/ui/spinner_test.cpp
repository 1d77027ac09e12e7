/*
 * Checks that Spinner's arrow buttons move Position within SetMin and SetMax and call OnClick only
 * when the position really moved, with the new position already set when it runs. SetPosition
 * clamps silently and never calls OnClick.
 */
#include "platform/ui/spinner.h"

#include <QToolButton>
#include <QtTest>

class TUpDownTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsStepWithinTheRangeAndReportOnlyRealSteps() {
        Spinner spinner;
        spinner.SetMin(0);
        spinner.SetMax(255);
        spinner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spinner));
        QList<bool> clicks;
        QList<int> positions;
        spinner.OnClick = [&](bool up) {
            clicks << up;
            positions << spinner.Position();
        };

        spinner.SetPosition(254);
        // From 254 the first up reaches 255 and is reported; the second is already at the maximum
        // and reports nothing, so the down reports false at 254.
        QTest::mouseClick(spinner.UpButton(), Qt::LeftButton);
        QTest::mouseClick(spinner.UpButton(), Qt::LeftButton);
        QTest::mouseClick(spinner.DownButton(), Qt::LeftButton);
        QCOMPARE(clicks, (QList<bool>{true, false}));
        QCOMPARE(positions, (QList<int>{255, 254}));

        clicks.clear();
        spinner.SetPosition(1);
        // From 1 only the first down moves; the second would pass 0 and is not reported.
        QTest::mouseClick(spinner.DownButton(), Qt::LeftButton);
        QTest::mouseClick(spinner.DownButton(), Qt::LeftButton);
        QCOMPARE(clicks, (QList<bool>{false}));
        QCOMPARE(spinner.Position(), 0);
    }

    void programPositionIsKeptInRangeAndRunsNothing() {
        Spinner spinner;
        // The minimum is left alone, and clamping -4 to 0 shows that its default is 0.
        spinner.SetMax(255);
        int clicks = 0;
        spinner.OnClick = [&](bool) { ++clicks; };
        spinner.SetPosition(300);
        QCOMPARE(spinner.Position(), 255);
        spinner.SetPosition(-4);
        QCOMPARE(spinner.Position(), 0);
        spinner.SetPosition(10);
        QCOMPARE(spinner.Position(), 10);
        QCOMPARE(clicks, 0);
    }
};

QTEST_MAIN(TUpDownTest)
#include "spinner_test.moc"
