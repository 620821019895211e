#include "session/MainWindow.h"

#include "link/serial_port.h"
#include "session/CommandSequencer.h"
#include "session/AlarmMonitor.h"
#include "session/CsvRecorder.h"
#include "session/PortOpenFailure.h"
#include "session/RecordingReport.h"
#include "session/SessionTiming.h"
#include "session/StreamDecoder.h"

#include <QDebug>
#include <QDir>
#include <QTimer>

// How the session follows the link: a recording outlives the link's own recoveries and goes on
// in the same file, it is closed whole when the link gives up or the user disconnects, and the
// pages learn whether data flows, has stopped or the port is being reopened.

namespace {

QString clockText(const QDateTime& time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

void MainWindow::connectLinkReports()
{
    connect(m_serialPort, &serial_port::serial_port_state, this, &MainWindow::serial_port_warning);
    connect(m_serialPort, &serial_port::portOpenFailed, this, &MainWindow::onPortOpenFailed);
    connect(m_serialPort, &serial_port::recoveryStarted, this, &MainWindow::onLinkRecoveryStarted);
    connect(m_serialPort, &serial_port::recoveryCompleted, this, [this](bool success, int durationMs) {
        dropCalibrationCommit(QStringLiteral("link recovery"));
        if (success)
            qInfo() << "GUI: recovery init completed (duration:" << durationMs << "ms) - waiting for first packet";
        else
            qWarning() << "GUI: recovery failed";
    });
    connect(m_serialPort, &serial_port::recoveryNeeded, this, &MainWindow::onLinkGaveUp);
    connect(m_serialPort, &serial_port::criticalError, this, [this](const QString& message) {
        qCritical() << "GUI CRITICAL:" << message;
        cancelCalibrationOperations(QStringLiteral("link failure"));
        setIsDeviceConnected(false);
    });

    m_linkStateTimer = new QTimer(this);
    m_linkStateTimer->setInterval(SessionTiming::current().linkStateMs);
    connect(m_linkStateTimer, &QTimer::timeout, this, &MainWindow::updateLinkState);
    m_linkStateTimer->start();
}

void MainWindow::serial_port_warning(bool state)
{
    onLinkPortState(state);
    setIsDeviceConnected(state);
}

void MainWindow::onLinkPortState(bool open)
{
    m_portReportedClosed = !open;
    // Whatever the device holds in its working memory may be gone with the port.
    if (!open)
        cancelCalibrationOperations(QStringLiteral("port closed"));
    if (open)
        m_awaitingPortOpen = false;
    if (open || m_userDisconnected || !m_sessionInitialised)
        return;
    // The port vanished under a running session: the link reopens it on its own.
    if (!m_linkInterruptedAt.isValid())
        m_linkInterruptedAt = m_lastBatchTime.isValid() ? m_lastBatchTime.toLocalTime() : QDateTime::currentDateTime();
    m_portLostInInterruption = true;
    updateLinkState();
}

void MainWindow::onPortOpenFailed(const QString& portName, const QString& reason, bool permissionDenied)
{
    if (!m_awaitingPortOpen)
        return;
    m_awaitingPortOpen = false;
    qWarning() << "GUI: port" << portName << "could not be opened:" << reason;
    m_sequencer->cancel();
    m_loadTimer->stop();
    clearTransferFlags();
    m_userDisconnected = true;
    emit serial_close();
    setIsDeviceConnected(false);
    emit toggleWidgetInteraction(true, QString());
    const QString device = m_portSystemLocation.isEmpty() ? portName : m_portSystemLocation;
    emit showWarningMessage(tr("Warning"),
                            PortOpenFailure::message(portName, reason,
                                                     PortOpenFailure::groupToJoin(device, permissionDenied)));
}

void MainWindow::onLinkRecoveryStarted()
{
    qInfo() << "GUI: temporary data stall detected, attempting recovery";
    // The recovery may reset or reopen the device.
    dropCalibrationCommit(QStringLiteral("link recovery"));
    if (!m_sessionInitialised || m_configSessionActive || m_linkInterruptedAt.isValid())
        return;
    m_linkInterruptedAt = m_lastBatchTime.isValid() ? m_lastBatchTime.toLocalTime() : QDateTime::currentDateTime();
    updateLinkState();
}

// Called with the first batch after an interruption, before it is decoded.
void MainWindow::onLinkDataReturned()
{
    const QDateTime lostAt = m_linkInterruptedAt;
    m_linkInterruptedAt = QDateTime();
    // A reopened device may have restarted its clock: the time axis continues from the wall
    // clock, so the file shows the gap instead of closing it up.
    if (m_portLostInInterruption)
        m_decoder->continueAfterInterruption();
    m_portLostInInterruption = false;

    const QDateTime now = QDateTime::currentDateTime();
    qInfo() << "GUI: data flows again - stream lost at" << clockText(lostAt) << "back at" << clockText(now);
    // A running recording lists the gap on the measurements page instead.
    if (!m_recorder->isRecordingInProgress())
        emit showWarningMessage(tr("Warning"), tr("The connection to the device was lost at %1 and came back at %2.")
                                                   .arg(clockText(lostAt), clockText(now)));
    updateLinkState();
}

void MainWindow::onLinkGaveUp(int attemptCount)
{
    qWarning() << "GUI: recovery exhausted after" << attemptCount << "attempts - user intervention may be needed";
    qWarning() << "GUI: try USB cable/port change or disable USB selective suspend";
    cancelCalibrationOperations(QStringLiteral("link recovery gave up"));
    setIsDeviceConnected(false);
    endSessionAfterLinkLoss();
}

void MainWindow::endMeasurement()
{
    if (m_recorder->isRecordingInProgress() || m_recorder->isFileOpen() || m_alarms->capture()->isArmed())
        closeRecordingFile();
    m_measurementRunning = false;
    m_pauseTimer->stop();
}

void MainWindow::endSessionAfterLinkLoss()
{
    const bool wasRecording = m_recorder->isRecordingInProgress();
    const QString path = QDir::toNativeSeparators(m_recorder->filePath());
    if (wasRecording && m_lastBatchTime.isValid()
        && m_lastBatchTime.msecsTo(QDateTime::currentDateTimeUtc()) >= SessionTiming::current().linkSilentMs)
        m_recordingReport->addGap(m_lastBatchTime.toLocalTime(), QDateTime());
    endMeasurement();
    m_linkInterruptedAt = QDateTime();
    m_portLostInInterruption = false;
    updateLinkState();
    // Nobody may be watching: say why the recording ended and where its rows are.
    if (wasRecording)
        emit showWarningMessage(tr("Warning"), tr("The device stopped sending data, so the recording was stopped.\n"
                                                  "The rows recorded until then are saved in\n%1").arg(path));
}

bool MainWindow::isSilenceExpected() const
{
    return m_calibrationModeEntered || m_serialPort->calibrationModeActive() || isFirmwareUpdateRunning();
}

void MainWindow::updateLinkState()
{
    const bool linkUp = m_sessionInitialised && !m_userDisconnected && !m_configSessionActive && !isSilenceExpected();
    if (!linkUp) {
        setLinkState(LinkIdle, 0);
        return;
    }
    const bool reopening = m_serialPort->recoveryInProgress() && !m_serialPort->readerPortOpen();
    const qint64 silenceMs = m_lastBatchTime.isValid() ? m_lastBatchTime.msecsTo(QDateTime::currentDateTime()) : 0;
    const int seconds = int(silenceMs / 1000);
    if (reopening || (m_portReportedClosed && m_linkInterruptedAt.isValid()))
        setLinkState(LinkReconnecting, seconds);
    else if (silenceMs >= SessionTiming::current().linkSilentMs)
        setLinkState(LinkSilent, seconds);
    else
        setLinkState(LinkFlowing, 0);
}

QString MainWindow::linkStateText() const
{
    switch (m_linkState) {
    case LinkSilent:
        return tr("No data from the device for %1 s").arg(m_linkSilenceSeconds);
    case LinkReconnecting:
        return tr("Connection lost for %1 s - reconnecting...\nCheck the cable and the device's power.")
            .arg(m_linkSilenceSeconds);
    default:
        return QString();
    }
}

QString MainWindow::lastSampleAgeText() const
{
    if (!isStreamInterrupted())
        return QString();
    return tr("%1 s ago").arg(m_linkSilenceSeconds);
}

void MainWindow::setLinkState(int state, int silenceSeconds)
{
    if (state == m_linkState && silenceSeconds == m_linkSilenceSeconds)
        return;
    if (m_linkState == LinkFlowing && state >= LinkSilent && m_measurementRunning) {
        m_decoder->flushStatistics(streamParameters());
        m_alarms->streamStopped();
    }
    m_linkState = state;
    m_linkSilenceSeconds = silenceSeconds;
    emit linkStateChanged();
}
