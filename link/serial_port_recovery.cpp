/*
 * Drives two step machines that share one state variable and one timer: a step does its work, then
 * scheduleRecovery names the next state and the wait before it, and recoveryStep picks up from
 * there. Triggers are stall and lost-port reports from the reader and the periodic watchdogCheck;
 * they lead to startRecovery or startReopenRecovery, which both refuse to start unless the state
 * is IDLE. Port work is queued to the reader's thread and not waited for, so the steps leave time
 * for it. A port lost during a recovery is marked and taken up later. setupRecovery needs the
 * reader to exist already.
 */
#include "link/serial_port.h"

#include "link/LinkTiming.h"
#include "link/PortDiscovery.h"
#include "link/Protocol.h"
#include "link/SerialReader.h"

#include <QThread>
#include <QTimer>

// Keeps the stream alive without the user: an in-place recovery that re-arms the stream
// (soft, full or hard) and a reopen recovery that waits for a lost port to come back. Both
// end in the start-up sequence and then watch for the first packet; counters decide how hard
// to try and limits decide when to give up and tell the session.

namespace {

const QString kStallEscalationMessage = QStringLiteral("Data stream yok (0 byte). USB/firmware kilitlenmiş olabilir.");
const QString kAttemptLimitMessage =
    QStringLiteral("Recovery deneme limiti aşıldı. Cihaza reset/power-cycle gerekebilir.");
const QString kZombieMessage =
    QStringLiteral("Cihaz yanıt vermiyor (zombi/0 byte). Power-cycle veya kablo sök-tak gerekebilir.");

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Returns at once; the call runs later on the thread the reader lives on. Calls queued from the
// same thread run in the order they were queued, which is what keeps a close ahead of the open
// that follows it. Since the caller has moved on by then, lambdas must capture values, not
// references to locals.
template <typename F>
void queueOnReader(SerialReader* reader, F&& call)
{
    QMetaObject::invokeMethod(reader, std::forward<F>(call), Qt::QueuedConnection);
}

} // namespace

// To be called once, after m_reader is created: a second call would double the connections and the
// timers. Both timers repeat and are never stopped by the steps below; their slots decide at each
// tick whether there is something to do.
void serial_port::setupRecovery()
{
    const LinkTiming& timing = LinkTiming::current();
    connect(m_reader, &SerialReader::stallDetected, this, &serial_port::onStallDetected);
    connect(m_reader, &SerialReader::portLost, this, &serial_port::onPortLost);

    m_watchdogTimer = new QTimer(this);
    connect(m_watchdogTimer, &QTimer::timeout, this, &serial_port::watchdogCheck);
    m_watchdogTimer->start(timing.watchdogMs);

    m_systemMonitorTimer = new QTimer(this);
    connect(m_systemMonitorTimer, &QTimer::timeout, this, &serial_port::systemMonitorCheck);
    m_systemMonitorTimer->start(timing.systemMonitorMs);
}

// The stored state is the step still to run, not the one just done. Starting a timer that is
// already running restarts it, so at most one step is pending.
void serial_port::scheduleRecovery(int state, int waitMs)
{
    m_recoveryState = state;
    m_recoveryTimer->start(waitMs);
}

// Ends the recovery without emitting recoveryCompleted. The attempt counter and the soft stage
// keep their values, so a later start continues the escalation from where it stood.
void serial_port::abortRecovery(const QString& line)
{
    m_recoveryState = IDLE;
    m_recoveryTimer->stop();
    log(line);
}

// The mode may have changed while a step was waiting, so it is checked again before anything is
// sent to the device.
void serial_port::recoveryStep()
{
    if (m_batchSize == Protocol::kConfigModeEmission) {
        abortRecovery(QStringLiteral("SP RECOVERY aborted - Config Mode detected"));
        return;
    }
    if (m_calibrationMode) {
        abortRecovery(QStringLiteral("SP RECOVERY aborted - Calibration Mode active"));
        return;
    }
    // Relies on the numeric order of RecoveryState: 10 to 12 are the reopen steps, while
    // HARD_RESET is 13 and so belongs to the in-place machine. A new state must be numbered with
    // this range in mind.
    if (m_recoveryState >= REOPEN_WAIT && m_recoveryState <= REOPEN_WAIT_OPEN)
        runReopenStep();
    else
        runRecoveryStep();
}

// Chooses the entry step from the mode and from what was tried before, then runs it at once
// instead of waiting for the timer. The refusals come before the counter is raised, so a start
// that is ignored costs no attempt.
void serial_port::startRecovery(int mode)
{
    if (m_batchSize == Protocol::kConfigModeEmission) {
        log(QStringLiteral("SP RECOVERY start ignored - Config Mode detected"));
        return;
    }
    if (m_calibrationMode) {
        log(QStringLiteral("SP RECOVERY start ignored - Calibration mode active"));
        return;
    }
    if (m_recoveryState != IDLE)
        return;

    m_recoveryMode = mode;
    ++m_attemptTotal;
    m_recoveryClock.start();
    log(QStringLiteral("SP RECOVER start mode=%1 attemptTotal=%2 stalls=%3 timeouts=%4")
            .arg(mode == RECOVERY_DATA_ZERO ? QStringLiteral("DATA_ZERO") : QStringLiteral("NORMAL"))
            .arg(m_attemptTotal)
            .arg(m_stallCount)
            .arg(m_firstPacketTimeouts));

    // With NORMAL starts and no data in between, attempt 1 sends START, attempt 2 sends MEAS and
    // START, attempts 3 and 4 run the full procedure from DRAIN, and attempt 5 falls through to
    // the refusal below. DATA_ZERO goes straight to the hard reset and leaves the soft stage
    // untouched.
    if (m_attemptTotal <= kMaxRecoveryAttempts) {
        if (mode == RECOVERY_DATA_ZERO) {
            m_recoveryState = HARD_RESET;
        } else if (m_softStage == 0) {
            m_softStage = 1;
            log(QStringLiteral("SP RECOVER soft stage=1 (START only)"));
            m_recoveryState = SOFT_START;
        } else if (m_softStage == 1) {
            m_softStage = 2;
            log(QStringLiteral("SP RECOVER soft stage=2 (MEAS+START)"));
            m_recoveryState = SOFT_MEAS;
        } else {
            m_recoveryState = DRAIN;
        }
        runRecoveryStep();
        return;
    }

    // Counted again only when data flows or the port is opened anew, so every further start
    // without data ends here too.
    log(QStringLiteral("SP RECOVER fail maxAttempts=%1 timeoutCount=%2").arg(kMaxRecoveryAttempts).arg(m_firstPacketTimeouts));
    emit criticalError(kAttemptLimitMessage);
    emit recoveryNeeded(m_attemptTotal);
    m_recoveryState = IDLE;
    m_recoveryTimer->stop();
    // Must follow the reset to IDLE, because startReopenRecovery returns without effect in any
    // other state.
    consumePendingPortLost(QStringLiteral("SP PENDING_PORT_LOST consumed after maxAttempts - starting reopen recovery"));
}

// Runs the step named by m_recoveryState. The full path is DRAIN, WAKE, STOP, NORMAL, CLOSE, OPEN,
// INIT; HARD_RESET joins it at CLOSE, and the soft path is SOFT_START alone or after SOFT_MEAS.
void serial_port::runRecoveryStep()
{
    if (m_calibrationMode) {
        abortRecovery(QStringLiteral("SP RECOVERY_STEP aborted - Calibration Mode active"));
        return;
    }
    const LinkTiming& timing = LinkTiming::current();
    switch (m_recoveryState) {
    case SOFT_MEAS:
        log(QStringLiteral("SP RECOVER step=SOFT_MEAS"));
        writeDirect(Protocol::frameMEAS());
        scheduleRecovery(SOFT_START, timing.softMeasMs);
        break;
    case SOFT_START:
        log(QStringLiteral("SP RECOVER step=SOFT_START"));
        writeDirect(Protocol::frameSTART());
        finishSoftRecovery();
        break;
    case DRAIN: {
        const int maxMs = timing.drainMs;
        log(QStringLiteral("SP RECOVER step=DRAIN maxMs=%1").arg(maxMs));
        // The limit given to the reader is also the wait before WAKE, so the drain has its whole
        // time before the next frame is due.
        queueOnReader(m_reader, [reader = m_reader, maxMs] { reader->drainBuffer(maxMs); });
        scheduleRecovery(WAKE, maxMs);
        break;
    }
    case WAKE:
        log(QStringLiteral("SP RECOVER step=WAKE"));
        writeDirect(Protocol::frameWAKE());
        scheduleRecovery(STOP, timing.wakeMs);
        break;
    case STOP:
        log(QStringLiteral("SP RECOVER step=STOP"));
        writeDirect(Protocol::frameSTOP());
        scheduleRecovery(NORMAL, timing.stopMs);
        break;
    case NORMAL:
        log(QStringLiteral("SP RECOVER step=NORMAL"));
        writeDirect(Protocol::frameMEAS());
        scheduleRecovery(CLOSE, timing.normalMs);
        break;
    case CLOSE:
        log(QStringLiteral("SP RECOVER step=CLOSE"));
        queueOnReader(m_reader, [reader = m_reader] { reader->closePort(); });
        scheduleRecovery(OPEN, timing.closeMs);
        break;
    case OPEN: {
        log(QStringLiteral("SP RECOVER step=OPEN ok=%1").arg(flag(m_connectEnable)));
        // Name and baud rate are copied here because the lambda runs on the link thread, where
        // reading the members would race with the main thread.
        const QString name = m_portName;
        const int baud = m_baudRate;
        queueOnReader(m_reader, [reader = m_reader, name, baud] { reader->openPort(name, baud); });
        // INIT continues from m_initStep, so it has to be zero or the start-up sequence would
        // resume in the middle.
        m_initStep = 0;
        scheduleRecovery(INIT, timing.openMs);
        break;
    }
    case INIT:
        runStartupStep();
        break;
    case HARD_RESET:
        log(QStringLiteral("SP RECOVER step=HARD_RESET (DTR/RTS toggle)"));
        queueOnReader(m_reader, [reader = m_reader] { reader->hardResetPort(); });
        // Goes on at CLOSE rather than DRAIN: after the reset the port is closed and opened anew,
        // without the WAKE, STOP and MEAS frames of the full path.
        scheduleRecovery(CLOSE, timing.hardResetMs);
        break;
    // Also reached when a tick arrives with the state already IDLE; stopping the timer ends it
    // there.
    default:
        m_recoveryState = IDLE;
        m_recoveryTimer->stop();
        break;
    }
}

// Success here means that the frames were handed over, not that data flows. That is judged later:
// checkFirstPacket counts a timeout if the wait armed here runs out, and the next start then goes
// one stage further.
void serial_port::finishSoftRecovery()
{
    m_recoveryTimer->stop();
    m_recoveryState = IDLE;
    m_waitingForFirstPacket = true;
    m_firstPacketClock.start();
    const int durationMs = m_recoveryClock.isValid() ? int(m_recoveryClock.elapsed()) : 0;
    m_recoveryClock.invalidate();
    log(QStringLiteral("SP RECOVER done ok=1 mode=SOFT durMs=%1 attemptTotal=%2 waitingForFirstPacket=1")
            .arg(durationMs)
            .arg(m_attemptTotal));
    emit recoveryCompleted(true, durationMs);
}

void serial_port::endRecoveryOnData()
{
    // From NORMAL on the device has been told to stop: the procedure must run to its end.
    switch (m_recoveryState) {
    // The state names the step still to come. In STOP, for example, WAKE has been sent but the
    // STOP frame has not, so the recovery can still be dropped; in NORMAL the STOP frame is
    // already out.
    case SOFT_MEAS:
    case DRAIN:
    case WAKE:
    case STOP:
        break;
    default:
        return;
    }
    const int state = m_recoveryState;
    m_recoveryTimer->stop();
    m_recoveryState = IDLE;
    const int durationMs = m_recoveryClock.isValid() ? int(m_recoveryClock.elapsed()) : 0;
    m_recoveryClock.invalidate();
    log(QStringLiteral("SP RECOVER done ok=1 mode=DATA_FLOW state=%1 durMs=%2 attemptTotal=%3")
            .arg(state)
            .arg(durationMs)
            .arg(m_attemptTotal));
    emit recoveryCompleted(true, durationMs);
}

// Turns a loss marked by onPortLost into a reopen. With the reader's port open there is nothing to
// reopen, so the call does nothing.
void serial_port::consumePendingPortLost(const QString& line)
{
    if (!m_pendingPortLost || m_readerPortOpen)
        return;
    log(line);
    // Cleared before the start, so that one loss leads to one reopen.
    m_pendingPortLost = false;
    startReopenRecovery(QStringLiteral("PENDING_PORT_LOST"));
}

void serial_port::onStallDetected(qlonglong msSinceLastData, qlonglong bytesAvailable)
{
    Q_UNUSED(msSinceLastData);
    Q_UNUSED(bytesAvailable);
    if (m_calibrationMode) {
        log(QStringLiteral("SP STALL ignored - Calibration mode active"));
        return;
    }
    // Reports that arrive during a recovery are not counted, since the step running may itself
    // keep the stream silent.
    if (m_recoveryState != IDLE || !m_connectEnable)
        return;
    ++m_stallCount;
    int mode = RECOVERY_NORMAL;
    // Reports 1 and 2 start a NORMAL recovery; from report 3 on the session is warned and the hard
    // reset is used.
    if (m_stallCount >= kStallEscalation) {
        log(QStringLiteral("SP RECOVER escalation mode=DATA_ZERO consecutiveStalls=%1: %2")
                .arg(m_stallCount)
                .arg(kStallEscalationMessage));
        emit criticalError(kStallEscalationMessage);
        mode = RECOVERY_DATA_ZERO;
    }
    emit recoveryStarted();
    startRecovery(mode);
}

void serial_port::watchdogCheck()
{
    if (!m_connectEnable || m_recoveryState != IDLE || m_batchSize == Protocol::kConfigModeEmission
        || m_calibrationMode)
        return;
    // msecsTo gives 0 when either time is invalid, so a link that has not yet recorded any data
    // shows no gap here.
    const qint64 gapMs = m_lastDataTime.msecsTo(QDateTime::currentDateTimeUtc());
    // An overdue first packet takes the whole tick, so one tick never starts a recovery from both
    // checks.
    if (checkFirstPacket())
        return;
    checkSilence(gapMs);
}

// True when the first packet after a recovery is overdue; the timeout is then handled here.
bool serial_port::checkFirstPacket()
{
    if (!m_waitingForFirstPacket || m_firstPacketClock.elapsed() <= LinkTiming::current().firstPacketTimeoutMs)
        return false;
    const qint64 waitedMs = m_firstPacketClock.elapsed();
    // Cleared so that the same wait is not counted again at the next tick; finishSoftRecovery arms
    // it anew.
    m_waitingForFirstPacket = false;
    ++m_firstPacketTimeouts;

    QString diagnostics;
    QString snapshot;
    // A blocking call to a thread that is not running would never return. With the thread running,
    // the main thread waits here until the reader has answered both calls, whose results land in
    // the locals.
    if (m_thread->isRunning()) {
        QMetaObject::invokeMethod(m_reader, &SerialReader::getPortDiagnostics, Qt::BlockingQueuedConnection, &diagnostics);
        QMetaObject::invokeMethod(m_reader, &SerialReader::getPreFailureSnapshot, Qt::BlockingQueuedConnection, &snapshot);
    }
    log(QStringLiteral("SP FIRST_PACKET_TIMEOUT ms=%1 timeoutCount=%2/%3")
            .arg(waitedMs)
            .arg(m_firstPacketTimeouts)
            .arg(kGiveUpFirstPacketTimeouts));
    log(QStringLiteral("SP DIAG: %1").arg(diagnostics));
    log(QStringLiteral("SP PRE_FAIL: %1").arg(snapshot));

    // Timeouts 1 and 2 start a NORMAL recovery, 3 and 4 a hard reset, and the fifth gives up. The
    // larger limit has to be tested first, or the hard reset branch would take it too.
    if (m_firstPacketTimeouts >= kGiveUpFirstPacketTimeouts) {
        giveUpZombie();
    } else if (m_firstPacketTimeouts >= kZombieEscalationTimeouts) {
        log(QStringLiteral("SP ZOMBIE_ESCALATION timeoutCount=%1 -> DATA_ZERO").arg(m_firstPacketTimeouts));
        startRecovery(RECOVERY_DATA_ZERO);
    } else {
        startRecovery(RECOVERY_NORMAL);
    }
    return true;
}

// Besides holding back commands, switching off m_connectEnable makes the watchdog, the stall
// reports and the lost-port reports return early, so no new recovery begins from them. The
// counters are cleared so that a link that comes back has its full number of attempts again.
void serial_port::giveUpZombie()
{
    log(QStringLiteral("SP GIVE_UP reason=ZOMBIE firstPacketTimeouts=%1").arg(m_firstPacketTimeouts));
    emit criticalError(kZombieMessage);
    m_recoveryState = IDLE;
    m_recoveryTimer->stop();
    // Commands and the heartbeat stop until the device shows life again (resumeAfterGiveUp).
    m_connectEnable = false;
    m_gaveUp = true;
    m_firstPacketTimeouts = 0;
    m_attemptTotal = 0;
    m_stallCount = 0;
    m_softStage = 0;
    // Uses the constant because m_firstPacketTimeouts has already been cleared.
    emit recoveryNeeded(kGiveUpFirstPacketTimeouts);
}

// Called for every batch. The give-up only silenced the link: the port stayed open, so a device
// that comes back must get its commands and heartbeat again, or the session would show it as
// connected while everything sent to it stays queued for good.
void serial_port::resumeAfterGiveUp()
{
    if (!m_gaveUp)
        return;
    // The mark is cleared even when nothing else is done: after a user close, or when the link is
    // already enabled, there is nothing to take back.
    m_gaveUp = false;
    if (m_connectEnable || m_userClose)
        return;
    m_connectEnable = true;
    log(QStringLiteral("SP GIVE_UP cleared - data flowing again, commands re-enabled (queued=%1 bytes)")
            .arg(m_commandQueue.size()));
}

// Two latches make the warning and the error act once per silence instead of at every tick. They
// are released when the gap is back at or below the warning limit; a gap between the two limits
// leaves an earlier error latched.
void serial_port::checkSilence(qint64 gapMs)
{
    const LinkTiming& timing = LinkTiming::current();
    if (gapMs > timing.watchdogErrorMs) {
        if (!m_watchdogErrored) {
            log(QStringLiteral("SP WATCHDOG error ms=%1").arg(gapMs));
            m_watchdogErrored = true;
            // Starts one recovery per silence. Further tries come from the first-packet timeouts,
            // not from this gap.
            startRecovery(RECOVERY_NORMAL);
        }
    } else if (gapMs > timing.watchdogWarnMs) {
        if (!m_watchdogWarned) {
            log(QStringLiteral("SP WATCHDOG warn ms=%1").arg(gapMs));
            m_watchdogWarned = true;
        }
    } else if (m_watchdogWarned || m_watchdogErrored) {
        log(QStringLiteral("SP WATCHDOG resumed gapMs=%1").arg(gapMs));
        m_watchdogWarned = false;
        m_watchdogErrored = false;
    }
}

void serial_port::onPortLost(QString portName, QString errorString, qlonglong lastValidPacketAgeMs)
{
    log(QStringLiteral("SP PORT_LOST port=%1 error=\"%2\" lastValidPacketAge=%3ms userClose=%4 connectEnable=%5")
            .arg(portName, errorString)
            .arg(lastValidPacketAgeMs)
            .arg(flag(m_userClose), flag(m_connectEnable)));
    if (!m_connectEnable || m_userClose) {
        log(QStringLiteral("SP PORT_LOST ignored - user requested close / connect disabled"));
    } else if (m_recoveryState != IDLE) {
        m_pendingPortLost = true;
        log(QStringLiteral("SP PORT_LOST deferred - recovery in progress state=%1 (pending set)").arg(m_recoveryState));
    } else {
        startReopenRecovery(QStringLiteral("PORT_LOST"));
    }
}

// Keeps its own attempt counter and back-off, both reset here, and does not touch m_attemptTotal.
// The first step runs at once, so a port that is already listed again is found without a back-off.
void serial_port::startReopenRecovery(const QString& reason)
{
    if (m_recoveryState != IDLE)
        return;
    if (m_calibrationMode) {
        log(QStringLiteral("SP REOPEN_RECOVERY ignored - Calibration Mode active"));
        return;
    }
    m_recoveryState = REOPEN_WAIT;
    m_reopenAttempts = 0;
    m_reopenBackoffMs = LinkTiming::current().reopenBackoffMs;
    m_portSeenListed = false;
    m_recoveryClock.start();
    log(QStringLiteral("SP REOPEN_RECOVERY start reason=%1 port=%2").arg(reason, m_portName));
    emit recoveryStarted();
    runReopenStep();
}

// Waits, then doubles the next wait up to the limit. Starting at 1000 ms with a limit of 3000, the
// waits are 1000, 2000, 3000 and 3000 again.
void serial_port::waitReopenBackoff()
{
    int maxMs = LinkTiming::current().reopenBackoffMaxMs;
    // The session's limit can shorten the link's own but not lengthen it; zero or less leaves the
    // link's in force.
    if (m_reopenBackoffMaxMs > 0)
        maxMs = qMin(maxMs, m_reopenBackoffMaxMs);
    // Clamped before use as well as after doubling, so a limit below the starting value already
    // holds for the first wait.
    m_reopenBackoffMs = qMin(m_reopenBackoffMs, maxMs);
    scheduleRecovery(REOPEN_WAIT, m_reopenBackoffMs);
    m_reopenBackoffMs = qMin(m_reopenBackoffMs * 2, maxMs);
}

void serial_port::failReopen()
{
    // State, timer and clock are settled before the signals go out, so a directly connected slot
    // may call seekAgain, which refuses to run unless the state is IDLE.
    m_recoveryState = IDLE;
    m_recoveryTimer->stop();
    const int durationMs = m_recoveryClock.isValid() ? int(m_recoveryClock.elapsed()) : 0;
    m_recoveryClock.invalidate();
    emit recoveryNeeded(m_reopenAttempts);
    emit recoveryCompleted(false, durationMs);
}

void serial_port::runReopenStep()
{
    if (m_calibrationMode) {
        abortRecovery(QStringLiteral("SP REOPEN_STEP aborted - Calibration Mode active"));
        return;
    }
    const LinkTiming& timing = LinkTiming::current();
    switch (m_recoveryState) {
    case REOPEN_WAIT:
        if (!m_discovery->isListed(m_portName)) {
            ++m_reopenAttempts;
            // The counter is shared with failed opens. Misses 1 to 10 lead to another wait; the
            // eleventh ends the recovery, and recoveryNeeded then carries 11.
            if (m_reopenAttempts > kMaxReopenAttempts) {
                log(QStringLiteral("SP REOPEN_RECOVERY fail reason=NOT_ENUMERATED attempts=%1").arg(m_reopenAttempts));
                failReopen();
                return;
            }
            log(QStringLiteral("SP REOPEN_WAIT port=%1 enumerated=false attempt=%2/%3 backoff=%4ms")
                    .arg(m_portName)
                    .arg(m_reopenAttempts)
                    .arg(kMaxReopenAttempts)
                    .arg(m_reopenBackoffMs));
            m_portSeenListed = false;
            waitReopenBackoff();
            return;
        }
        if (!m_portSeenListed) {
            log(QStringLiteral("SP REOPEN_PORT_FOUND port=%1 attempt=%2").arg(m_portName).arg(m_reopenAttempts));
            m_portSeenListed = true;
        }
        // A listed port is not opened at once but after a short settle time.
        scheduleRecovery(REOPEN_OPEN, timing.reopenFoundMs);
        return;
    case REOPEN_OPEN: {
        log(QStringLiteral("SP REOPEN_OPEN port=%1 attempt=%2").arg(m_portName).arg(m_reopenAttempts));
        m_openWaitTries = 0;
        const QString name = m_portName;
        const int baud = m_baudRate;
        // The call only queues the open; its outcome is read from m_readerPortOpen in the next
        // state.
        queueOnReader(m_reader, [reader = m_reader, name, baud] { reader->openPort(name, baud); });
        scheduleRecovery(REOPEN_WAIT_OPEN, timing.reopenOpenMs);
        return;
    }
    case REOPEN_WAIT_OPEN:
        if (m_readerPortOpen) {
            log(QStringLiteral("SP REOPEN_INIT starting init sequence (readerPortOpen=1)"));
            startStartupSequence();
            return;
        }
        // The flag is looked at three times, once after the first wait and once after each of two
        // retries, before the open counts as a failed attempt. The retries only wait; the open is
        // not sent again.
        if (m_openWaitTries < kOpenWaitTries) {
            ++m_openWaitTries;
            log(QStringLiteral("SP REOPEN_WAIT_OPEN try=%1/%2 wait=%3ms readerPortOpen=0")
                    .arg(m_openWaitTries)
                    .arg(kOpenWaitTries)
                    .arg(timing.reopenOpenRetryMs));
            scheduleRecovery(REOPEN_WAIT_OPEN, timing.reopenOpenRetryMs);
            return;
        }
        ++m_reopenAttempts;
        if (m_portSeenListed) {
            log(QStringLiteral("SP ZOMBIE_SUSPECT port=%1 enumerated=true openFailed=true attempt=%2 readerPortOpen=0")
                    .arg(m_portName)
                    .arg(m_reopenAttempts));
            log(QStringLiteral("SP ZOMBIE_HINT: USB kablo/port değiştirin veya USB selective suspend'i kapatın"));
        }
        if (m_reopenAttempts > kMaxReopenAttempts) {
            log(QStringLiteral("SP REOPEN_RECOVERY fail reason=OPEN_FAILED attempts=%1").arg(m_reopenAttempts));
            failReopen();
            return;
        }
        // Returns to REOPEN_WAIT, so the port must be found in the list again before the next
        // open.
        waitReopenBackoff();
        return;
    default:
        m_recoveryState = IDLE;
        m_recoveryTimer->stop();
        return;
    }
}

void serial_port::seekAgain()
{
    // Checked before any counter is cleared, so a call that cannot start a recovery changes
    // nothing.
    if (m_userClose || m_portName.isEmpty() || m_recoveryState != IDLE || m_calibrationMode
        || m_batchSize == Protocol::kConfigModeEmission)
        return;
    log(QStringLiteral("SP SEEK again port=%1 readerPortOpen=%2").arg(m_portName, flag(m_readerPortOpen)));
    m_connectEnable = true;
    m_gaveUp = false;
    m_attemptTotal = 0;
    m_stallCount = 0;
    m_firstPacketTimeouts = 0;
    // A wait left over from before would otherwise count as a fresh timeout against the counters
    // just cleared.
    m_waitingForFirstPacket = false;
    m_watchdogWarned = false;
    m_watchdogErrored = false;
    if (!m_readerPortOpen) {
        m_softStage = 0;
        startReopenRecovery(QStringLiteral("SEEK"));
        return;
    }
    // The soft stages were spent before the give-up: the full procedure, down to a reopen.
    m_softStage = 2;
    // Emitted here because startRecovery does not do it; startReopenRecovery, used for the closed
    // port above, does.
    emit recoveryStarted();
    startRecovery(RECOVERY_NORMAL);
}

// Writes the load of the computer to the log while the link is enabled, to be read next to the
// recovery lines; no recovery decision depends on it.
void serial_port::systemMonitorCheck()
{
    if (!m_connectEnable)
        return;
    const qint64 ramMiB = m_systemMonitor.usedMemoryMiB();
    const double cpu = m_systemMonitor.cpuLoadPercent();
    log(QStringLiteral("SP SYSTEM cpu=%1 ram=%2MB").arg(cpu, 0, 'f', 1).arg(ramMiB));
}
