// Looking for a device lost during a run, without the window: the link and the seeker against
// the simulated device. A lost port is looked for often and reopened as soon as it is back; a
// silent device on a present port is restarted in place at a bounded cadence.
#include "recovery/RecoveryHarness.h"

#include "link/DeviceSeeker.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The back-offs of the reopen waits logged so far, in order.
QList<int> reopenBackoffs()
{
    static const QRegularExpression backoff(QStringLiteral("backoff=(\\d+)ms"));
    QList<int> waits;
    for (const QString& line : logs().startingWith(QStringLiteral("SP REOPEN_WAIT port=")))
        waits << backoff.match(line).captured(1).toInt();
    return waits;
}

LinkTiming seekTiming()
{
    LinkTiming timing = fastLinkTiming();
    timing.reopenBackoffMs = 100;
    timing.reopenBackoffMaxMs = 30000;
    timing.seekBackoffMaxMs = 400;
    timing.seekCheckMs = 50;
    timing.seekRestartMs = 1000;
    return timing;
}

} // namespace

class TestDeviceSeeker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { logs().install(); }
    void init() { logs().clear(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            logs().dump();
    }

    // While a run is on a lost port is looked for at least every 400 ms here (2 s in the
    // program); without a run the link's own back-off doubles as before.
    void lostPortIsLookedForOften_data()
    {
        QTest::addColumn<bool>("runOn");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("run") << true << QList<int>{100, 200, 400, 400, 400};
        QTest::newRow("no run") << false << QList<int>{100, 200, 400, 800, 1600};
    }
    void lostPortIsLookedForOften()
    {
        QFETCH(bool, runOn);
        QFETCH(QList<int>, waits);
        RecoveryHarness h(seekTiming());
        QVERIFY(h.start());
        DeviceSeeker seeker(h.link(), h.link().portDiscovery());
        seeker.setRunOn(runOn);
        QVERIFY(h.startMeasuring());

        h.sim().unplug();
        QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_WAIT port=%1 enumerated=false attempt=5/10").arg(h.sim().portPath())));
        QCOMPARE(reopenBackoffs().mid(0, 5), waits);
        h.sim().replug();
        QVERIFY(h.waitForData(10000));
    }

    // The link's reopen gives up; the run's search goes on and reopens the port the moment it
    // is listed again, then ends with the first data.
    void searchOutlastsTheLinksReopen()
    {
        RecoveryHarness h(seekTiming());
        QVERIFY(h.start());
        DeviceSeeker seeker(h.link(), h.link().portDiscovery());
        connect(&h.link(), &serial_port::recoveryNeeded, &seeker, [&] { seeker.linkGaveUp(); });
        seeker.setRunOn(true);
        QVERIFY(h.startMeasuring());

        h.sim().unplug();
        QTRY_VERIFY_WITH_TIMEOUT(seeker.isSeeking(), 15000);
        QVERIFY(logs().indexOf(QStringLiteral("SP REOPEN_RECOVERY fail reason=NOT_ENUMERATED")) >= 0);
        QTRY_VERIFY(seeker.isPortAbsent());
        QCOMPARE(seeker.restartCount(), 0);

        h.sim().replug();
        QVERIFY(h.waitForData(10000));
        QVERIFY(!seeker.isSeeking());
        QCOMPARE(seeker.restartCount(), 1);
        QVERIFY(logs().indexOf(QStringLiteral("SP SEEK again port=")) >= 0);
    }

    // A device that stays silent on a present port: restarted in place no more often than the
    // cadence, for as long as it is silent, until it streams again.
    void silentDeviceIsRestartedAtABoundedCadence()
    {
        RecoveryHarness h(seekTiming());
        QVERIFY(h.start());
        DeviceSeeker seeker(h.link(), h.link().portDiscovery());
        connect(&h.link(), &serial_port::recoveryNeeded, &seeker, [&] { seeker.linkGaveUp(); });
        seeker.setRunOn(true);
        QVERIFY(h.startMeasuring());

        QVERIFY(h.replugAsZombieUntilGiveUp());
        QTRY_VERIFY(seeker.isSeeking());
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(seeker.restartCount() >= 2, 30000);
        // Two restarts, each a cadence after the one before (the first after one cadence).
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(logs().count(QStringLiteral("SP SEEK again port=%1 readerPortOpen=1").arg(h.sim().portPath())) >= 1);

        h.sim().setZombie(DeviceSimulator::ZombieMode::Off);
        QVERIFY(h.waitForData(30000));
        QTRY_VERIFY(!seeker.isSeeking());
    }

    // Without a run the link's give-up stands.
    void noRunNoSearch()
    {
        RecoveryHarness h(seekTiming());
        QVERIFY(h.start());
        DeviceSeeker seeker(h.link(), h.link().portDiscovery());
        QVERIFY(!seeker.linkGaveUp());
        QVERIFY(!seeker.isSeeking());
    }
};

QTEST_GUILESS_MAIN(TestDeviceSeeker)
#include "tst_device_seeker.moc"
