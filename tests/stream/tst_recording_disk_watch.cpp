// When the recording's disk watch warns and when it stops, from the free space and the rate.
#include "session/RecordingDiskWatch.h"

#include <QtTest>

namespace {
constexpr qint64 kRate = 60000;        // bytes a second: about 1000 rows of four channels
constexpr qint64 kReserve = RecordingDisk::kReserveBytes;
constexpr qint64 kInterval = 1000;
} // namespace

class TestRecordingDiskWatch : public QObject
{
    Q_OBJECT

private slots:
    void levels_data()
    {
        QTest::addColumn<qint64>("secondsAboveReserve");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("level");
        QTest::newRow("two hours: nothing") << qint64(7200) << int(RecordingDiskWatch::Action::None) << 0;
        QTest::newRow("59 minutes: the hour warning") << qint64(3540) << int(RecordingDiskWatch::Action::Warn) << 1;
        QTest::newRow("9 minutes: the last warning") << qint64(540) << int(RecordingDiskWatch::Action::Warn) << 2;
        QTest::newRow("less than the next second: stop") << qint64(0) << int(RecordingDiskWatch::Action::Stop) << 0;
    }

    void levels()
    {
        QFETCH(qint64, secondsAboveReserve);
        RecordingDiskWatch watch;
        watch.reset(0, 0);
        const qint64 free = kReserve + secondsAboveReserve * kRate + kRate / 2;
        QFETCH(int, action);
        QCOMPARE(int(watch.check(10000, 10 * kRate, free, kInterval)), action);
        QTEST(watch.warningLevel(), "level");
        if (watch.warningLevel() > 0)
            QCOMPARE(watch.secondsLeft(), secondsAboveReserve);
    }

    // Each level is told once; a disk that fills on goes through both, then stops.
    void eachWarningOnceThenStop()
    {
        RecordingDiskWatch watch;
        watch.reset(0, 0);
        QList<int> actions;
        qint64 written = 0;
        qint64 free = kReserve + 4000 * kRate;
        for (qint64 s = 1; s <= 5000; ++s) {
            written += kRate;
            free -= kRate;
            const RecordingDiskWatch::Action action = watch.check(s * 1000, written, free, kInterval);
            if (action != RecordingDiskWatch::Action::None)
                actions.append(int(action));
            if (action == RecordingDiskWatch::Action::Stop)
                break;
        }
        QCOMPARE(actions, (QList<int>{int(RecordingDiskWatch::Action::Warn), int(RecordingDiskWatch::Action::Warn),
                                      int(RecordingDiskWatch::Action::Stop)}));
        QVERIFY(free >= kReserve);
    }

    // A disk at its reserve stops at the first look, before any rate is known.
    void fullDiskStopsAtOnce()
    {
        RecordingDiskWatch watch(1000);
        watch.reset(0, 0);
        QCOMPARE(watch.check(0, 0, 999, kInterval), RecordingDiskWatch::Action::Stop);
        QCOMPARE(watch.check(0, 0, 5000, kInterval), RecordingDiskWatch::Action::None);
    }
};

QTEST_GUILESS_MAIN(TestRecordingDiskWatch)
#include "tst_recording_disk_watch.moc"
