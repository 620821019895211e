#include "link/serial_port.h"

#include "link/LinkTiming.h"
#include "link/Protocol.h"
#include "link/SerialReader.h"

#include <QMetaObject>
#include <QTimer>

// The start-up sequence that ends every recovery: stop the device, let it send its
// configuration (handed to the session as a configuration block, which tells whether the device
// that came back is the one that left), then set the rate and start streaming again.

void serial_port::startStartupSequence()
{
    // A clock that is already running is kept, so the reported duration also covers the recovery
    // work done before this sequence.
    if (!m_recoveryClock.isValid())
        m_recoveryClock.start();
    m_recoveryState = INIT;
    // Zero, because runStartupStep counts up before it acts: step 1 runs within this call.
    m_initStep = 0;
    runStartupStep();
}

void serial_port::runStartupStep()
{
    const LinkTiming& timing = LinkTiming::current();
    ++m_initStep;
    const QString prefix = QStringLiteral("SP INIT step=%1/%2 cmd=").arg(m_initStep).arg(kStartupSteps);
    int waitMs = timing.startupStepMs;
    switch (m_initStep) {
    case 1:
        log(prefix + QStringLiteral("STOP"));
        writeDirect(Protocol::frameSTOP());
        break;
    case 2: {
        log(prefix + QStringLiteral("SETTINGS"));
        writeDirect(Protocol::frameSETTINGS());
        // The answer to step 3 is framed as a block, not dropped as stray bytes.
        QMetaObject::invokeMethod(
            m_reader, [reader = m_reader] { reader->setFrequency(Protocol::kConfigModeEmission); },
            Qt::QueuedConnection);
        break;
    }
    case 3:
        log(prefix + QStringLiteral("DOWNLOAD"));
        writeDirect(Protocol::frameDOWNLOAD());
        break;
    case 4:
        log(prefix + QStringLiteral("WAKE"));
        writeDirect(Protocol::frameWAKE());
        break;
    case 5:
        // Drops the configuration block the device sent for step 3.
        log(prefix + QStringLiteral("CLEAR"));
        reset_read_buffer();
        break;
    case 6: {
        log(prefix + QStringLiteral("RATE freq=%1").arg(m_rate));
        const quint16 rate = m_rate;
        QMetaObject::invokeMethod(
            m_reader, [reader = m_reader, rate] { reader->setFrequency(rate); }, Qt::QueuedConnection);
        writeDirect(Protocol::rateSelect(m_rate));
        break;
    }
    case 7:
        log(prefix + QStringLiteral("MEAS"));
        writeDirect(Protocol::frameMEAS());
        break;
    case 8:
        log(prefix + QStringLiteral("START"));
        writeDirect(Protocol::frameSTART());
        waitMs = timing.startupStartStepMs;
        break;
    case 9:
        log(prefix + QStringLiteral("CLEAR"));
        reset_read_buffer();
        finishStartupSequence();
        return;
    default:
        m_recoveryState = IDLE;
        m_initStep = 0;
        m_recoveryTimer->stop();
        log(QStringLiteral("SP RECOVER done ok=0 reason=step_error"));
        return;
    }
    m_recoveryState = INIT;
    m_recoveryTimer->start(waitMs);
}

void serial_port::finishStartupSequence()
{
    m_recoveryState = IDLE;
    m_initStep = 0;
    const int durationMs = m_recoveryClock.isValid() ? int(m_recoveryClock.elapsed()) : 0;
    log(QStringLiteral("SP RECOVER done ok=1 durMs=%1 attemptTotal=%2 waitingForFirstPacket=1")
            .arg(durationMs)
            .arg(m_attemptTotal));
    m_waitingForFirstPacket = true;
    m_firstPacketClock.start();
    // Only after elapsed() has been read; a clock left valid would make the next sequence count
    // from this one's start.
    m_recoveryClock.invalidate();
    emit recoveryCompleted(true, durationMs);
    // Last, so that a recovery started from here is not overwritten by the resets above.
    consumePendingPortLost(QStringLiteral("SP PENDING_PORT_LOST consumed after recovery - starting reopen recovery"));
}
