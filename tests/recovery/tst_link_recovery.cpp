/*
 * Drives one link per test through a stall, a silence, a calibration switch or a close, and judges
 * it by the log lines and signals it leaves. Each test picks its trigger by timing: it starts from
 * fastLinkTiming(), where stall reports and the silence watchdog are off, and shortens the timers
 * it needs. The harness is local to the test, so link and simulator are gone when the next one
 * starts, while the log stays until the next harness clears it.
 */
#include "recovery/RecoveryHarness.h"

#include "link/Protocol.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

// The in-place recovery of the link against a simulated device that stops streaming: the
// escalation ladder and its limit, the silence watchdog, and the guards that keep recovery
// away from configuration and calibration work.
class TestLinkRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stallInConfigurationModeIsCountedButRefused();
    void silentDeviceClimbsTheLadderUntilTheLimit();
    void dataInBetweenResetsTheLadder();
    void silenceWatchdogStartsOneRecoveryPerSilence();
    void calibrationModeAbortsRunningRecovery_data();
    void calibrationModeAbortsRunningRecovery();
    void systemMonitorLineWhileConnected();
};

namespace {

const QString kStallMessage = QStringLiteral("Data stream yok (0 byte). USB/firmware kilitlenmiş olabilir.");
const QString kLimitMessage = QStringLiteral("Recovery deneme limiti aşıldı. Cihaza reset/power-cycle gerekebilir.");
constexpr int kLongStallSeconds = 600;

// Each prefix must appear after the previous one.
bool inOrder(const QStringList& prefixes)
{
    int at = 0;
    for (const QString& prefix : prefixes) {
        // The search resumes one line past the last match, so a prefix listed twice needs two
        // separate lines: a match at 7 makes the next search begin at 8. Other lines may lie in
        // between.
        at = logs().indexOf(prefix, at);
        if (at < 0) {
            qWarning("missing in order: %s", qPrintable(prefix));
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace

void TestLinkRecovery::initTestCase()
{
    logs().install();
}

// Runs after each test function, when its harness is already destroyed; the captured lines survive
// because only a new harness clears them.
void TestLinkRecovery::cleanup()
{
    if (QTest::currentTestFailed())
        logs().dump();
}

void TestLinkRecovery::stallInConfigurationModeIsCountedButRefused()
{
    LinkTiming timing = fastLinkTiming();
    timing.telemetryMs = 100;
    timing.stallMs = 50;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.openPort());   // configuration mode; the device sends nothing

    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER escalation mode=DATA_ZERO consecutiveStalls=3: ") + kStallMessage));
    QVERIFY(logs().count(QStringLiteral("SP RECOVERY start ignored - Config Mode detected")) >= 3);
    // recoveryStarted is seen for refused starts too, so the signal alone does not prove that a
    // recovery runs. The missing "SP RECOVER start " lines below show that none did; the refusals
    // read "SP RECOVERY start" and do not match that prefix.
    QVERIFY(h.startedSpy().size() >= 3);
    QVERIFY(h.criticalSpy().size() >= 1);
    QCOMPARE(h.criticalSpy().first().first().toString(), kStallMessage);
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP RECOVER start ")), 0);
    QVERIFY(!h.link().recoveryInProgress());
}

void TestLinkRecovery::silentDeviceClimbsTheLadderUntilTheLimit()
{
    LinkTiming timing = fastLinkTiming();
    // Four first-packet timeouts of 400 ms take 1600 ms plus the short steps, well inside 4000 ms,
    // so stalls stays 1 in the lines below while timeouts climbs to 4.
    timing.telemetryMs = 4000;   // one stall report starts it; first-packet timeouts do the rest
    timing.stallMs = 300;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());
    h.sim().stall(kLongStallSeconds);

    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER fail maxAttempts=4 timeoutCount=4"), 20000));
    // Attempt 1 sends START, attempt 2 MEAS and START, attempt 3 closes and reopens the port and
    // runs the start-up sequence. The third timeout switches to DATA_ZERO, where attempt 4 adds
    // the hard reset. Each start shows one timeout fewer than its attempt number, and attempt 5 is
    // refused.
    QVERIFY(inOrder({
        QStringLiteral("SP RECOVER start mode=NORMAL attemptTotal=1 stalls=1 timeouts=0"),
        QStringLiteral("SP RECOVER soft stage=1 (START only)"),
        QStringLiteral("SP RECOVER step=SOFT_START"),
        QStringLiteral("SP RECOVER done ok=1 mode=SOFT"),
        QStringLiteral("SP FIRST_PACKET_TIMEOUT ms="),
        QStringLiteral("SP RECOVER start mode=NORMAL attemptTotal=2 stalls=1 timeouts=1"),
        QStringLiteral("SP RECOVER soft stage=2 (MEAS+START)"),
        QStringLiteral("SP RECOVER step=SOFT_MEAS"),
        QStringLiteral("SP RECOVER step=SOFT_START"),
        QStringLiteral("SP FIRST_PACKET_TIMEOUT ms="),
        QStringLiteral("SP RECOVER start mode=NORMAL attemptTotal=3 stalls=1 timeouts=2"),
        QStringLiteral("SP RECOVER step=DRAIN maxMs=60"),
        QStringLiteral("SP RECOVER step=WAKE"),
        QStringLiteral("SP RECOVER step=STOP"),
        QStringLiteral("SP RECOVER step=NORMAL"),
        QStringLiteral("SP RECOVER step=CLOSE"),
        QStringLiteral("SP RECOVER step=OPEN ok=1"),
        QStringLiteral("SP INIT step=1/9 cmd=STOP"),
        QStringLiteral("SP INIT step=9/9 cmd=CLEAR"),
        QStringLiteral("SP RECOVER done ok=1 durMs="),
        QStringLiteral("SP FIRST_PACKET_TIMEOUT ms="),
        QStringLiteral("SP ZOMBIE_ESCALATION timeoutCount=3 -> DATA_ZERO"),
        QStringLiteral("SP RECOVER start mode=DATA_ZERO attemptTotal=4 stalls=1 timeouts=3"),
        QStringLiteral("SP RECOVER step=HARD_RESET (DTR/RTS toggle)"),
        QStringLiteral("SP RECOVER step=CLOSE"),
        QStringLiteral("SP RECOVER step=OPEN ok=1"),
        QStringLiteral("SP INIT step=9/9 cmd=CLEAR"),
        QStringLiteral("SP FIRST_PACKET_TIMEOUT ms="),
        QStringLiteral("SP ZOMBIE_ESCALATION timeoutCount=4 -> DATA_ZERO"),
        QStringLiteral("SP RECOVER start mode=DATA_ZERO attemptTotal=5 stalls=1 timeouts=4"),
        QStringLiteral("SP RECOVER fail maxAttempts=4 timeoutCount=4"),
    }));
    // The refused fifth start runs no step.
    const int refusedAt = logs().indexOf(QStringLiteral("SP RECOVER fail maxAttempts="));
    QCOMPARE(logs().indexOf(QStringLiteral("SP RECOVER step="), refusedAt), -1);
    QVERIFY(!h.link().recoveryInProgress());

    // One critical error and one recoveryNeeded for the whole climb; the argument 5 is the number
    // of the refused attempt, not the limit of 4.
    QCOMPARE(h.criticalSpy().size(), 1);
    QCOMPARE(h.criticalSpy().first().first().toString(), kLimitMessage);
    QCOMPARE(h.neededSpy().size(), 1);
    QCOMPARE(h.neededSpy().first().first().toInt(), 5);
    // Only the stall report announces a recovery; the first-packet watchdog's do not.
    QCOMPARE(h.startedSpy().size(), 1);
    QCOMPARE(h.completedSpy().size(), 4);
    // The device saw the soft stages' frames.
    QVERIFY(h.sim().receivedCommands().contains(Protocol::frameSTART()));
}

void TestLinkRecovery::dataInBetweenResetsTheLadder()
{
    LinkTiming timing = fastLinkTiming();
    timing.telemetryMs = 1500;
    timing.stallMs = 300;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());

    h.sim().stall(kLongStallSeconds);
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER soft stage=1 (START only)")));
    // Data has to return within the 400 ms first-packet window; after a timeout the counters would
    // no longer read timeouts=0 and the wait below would not match.
    h.sim().clearStall();
    QVERIFY(h.waitForLine(QStringLiteral("SP DATA_FLOW_OK resetting counters: stalls=1 timeouts=0 attempts=1")));
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVERY_SLA firstPacketMs=")));

    h.sim().stall(kLongStallSeconds);
    // The number of lines so far is the index of the next one, so searches from here skip the
    // first recovery, whose lines have the same text as those expected now.
    const int secondStart = logs().lines().size();
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER start mode=NORMAL"), 10000, secondStart));
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER soft stage="), 5000, secondStart));
    const QStringList restarted = logs().lines().mid(secondStart);
    QVERIFY(restarted.contains(QStringLiteral("SP RECOVER start mode=NORMAL attemptTotal=1 stalls=1 timeouts=0")));
    QVERIFY(restarted.contains(QStringLiteral("SP RECOVER soft stage=1 (START only)")));
    QVERIFY(!restarted.contains(QStringLiteral("SP RECOVER soft stage=2 (MEAS+START)")));
}

void TestLinkRecovery::silenceWatchdogStartsOneRecoveryPerSilence()
{
    LinkTiming timing = fastLinkTiming();
    timing.watchdogWarnMs = 150;
    timing.watchdogErrorMs = 300;
    timing.firstPacketTimeoutMs = 3600000;   // only the silence watchdog may start recoveries here
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());

    h.sim().stall(kLongStallSeconds);
    QVERIFY(h.waitForLine(QStringLiteral("SP WATCHDOG error ms=")));
    QVERIFY(inOrder({QStringLiteral("SP WATCHDOG warn ms="), QStringLiteral("SP WATCHDOG error ms="),
                     QStringLiteral("SP RECOVER start mode=NORMAL attemptTotal=1"),
                     QStringLiteral("SP RECOVER soft stage=1 (START only)")}));

    // The silence goes on for several more thresholds: still one line and one recovery.
    QElapsedTimer silence;
    silence.start();
    // Lets events run for more than 4 * 300 = 1200 ms, time enough for a watchdog that fired once
    // per threshold to add further error lines.
    QVERIFY(QTest::qWaitFor([&] { return silence.elapsed() > 4 * timing.watchdogErrorMs; }, 10000));
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP WATCHDOG warn")), 1);
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP WATCHDOG error")), 1);
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP RECOVER start ")), 1);
    QCOMPARE(h.startedSpy().size(), 0);

    // Data returns and a new silence gets its own recovery, from the bottom of the ladder.
    h.sim().clearStall();
    QVERIFY(h.waitForData());
    const int afterData = logs().lines().size();
    h.sim().stall(kLongStallSeconds);
    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVER start mode=NORMAL attemptTotal=1"), 10000, afterData));
    // The log is not cleared between the two silences, so the total is 1 + 1.
    QCOMPARE(logs().countStartingWith(QStringLiteral("SP WATCHDOG error")), 2);
}

void TestLinkRecovery::calibrationModeAbortsRunningRecovery_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("enterAt");
    QTest::addColumn<QString>("neverAfter");

    // SOFT_MEAS first appears in attempt 2, because attempt 1 sends START only. After the abort
    // not one more step may be logged, the pending START included.
    QTest::newRow("in place, between MEAS and START")
        << false << QStringLiteral("SP RECOVER step=SOFT_MEAS") << QStringLiteral("SP RECOVER step=");
    // The waiting line itself comes before the abort, so the ban covers whatever reopen line would
    // follow, such as finding or opening the port.
    QTest::newRow("reopen, while waiting for the port")
        << true << QStringLiteral("SP REOPEN_WAIT port=") << QStringLiteral("SP REOPEN_");
}

void TestLinkRecovery::calibrationModeAbortsRunningRecovery()
{
    QFETCH(bool, unplug);
    QFETCH(QString, enterAt);
    QFETCH(QString, neverAfter);

    LinkTiming timing = fastLinkTiming();
    // The in-place row needs 300 ms of silence for attempt 1, then a 400 ms first-packet timeout
    // for attempt 2. The reopen row is started by the port loss instead.
    timing.watchdogErrorMs = 300;
    timing.reopenBackoffMs = 200;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.startMeasuring());

    serial_port* link = &h.link();
    // The hook runs inside the logging call, so calibration mode is on before the code after that
    // line continues. The calibrationModeActive() check keeps a repeated line from setting the
    // mode again. The raw pointer stays valid because the harness drops the hook before it
    // destroys the link.
    logs().setHook([link, enterAt](const QString& line) {
        if (line.startsWith(enterAt) && !link->calibrationModeActive())
            link->setCalibrationMode(true);
    });
    if (unplug)
        h.sim().unplug();
    else
        h.sim().stall(kLongStallSeconds);

    QVERIFY(h.waitForLine(QStringLiteral("SP RECOVERY aborted - Calibration Mode active")));
    QVERIFY(!link->recoveryInProgress());
    const int abortedAt = logs().indexOf(QStringLiteral("SP RECOVERY aborted - Calibration Mode active"));
    QVERIFY(logs().indexOf(enterAt) < abortedAt);
    QCOMPARE(logs().indexOf(neverAfter, abortedAt), -1);
}

void TestLinkRecovery::systemMonitorLineWhileConnected()
{
    LinkTiming timing = fastLinkTiming();
    timing.systemMonitorMs = 100;
    RecoveryHarness h(timing);
    QVERIFY(h.start());
    QVERIFY(h.openPort());

    QVERIFY(QTest::qWaitFor([] { return logs().countStartingWith(QStringLiteral("SP SYSTEM ")) >= 2; }, 5000));
    const QStringList lines = logs().startingWith(QStringLiteral("SP SYSTEM "));
    const QRegularExpression form(QStringLiteral("^SP SYSTEM cpu=(\\d+\\.\\d) ram=(\\d+)MB$"));
    QVERIFY(lines.first().startsWith(QStringLiteral("SP SYSTEM cpu=0.0 ")));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = form.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QVERIFY(m.captured(1).toDouble() <= 100.0);
        QVERIFY(m.captured(2).toLongLong() > 0);
    }

    h.link().close_serial();
    const int closedAt = logs().lines().size();
    QElapsedTimer clock;
    clock.start();
    // Waits for more than three monitor periods (300 ms), in which a monitor still running after
    // close_serial() would have logged again.
    QVERIFY(QTest::qWaitFor([&] { return clock.elapsed() > 3 * timing.systemMonitorMs; }, 5000));
    QCOMPARE(logs().indexOf(QStringLiteral("SP SYSTEM "), closedAt), -1);
}

// Creates a QCoreApplication and runs the tests on its thread, which the log hook needs in order
// to be called. The moc include follows because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestLinkRecovery)
#include "tst_link_recovery.moc"
