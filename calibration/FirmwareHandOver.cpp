/*
 * Moves the device's port from the link to the update tool in timed steps, driven by one poll
 * timer. begin starts the polling; poll waits for the queue to empty, lets the frame settle,
 * releases the port and emits portReleased once it is closed. The owner then calls toolStarted,
 * and finish when the update is over. A close requested meanwhile is stored and run at the end, on
 * a failed hand-over, or when the tool stays silent too long.
 */
#include "calibration/FirmwareHandOver.h"

#include "calibration/CalibrationTiming.h"

#include <QDebug>

#include <utility>

FirmwareHandOver::FirmwareHandOver(Link link, QObject* parent)
    : QObject(parent)
    , m_link(std::move(link))
{
    connect(&m_pollTimer, &QTimer::timeout, this, &FirmwareHandOver::poll);
}

void FirmwareHandOver::begin()
{
    m_stage = Stage::SendingRequest;
    m_stageClock.start();
    // An invalid clock means the queue has not yet been seen empty; a value left from an earlier
    // run would cut the settling time short.
    m_queueEmptyClock.invalidate();
    m_pollTimer.start(CalibrationTiming::current().handOverPollMs);
}

void FirmwareHandOver::toolStarted()
{
    // Only tool silence is watched from here, so polling slows by a factor of 100: 10 ms becomes
    // one second.
    m_pollTimer.start(CalibrationTiming::current().handOverPollMs * 100);
    m_stage = Stage::ToolRunning;
    m_toolSilence.start();
}

void FirmwareHandOver::noteToolOutput()
{
    m_toolSilence.start();
}

void FirmwareHandOver::finish()
{
    m_pollTimer.stop();
    m_stage = Stage::Idle;
    runDeferredClose();
}

bool FirmwareHandOver::closeWhenEnded(std::function<void()> close)
{
    if (!isRunning()) {
        close();
        return false;
    }
    qInfo() << "GUI: close requested during a firmware update - waiting for the update to end";
    // A second request replaces the first. Restarting the silence clock grants the tool the full
    // limit from now on, even if it had been quiet before.
    m_deferredClose = std::move(close);
    m_toolSilence.start();
    return true;
}

void FirmwareHandOver::runDeferredClose()
{
    // The member is emptied before the call, so the close runs once even if it leads back here.
    if (auto close = std::exchange(m_deferredClose, {}))
        close();
}

void FirmwareHandOver::poll()
{
    const CalibrationTiming& timing = CalibrationTiming::current();
    switch (m_stage) {
    case Stage::Idle:
        m_pollTimer.stop();
        return;

    case Stage::SendingRequest:
        // No port, nothing to send it on: the tool finds the device where it is.
        if (!m_link.portOpen()) {
            m_stage = Stage::ReleasingPort;
            m_link.releasePort();
            break;
        }
        if (m_link.pendingTxBytes() > 0) {
            if (m_stageClock.elapsed() > timing.handOverSendLimitMs) {
                m_pollTimer.stop();
                m_stage = Stage::Idle;
                m_link.releasePort();
                emit handOverFailed(tr("The update request could not be sent to the device.\nNothing was written; "
                                       "reconnect and try again."));
                runDeferredClose();
            }
            return;
        }
        // Started on the first poll that finds the queue empty; later polls measure from that
        // moment.
        if (!m_queueEmptyClock.isValid())
            m_queueEmptyClock.start();
        // The frame left the queue; it still has to reach the wire before the port goes.
        if (m_queueEmptyClock.elapsed() < timing.handOverSettleMs)
            return;
        m_stage = Stage::ReleasingPort;
        // The release gets its own time limit, not what sending left over.
        m_stageClock.start();
        m_link.releasePort();
        return;

    case Stage::ReleasingPort:
        if (m_link.portOpen()) {
            if (m_stageClock.elapsed() > timing.portReleaseLimitMs) {
                m_pollTimer.stop();
                m_stage = Stage::Idle;
                emit handOverFailed(tr("The port could not be released for the firmware update program.\n"
                                       "The device is waiting in its boot loader: switch it off and on again, "
                                       "then connect and update again."));
                runDeferredClose();
            }
            return;
        }
        break;

    case Stage::ToolRunning:
        // A close waits for the tool only as long as it shows signs of life.
        if (m_deferredClose && m_toolSilence.elapsed() > timing.toolSilenceLimitMs) {
            qWarning() << "GUI: firmware update program silent for" << m_toolSilence.elapsed()
                       << "ms - closing without waiting further";
            runDeferredClose();
        }
        return;
    }

    // The port is closed.
    m_pollTimer.stop();
    // The stage stays ReleasingPort with the timer stopped, so isRunning holds until toolStarted
    // or finish is called.
    emit portReleased();
}
