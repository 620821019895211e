#include "plot/LineGaps.h"

#include <QTest>

#include <cmath>

// Where a plotted line breaks: a table of sample-time series with the gaps each must show,
// and the break points put into a recorded series.
class TestLineGaps : public QObject
{
    Q_OBJECT

private slots:
    void breaksOnlyAtGaps_data();
    void breaksOnlyAtGaps();
    void resetForgetsThePeriod();
    void recordedSeriesGetsABreakPointPerGap();
    void recordedSeriesWithoutGapsStaysAsItIs();
};

namespace {

// Times of aCount samples aPeriod apart, starting at aStart.
QList<double> steady(double aStart, double aPeriod, int aCount)
{
    QList<double> keys;
    for (int i = 0; i < aCount; ++i)
        keys << aStart + i * aPeriod;
    return keys;
}

} // namespace

void TestLineGaps::breaksOnlyAtGaps_data()
{
    QTest::addColumn<QList<double>>("keys");
    QTest::addColumn<QList<int>>("gapsBefore");   // indices of the samples a break precedes

    QTest::newRow("steady 100 Hz") << steady(1000.0, 0.01, 50) << QList<int>{};
    QTest::newRow("stall of 3 s at 100 Hz") << (steady(1000.0, 0.01, 20) + steady(1003.2, 0.01, 20))
                                           << QList<int>{20};
    QTest::newRow("two gaps at 1000 Hz") << (steady(0.0, 0.001, 10) + steady(0.5, 0.001, 10) + steady(2.0, 0.001, 5))
                                        << QList<int>{10, 20};

    // The time base moves at most 10 % off the period per sample; a single bad stamp gives an
    // interval of up to three periods. Neither is missing data worth a break.
    QList<double> jitter;
    double t = 0.0;
    for (int i = 0; i < 40; ++i) {
        jitter << t;
        t += (i % 2 ? 0.011 : 0.009);
    }
    QTest::newRow("clamped jitter") << jitter << QList<int>{};
    QTest::newRow("three periods") << (steady(0.0, 0.05, 10) + steady(0.60, 0.05, 10)) << QList<int>{};
    QTest::newRow("four and a half periods") << (steady(0.0, 0.05, 10) + steady(0.675, 0.05, 10)) << QList<int>{10};

    // Too few intervals to know the period: no break yet.
    QTest::newRow("gap before the period is known") << (steady(0.0, 0.01, 3) + steady(5.0, 0.01, 10))
                                                   << QList<int>{};
    // Equal and earlier times are neither a gap nor a period.
    QTest::newRow("repeated and earlier times") << QList<double>{0.0, 0.01, 0.02, 0.03, 0.04, 0.04, 0.04, 0.03, 0.05, 0.06}
                                               << QList<int>{};

    // A slower rate breaks the line until the period is learnt again, then joins it.
    QTest::newRow("rate falls from 1000 to 4 per second")
        << (steady(0.0, 0.001, 20) + steady(0.269, 0.25, 20)) << QList<int>{20, 21, 22, 23, 24, 25, 26, 27};
}

void TestLineGaps::breaksOnlyAtGaps()
{
    QFETCH(QList<double>, keys);
    QFETCH(QList<int>, gapsBefore);

    LineGapDetector detector;
    QList<int> found;
    for (int i = 0; i < keys.size(); ++i) {
        if (const std::optional<double> breakKey = detector.next(keys.at(i))) {
            found << i;
            // Halfway into the gap.
            QCOMPARE(*breakKey, (keys.at(i - 1) + keys.at(i)) / 2.0);
        }
    }
    QCOMPARE(found, gapsBefore);
}

void TestLineGaps::resetForgetsThePeriod()
{
    LineGapDetector detector;
    for (double key : steady(0.0, 0.01, 20))
        detector.next(key);
    QVERIFY(detector.next(10.0).has_value());

    detector.reset();
    for (double key : {100.0, 100.01, 100.02})
        QVERIFY(!detector.next(key).has_value());
    // Two intervals are not enough to call the next one a gap.
    QVERIFY(!detector.next(110.0).has_value());
}

void TestLineGaps::recordedSeriesGetsABreakPointPerGap()
{
    QList<double> keys = steady(0.0, 0.02, 6) + steady(4.0, 0.02, 3) + steady(9.0, 0.02, 2);
    QList<double> values;
    for (int i = 0; i < keys.size(); ++i)
        values << 10.0 + i;

    LineGaps::insertBreaks(keys, values);

    QCOMPARE(keys.size(), 13);
    QCOMPARE(values.size(), 13);
    QVERIFY(std::isnan(values.at(6)));
    QCOMPARE(keys.at(6), (0.1 + 4.0) / 2.0);
    QVERIFY(std::isnan(values.at(10)));
    QCOMPARE(keys.at(10), (4.04 + 9.0) / 2.0);
    // Every measured point is kept, in order, with its value.
    const QList<double> measured = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    QList<double> kept;
    for (double value : std::as_const(values))
        if (!std::isnan(value))
            kept << value;
    QCOMPARE(kept, measured);
    QVERIFY(std::is_sorted(keys.cbegin(), keys.cend()));
}

void TestLineGaps::recordedSeriesWithoutGapsStaysAsItIs()
{
    const QList<double> original = steady(0.0, 0.001, 100);
    QList<double> keys = original;
    QList<double> values(100, 1.5);
    LineGaps::insertBreaks(keys, values);
    QCOMPARE(keys, original);
    QCOMPARE(values, QList<double>(100, 1.5));
}

QTEST_GUILESS_MAIN(TestLineGaps)
#include "tst_line_gaps.moc"
