/*
 * Pulls the simulated cable, makes the port unopenable or mutes the device, and checks how the
 * link looks for the port, reopens it or gives up. The evidence is the order and count of log
 * lines, the backoff values parsed from the waiting lines, and the arguments of the spied signals.
 * Where the phase matters, a test waits for a log line or acts from a log hook, so the cable moves
 * while the link is at a known step.
 */
#include "recovery/RecoveryHarness.h"

#include "link/Protocol.h"

#include <QRegularExpression>
#include <QTest>

// The reopen recovery against a simulated device whose cable is pulled, and the first-packet
// give-up against a device that no longer answers.
class TestLinkReopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void replugAfterTwoWaitsReopensAndDataFlows();
    void unplugForGoodFailsAfterElevenLooks();
    void listedButUnopenablePortIsAZombie();
    void portLossDuringDrainBecomesPendingReopen();
    void zombieDeviceGivesUpAndReturningDataResumesCommands();
};

namespace {

const QString kZombieMessage =
    QStringLiteral("Cihaz yanıt vermiyor (zombi/0 byte). Power-cycle veya kablo sök-tak gerekebilir.");

// One value per line, in log order: a line ending in backoff=600ms gives 600. A line without the
// pattern gives 0 and not a gap, so a changed format shows up as a wrong list.
QList<int> backoffsOf(const QStringList& waitLines)
{
    static const QRegularExpression backoff(QStringLiteral("backoff=(\\d+)ms$"));
    QList<int> values;
    for (const QString& line : waitLines)
        values << backoff.match(line).captured(1).toInt();
    return values;
}

int wakeFrames(DeviceSimulator& sim)
{
    return int(sim.receivedCommands().count(Protocol::frameWAKE()));
}

} // namespace

void TestLinkReopen::initTestCase()
{
    logs().install();
}

void TestLinkReopen::cleanup()
{
    if (QTest::currentTestFailed())
        logs().dump();
}

void TestLinkReopen::replugAfterTwoWaitsReopensAndDataFlows()
{
    LinkTiming timing = fastLinkTiming();
    // The wait doubles from 300 to 600 ms and stays far below the 30000 ms cap. The second wait
    // leaves 600 ms for the replug, which is why the port is then found at attempt 2.
    timing.reopenBackoffMs = 300;
    timing.reopenBackoffMaxMs = 30000;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());
    const QString port = h.sim().portPath();

    h.sim().unplug();
    QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_WAIT port=%1 enumerated=false attempt=2/10 backoff=600ms").arg(port)));
    h.sim().replug();
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER done ok=1 durMs=")));
    QVERIFY(h.waitForData());
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVERY_SLA firstPacketMs=")));

    QVERIFY(logs().indexOf(QStringLiteral("SP PORT_LOST port=%1 ").arg(port)) >= 0);
    QCOMPARE(logs().count(QStringLiteral("SP REOPEN_RECOVERY start reason=PORT_LOST port=%1").arg(port)), 1);
    const QStringList waits = logs().startingWith(QStringLiteral("SP REOPEN_WAIT port="));
    QCOMPARE(backoffsOf(waits), (QList<int>{300, 600}));
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP REOPEN_PORT_FOUND")), 1);
    QVERIFY(logs().contains(QStringLiteral("SP REOPEN_PORT_FOUND port=%1 attempt=2").arg(port)));
    QVERIFY(logs().contains(QStringLiteral("SP REOPEN_OPEN port=%1 attempt=2").arg(port)));
    QVERIFY(logs().contains(QStringLiteral("SP REOPEN_INIT starting init sequence (readerPortOpen=1)")));
    QVERIFY(logs().contains(QStringLiteral("SP INIT step=6/9 cmd=RATE freq=100")));

    QCOMPARE(h.startedSpy().size(), 1);
    QCOMPARE(h.completedSpy().size(), 1);
    QCOMPARE(h.completedSpy().first().first().toBool(), true);
    QCOMPARE(h.neededSpy().size(), 0);
    QVERIFY(h.link().readerPortOpen());
    // The rebooted device was brought back to the session's rate.
    QVERIFY(h.sim().isStreaming());
    QCOMPARE(h.sim().rateHz(), 100);
}

void TestLinkReopen::unplugForGoodFailsAfterElevenLooks()
{
    LinkTiming timing = fastLinkTiming();
    timing.reopenBackoffMs = 20;
    timing.reopenBackoffMaxMs = 80;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());

    h.sim().unplug();
    // Ten waits are allowed and the eleventh look fails without another one, hence attempts=11 but
    // ten backoffs. They double from 20 ms until the cap of 80 ms holds them.
    QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_RECOVERY fail reason=NOT_ENUMERATED attempts=11")));
    QCOMPARE(backoffsOf(logs().startingWith(QStringLiteral("SP REOPEN_WAIT port="))),
             (QList<int>{20, 40, 80, 80, 80, 80, 80, 80, 80, 80}));
    QCOMPARE(h.neededSpy().size(), 1);
    QCOMPARE(h.neededSpy().first().first().toInt(), 11);
    QCOMPARE(h.completedSpy().size(), 1);
    QCOMPARE(h.completedSpy().first().at(0).toBool(), false);
    // The second argument is a duration in ms, at least the sum of the waits: 20 + 40 + 640 = 700.
    QVERIFY(h.completedSpy().first().at(1).toInt() >= 20 + 40 + 8 * 80);
    // A port that is not found asks for help through recoveryNeeded but raises no critical error,
    // unlike the give-up on a silent device.
    QCOMPARE(h.criticalSpy().size(), 0);
    QVERIFY(!h.link().recoveryInProgress());
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP REOPEN_OPEN")), 0);
}

void TestLinkReopen::listedButUnopenablePortIsAZombie()
{
    LinkTiming timing = fastLinkTiming();
    timing.reopenBackoffMs = 20;
    timing.reopenBackoffMaxMs = 40;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());
    const QString port = h.sim().portPath();

    h.sim().setUnopenable(true);
    h.sim().unplug();
    h.sim().replug();   // back in the list, but opening it fails
    h.sim().setUnopenable(true);   // a replug alone leaves the link dangling
    QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_RECOVERY fail reason=OPEN_FAILED attempts=11"), 20000));

    // The port is reported found once although it is opened 11 times: it stays listed, and only
    // the opening is repeated.
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP REOPEN_PORT_FOUND")), 1);
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP REOPEN_OPEN port=")), 11);
    // Each of the 11 attempts checks twice, with the 30 ms of reopenOpenRetryMs as the wait, which
    // makes 22 waiting lines in all.
    QCOMPARE(logs().count(QStringLiteral("SP REOPEN_WAIT_OPEN try=1/2 wait=30ms readerPortOpen=0")), 11);
    QCOMPARE(logs().count(QStringLiteral("SP REOPEN_WAIT_OPEN try=2/2 wait=30ms readerPortOpen=0")), 11);
    QVERIFY(logs().contains(
        QStringLiteral("SP ZOMBIE_SUSPECT port=%1 enumerated=true openFailed=true attempt=1 readerPortOpen=0").arg(port)));
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP ZOMBIE_SUSPECT")), 11);
    QCOMPARE(logs().count(QStringLiteral("SP ZOMBIE_HINT: USB kablo/port değiştirin veya USB selective suspend'i kapatın")), 11);
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP REOPEN_INIT")), 0);
    QCOMPARE(h.neededSpy().size(), 1);
    QCOMPARE(h.neededSpy().first().first().toInt(), 11);
    QCOMPARE(h.completedSpy().size(), 1);
    QCOMPARE(h.completedSpy().first().first().toBool(), false);
    QVERIFY(!h.link().readerPortOpen());
}

void TestLinkReopen::portLossDuringDrainBecomesPendingReopen()
{
    LinkTiming timing = fastLinkTiming();
    timing.watchdogErrorMs = 300;   // starts the ladder; first-packet timeouts carry it to DRAIN
    timing.reopenBackoffMs = 200;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());

    DeviceSimulator* sim = &h.sim();
    // DRAIN first comes in attempt 3, after 300 ms of silence and two 400 ms first-packet
    // timeouts. Unplugging inside the log call hits the step as it is logged; a wait in the test
    // body could come too late, as the drain lasts at most 60 ms.
    logs().setHook([sim](const QString& line) {
        if (line.startsWith(QStringLiteral("SP RECOVER step=DRAIN")))
            sim->unplug();
    });
    h.sim().stall(0);

    QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_RECOVERY start reason=PENDING_PORT_LOST"), 15000));
    const QStringList deferred = logs().startingWith(QStringLiteral("SP PORT_LOST deferred - recovery in progress state="));
    QCOMPARE(deferred.size(), 1);
    // The state is logged as a number, and the range check relies on the order of the enum from
    // DRAIN to INIT, so a state inserted or moved there changes what passes.
    const int state = QRegularExpression(QStringLiteral("state=(\\d+) ")).match(deferred.first()).captured(1).toInt();
    QVERIFY2(state >= serial_port::DRAIN && state <= serial_port::INIT, qPrintable(deferred.first()));
    // The port loss waited for the whole in-place procedure, start-up sequence included.
    QVERIFY(logs().indexOf(QStringLiteral("SP INIT step=9/9")) < logs().indexOf(QStringLiteral("SP PENDING_PORT_LOST consumed after recovery - starting reopen recovery")));
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP REOPEN_RECOVERY start")), 1);

    // The hook has to go before the replug: a later DRAIN step would pull the cable again.
    logs().setHook(nullptr);
    QVERIFY(h.waitForLine(QStringLiteral("SP REOPEN_WAIT port=")));
    h.sim().replug();
    QVERIFY(h.waitForData());
    QVERIFY(h.link().readerPortOpen());
}

void TestLinkReopen::zombieDeviceGivesUpAndReturningDataResumesCommands()
{
    LinkTiming timing = fastLinkTiming();
    timing.reopenBackoffMs = 100;
    timing.heartbeatMs = 150;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());

    // Replugged, the device powers up answering nothing: every recovery ends in silence.
    QVERIFY(h.replugAsZombieUntilGiveUp());
    // The n-th timeout line must end in count n, 1/5 to 5/5, so no reset happened in between. The
    // at() call needs all five lines to exist, which the give-up after five timeouts provides.
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(logs().startingWith(QStringLiteral("SP FIRST_PACKET_TIMEOUT ms=")).at(n - 1).endsWith(
                     QStringLiteral("timeoutCount=%1/5").arg(n)),
                 true);
    QVERIFY(logs().countStartingWith(QStringLiteral("SP DIAG: port=")) == 5);
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP PRE_FAIL: ")), 5);
    QVERIFY(logs().contains(QStringLiteral("SP ZOMBIE_ESCALATION timeoutCount=3 -> DATA_ZERO")));
    // The give-up on the fifth timeout ends this silence before the attempt limit is reported, so
    // there is one critical error with the zombie text and not the limit's.
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP RECOVER fail maxAttempts")), 0);
    QCOMPARE(h.criticalSpy().size(), 1);
    QCOMPARE(h.criticalSpy().first().first().toString(), kZombieMessage);
    QCOMPARE(h.neededSpy().size(), 1);
    QCOMPARE(h.neededSpy().first().first().toInt(), 5);
    QVERIFY(!h.link().recoveryInProgress());
    QVERIFY(h.link().readerPortOpen());   // given up, but the port stays open

    // The user asks for another rate meanwhile: held while the link is given up.
    const int heldBefore = h.link().pendingTxBytes();
    h.link().write_serial(Protocol::rateSelect(200));
    QCOMPARE(h.link().pendingTxBytes(), heldBefore + 6);
    // Taken while the link is given up, so a higher count at the end means that WAKE frames reach
    // the device again.
    const int wakesBefore = wakeFrames(h.sim());

    // The device comes back and streams again.
    h.startStreamingDirectly();
    QVERIFY(h.waitForData());
    QVERIFY(h.waitForLine(QStringLiteral("SP GIVE_UP cleared - data flowing again, commands re-enabled")));
    // The test does not write the rate a second time: 200 has to come from the frame held during
    // the give-up.
    QTRY_COMPARE_WITH_TIMEOUT(h.sim().rateHz(), 200, 5000);
    // Nothing stays held; a heartbeat queued a moment ago leaves with the pump's next tick.
    QTRY_COMPARE_WITH_TIMEOUT(h.link().pendingTxBytes(), 0, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(wakeFrames(h.sim()) > wakesBefore, 5000);
}

QTEST_GUILESS_MAIN(TestLinkReopen)
#include "tst_link_reopen.moc"
