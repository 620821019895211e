// The alarm engine on sample sequences: delays met and not met, hysteresis, bands, noise around
// the level, gaps and silent links, crossings, at rates from 4 to 1000 samples a second.
#include "alarms/AlarmEngine.h"

#include <QtTest>

#include <cmath>

namespace {

// A stretch of the signal: a level held for some seconds, with noise that alternates around it
// sample by sample; a NaN level is a gap (no samples at all).
struct Segment
{
    // Becomes a sample count by rounding seconds times the rate, so 0.101 s at 1000/s is 101
    // samples. The next segment begins one period after the last sample of this one.
    double seconds;
    double value;
    // Subtracted on even sample numbers and added on odd ones: 0.9 with noise 0.02 reads 0.88,
    // 0.92, 0.88 and so on.
    double noise = 0.0;
};

constexpr double kStart = 1767225600.0;   // the samples' times are seconds since the epoch

// What one pass over the segments produced. Both lists grow together, so entry n of one describes
// the same event as entry n of the other.
struct Run
{
    QStringList events;   // "kind@time" with the time from the first sample, 3 decimals
    QList<AlarmEvent> raw;
};

// Near 1.8e9 a double resolves about 0.2 microseconds, so the difference is slightly off; three
// decimals round that away and the tests can compare text.
QString describe(const AlarmEvent& e)
{
    return QStringLiteral("%1@%2").arg(QLatin1String(AlarmEvent::kindName(e.kind))).arg(e.time - kStart, 0, 'f', 3);
}

// Plays the segments into the engine at a fixed rate and collects the events. Sample 0 is at
// kStart on each call, so a test that continues on the same engine calls check() itself with later
// times instead of calling run() again.
Run run(AlarmEngine& engine, int rateHz, const QList<Segment>& segments)
{
    Run result;
    engine.setRateHz(rateHz);
    qint64 index = 0;
    for (const Segment& s : segments) {
        // Rounded, not truncated: a product such as 0.101 * 1000 may land just below the whole
        // number, and losing that sample would change whether a delay is met.
        const qint64 count = std::llround(s.seconds * rateHz);
        // The index advances in the loop header, so the samples skipped in a gap still use up
        // their time.
        for (qint64 i = 0; i < count; ++i, ++index) {
            if (std::isnan(s.value))
                continue;
            const double v = s.value + (index % 2 ? s.noise : -s.noise);
            // The time is worked out from the index rather than summed up, so no error builds up.
            // All four channels carry the same value, which lets a rule for any channel see the
            // segment.
            for (const AlarmEvent& e : engine.check(kStart + double(index) / rateHz, {float(v), float(v), float(v), float(v)})) {
                result.events.append(describe(e));
                result.raw.append(e);
            }
        }
    }
    return result;
}

// NaN compares unequal even to itself, so run() recognises it with std::isnan.
const double Gap = std::nan("");

} // namespace

// Needed to carry the segments through a QTest data column. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Segment>)

class TestAlarmEngine : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void worstValueAndActiveAlarms();
    void silentLinkRestartsTheDelay();
    void channelsAreKeptApart();
};

// Each row gives a rule, its role, the sample rate, the signal and the full list of events. An
// empty list is a real expectation: nothing may be reported.
void TestAlarmEngine::sequences_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<Segment>>("segments");
    QTest::addColumn<QStringList>("expected");

    // The level is passed at 0.500, the 100 ms are over at 0.600, and the first sample back at 0.5
    // comes at 0.700.
    QTest::newRow("delay met at 1000/s") << "1 > 0.9 for 100ms" << false << 1000
                                         << QList<Segment>{{0.5, 0.5}, {0.2, 1.0}, {0.3, 0.5}}
                                         << QStringList{"alarm raised@0.600", "alarm cleared@0.700"};
    // 101 samples run from 0.500 to 0.600, so the last one is exactly 100 ms after the first and
    // still raises the alarm.
    QTest::newRow("delay met on its last sample") << "1 > 0.9 for 100ms" << false << 1000
                                                  << QList<Segment>{{0.5, 0.5}, {0.101, 1.0}, {0.3, 0.5}}
                                                  << QStringList{"alarm raised@0.600", "alarm cleared@0.601"};
    // One sample fewer ends at 0.599. Only 99 ms are covered, and the return at 0.600 is no longer
    // above the level.
    QTest::newRow("delay missed by one sample") << "1 > 0.9 for 100ms" << false << 1000
                                                << QList<Segment>{{0.5, 0.5}, {0.1, 1.0}, {0.3, 0.5}} << QStringList{};
    QTest::newRow("no delay") << "1 > 0.9" << false << 500 << QList<Segment>{{0.5, 0.5}, {0.002, 1.0}, {0.1, 0.5}}
                              << QStringList{"alarm raised@0.500", "alarm cleared@0.502"};
    // Samples are 250 ms apart, so the delay runs out at 1.100 between two of them and the alarm
    // waits for 1.250.
    QTest::newRow("delay at 4/s waits for the next sample") << "1 > 0.9 for 100ms" << false << 4
                                                            << QList<Segment>{{1.0, 0.5}, {1.0, 1.0}, {1.0, 0.5}}
                                                            << QStringList{"alarm raised@1.250", "alarm cleared@2.000"};
    // The alarm clears below 0.9 - 0.05 = 0.85: 0.87 at 1.500 keeps it, 0.8 at 2.000 ends it.
    QTest::newRow("hysteresis holds the alarm at 100/s")
        << "1 > 0.9 hysteresis 0.05" << false << 100
        << QList<Segment>{{1.0, 0.5}, {0.5, 1.0}, {0.5, 0.87}, {0.5, 0.8}}
        << QStringList{"alarm raised@1.000", "alarm cleared@2.000"};
    // The second sample, 0.92, raises the alarm; the dips to 0.88 stay above 0.85 and never clear
    // it.
    QTest::newRow("noise around the level with hysteresis") << "1 > 0.9 hysteresis 0.05" << false << 1000
                                                            << QList<Segment>{{1.0, 0.9, 0.02}}
                                                            << QStringList{"alarm raised@0.001"};
    QTest::newRow("noise around the level without hysteresis")
        << "1 > 0.9" << false << 1000 << QList<Segment>{{0.006, 0.9, 0.02}}
        << QStringList{"alarm raised@0.001", "alarm cleared@0.002", "alarm raised@0.003", "alarm cleared@0.004",
                       "alarm raised@0.005"};
    // Every second sample is 0.88, so the condition breaks off after 1 ms each time and the delay
    // never completes.
    QTest::newRow("noise never holds for the delay") << "1 > 0.9 for 100ms" << false << 1000
                                                     << QList<Segment>{{2.0, 0.9, 0.02}} << QStringList{};
    // 5.8 starts at 2.000 and 4.2 at 6.000; each side of the band needs its own full 2 s, giving
    // 4.000 and 8.000.
    QTest::newRow("band at 4/s, above then below")
        << "2 outside 4.5..5.5 for 2s" << false << 4
        << QList<Segment>{{2.0, 5.0}, {3.0, 5.8}, {1.0, 5.0}, {2.5, 4.2}}
        << QStringList{"alarm raised@4.000", "alarm cleared@5.000", "alarm raised@8.000"};
    // Hysteresis narrows the band for clearing, here to 5.3 at the top: 5.4 at 1.200 keeps the
    // alarm, 5.2 at 1.400 clears it.
    QTest::newRow("band hysteresis") << "2 outside 4.5..5.5 hysteresis 0.2" << false << 50
                                     << QList<Segment>{{1.0, 5.0}, {0.2, 5.6}, {0.2, 5.4}, {0.2, 5.2}}
                                     << QStringList{"alarm raised@1.000", "alarm cleared@1.400"};
    QTest::newRow("below at 200/s") << "3 < -20" << false << 200 << QList<Segment>{{1.0, -10}, {0.2, -25}, {0.2, -10}}
                                    << QStringList{"alarm raised@1.000", "alarm cleared@1.200"};
    // "no data" carries the time of the last sample, 1.550. The 0.55 s already run are dropped,
    // and the full second counts again from 4.600.
    QTest::newRow("a gap restarts the delay at 20/s")
        << "1 > 0.9 for 1s" << false << 20 << QList<Segment>{{1.0, 0.5}, {0.6, 1.0}, {3.0, Gap}, {1.2, 1.0}}
        << QStringList{"no data@1.550", "data back@4.600", "alarm raised@5.600"};
    // The gap neither clears nor repeats the alarm. On the first sample after it the return is
    // reported before the clearing.
    QTest::newRow("a raised alarm outlives a gap") << "1 > 0.9" << false << 100
                                                   << QList<Segment>{{0.5, 1.0}, {1.0, Gap}, {0.5, 0.5}}
                                                   << QStringList{"alarm raised@0.000", "no data@0.490",
                                                                  "data back@1.500", "alarm cleared@1.500"};
    // From 0.750 to 1.500 only two samples are absent. The delay keeps counting from 0.000 and is
    // met at the first sample past 1.000.
    QTest::newRow("a short pause at 4/s is no gap") << "1 > 0.9 for 1s" << false << 4
                                                    << QList<Segment>{{1.0, 1.0}, {0.5, Gap}, {1.0, 1.0}}
                                                    << QStringList{"alarm raised@1.500"};
    // A trigger reports nothing when its condition ends, but that end re-arms it: the second rise
    // at 1.200 fires at 1.300.
    QTest::newRow("level rule as trigger fires once") << "1 > 0.9 for 100ms" << true << 1000
                                                      << QList<Segment>{{0.5, 0.5}, {0.5, 1.0}, {0.2, 0.5}, {0.2, 1.0}}
                                                      << QStringList{"trigger@0.600", "trigger@1.300"};
    // Starting above the level is no crossing. After firing, the signal must fall to 2.5 - 0.5 =
    // 2.0: the dip to 2.2 does not re-arm, the one to 1.5 does.
    QTest::newRow("rises re-arms only past the hysteresis")
        << "1 rises 2.5 hysteresis 0.5" << true << 100
        << QList<Segment>{{0.5, 3.0}, {0.5, 1.0}, {0.5, 3.0}, {0.5, 2.2}, {0.5, 3.0}, {0.5, 1.5}, {0.5, 3.0}}
        << QStringList{"trigger@1.000", "trigger@3.000"};
    QTest::newRow("falls at 1000/s") << "2 falls 0" << true << 1000 << QList<Segment>{{0.1, 1.0}, {0.1, -1.0}}
                                     << QStringList{"trigger@0.100"};
    // 1.0 before the gap and 3.0 after it are not taken as a crossing, because nothing was
    // measured in between.
    QTest::newRow("no crossing across a gap") << "1 rises 2.5" << true << 20
                                              << QList<Segment>{{1.0, 1.0}, {2.0, Gap}, {1.0, 3.0}}
                                              << QStringList{"no data@0.950", "data back@3.000"};
}

void TestAlarmEngine::sequences()
{
    QFETCH(QString, rule);
    QFETCH(bool, trigger);
    QFETCH(int, rate);
    QFETCH(QList<Segment>, segments);

    const AlarmRule::Parsed parsed = AlarmRule::parse(rule);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    AlarmEngine engine;
    engine.addRule(parsed.rule, trigger ? AlarmEngine::Role::Trigger : AlarmEngine::Role::Alarm);
    QTEST(run(engine, rate, segments).events, "expected");
}

void TestAlarmEngine::worstValueAndActiveAlarms()
{
    AlarmEngine engine;
    engine.addRule(AlarmRule::parse(QStringLiteral("2 outside 4.5..5.5 for 1s")).rule, AlarmEngine::Role::Alarm);
    engine.addRule(AlarmRule::parse(QStringLiteral("1 < 0")).rule, AlarmEngine::Role::Alarm);
    // The worst value counts from the start of the condition, before the delay ended.
    const Run first = run(engine, 10, {{1.0, 5.0}, {0.3, 5.9}, {1.0, 5.6}});
    QCOMPARE(first.events, QStringList{"alarm raised@2.000"});
    // The event carries the sample that completed the delay, 5.6, while the worst value is kept
    // apart. The comparison is with float(5.6) because samples go in as floats, and the widened
    // float differs from the double 5.6.
    QCOMPARE(first.raw.first().value, float(5.6));
    QCOMPARE(first.raw.first().channel, 2);
    QCOMPARE(first.raw.first().text, QStringLiteral("2 outside 4.5..5.5 for 1s"));

    const QList<AlarmEngine::ActiveAlarm> active = engine.activeAlarms();
    QCOMPARE(active.size(), 1);
    // Rules are numbered from 0 in the order they were added.
    QCOMPARE(active[0].rule, 0);
    QCOMPARE(active[0].worst, double(float(5.9)));
    QCOMPARE(active[0].raisedAt - kStart, 2.0);

    // A value far below the band is worse than 5.9 above it; the clearing reports it.
    AlarmEvent cleared;
    // 3.0 lies 1.5 below the band, 5.9 only 0.4 above it, so 3.0 becomes the worst value. A
    // clearing here would fail the comparison.
    for (const AlarmEvent& e : engine.check(kStart + 2.4, {1.0f, 3.0f, 1.0f, 1.0f}))
        QCOMPARE(e.kind, AlarmEvent::Kind::AlarmRaised);
    for (const AlarmEvent& e : engine.check(kStart + 2.5, {1.0f, 5.0f, 1.0f, 1.0f}))
        cleared = e;
    QCOMPARE(cleared.kind, AlarmEvent::Kind::AlarmCleared);
    // A clearing carries the worst value of the whole alarm, not the 5.0 that ended it.
    QCOMPARE(cleared.value, 3.0);
    QVERIFY(engine.activeAlarms().isEmpty());
}

void TestAlarmEngine::silentLinkRestartsTheDelay()
{
    AlarmEngine engine;
    engine.addRule(AlarmRule::parse(QStringLiteral("1 > 0.9 for 1s")).rule, AlarmEngine::Role::Alarm);
    // Nothing seen yet: a silent link has nothing to report.
    QVERIFY(engine.streamStopped().empty());
    run(engine, 10, {{1.0, 1.0}});   // 0.0 .. 0.9, the delay has run 0.9 s

    const std::vector<AlarmEvent> stopped = engine.streamStopped();
    QCOMPARE(stopped.size(), size_t(1));
    // Dated at the last sample received, whenever streamStopped() is called.
    QCOMPARE(describe(stopped[0]), QStringLiteral("no data@0.900"));
    QVERIFY(engine.streamStopped().empty());   // said once

    // The next sample follows closely, but the link said it was silent: the delay starts again.
    // The return is told with the second sample, dated at the first.
    QVERIFY(engine.check(kStart + 1.0, {1.0f, 0, 0, 0}).empty());
    const std::vector<AlarmEvent> back = engine.check(kStart + 1.1, {1.0f, 0, 0, 0});
    QCOMPARE(back.size(), size_t(1));
    QCOMPARE(describe(back[0]), QStringLiteral("data back@1.000"));
    QCOMPARE(back[0].text, QStringLiteral("no data for 0.100 s"));
    // Only 0.9 s have passed since the restart at 1.000; the 0.9 s from before the silence do not
    // count.
    QVERIFY(engine.check(kStart + 1.9, {1.0f, 0, 0, 0}).empty());
    const std::vector<AlarmEvent> raised = engine.check(kStart + 2.0, {1.0f, 0, 0, 0});
    QCOMPARE(raised.size(), size_t(1));
    QCOMPARE(raised[0].kind, AlarmEvent::Kind::AlarmRaised);

    // A pause the decoder dates on the sample after its first one (that one one period after the
    // last): one return, at the sample after the pause, not a second gap.
    QCOMPARE(engine.streamStopped().size(), size_t(1));
    QVERIFY(engine.check(kStart + 2.1, {1.0f, 0, 0, 0}).empty());
    const std::vector<AlarmEvent> late = engine.check(kStart + 5.1, {0.0f, 0, 0, 0});
    QCOMPARE(late.size(), size_t(2));   // back, and the alarm clears on its value
    QCOMPARE(describe(late[0]), QStringLiteral("data back@5.100"));
    // Measured from the last sample before the stop, 5.1 - 2.0, although a sample came at 2.1.
    QCOMPARE(late[0].text, QStringLiteral("no data for 3.100 s"));
    QVERIFY(engine.check(kStart + 5.2, {0.0f, 0, 0, 0}).empty());

    // A new measurement forgets everything: its first sample is no return from a gap.
    engine.restart();
    QVERIFY(engine.activeAlarms().isEmpty());
    QCOMPARE(engine.check(kStart + 100.0, {0.0f, 0, 0, 0}).size(), size_t(0));
}

void TestAlarmEngine::channelsAreKeptApart()
{
    AlarmEngine engine;
    engine.setRules({AlarmRule::parse(QStringLiteral("3 > 1")).rule, AlarmRule::parse(QStringLiteral("4 > 1")).rule});
    // Rules number channels from 1, the sample array from 0: channel 3 reads 0.0 and channel 4
    // reads 2.0. The 5.0 on the first two would expose an index that is off.
    const std::vector<AlarmEvent> events = engine.check(kStart, {5.0f, 5.0f, 0.0f, 2.0f});
    QCOMPARE(events.size(), size_t(1));
    QCOMPARE(events[0].channel, 4);
    QCOMPARE(events[0].value, 2.0);
}

QTEST_GUILESS_MAIN(TestAlarmEngine)
#include "tst_alarm_engine.moc"
