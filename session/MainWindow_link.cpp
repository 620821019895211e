#include "session/MainWindow.h"

#include "link/DeviceSeeker.h"
#include "link/serial_port.h"
#include "link/Protocol.h"
#include "session/CommandSequencer.h"
#include "session/AlarmMonitor.h"
#include "session/ConfigurationBlock.h"
#include "session/ConfigurationMapping.h"
#include "session/DeviceReturnCheck.h"
#include "session/CsvRecorder.h"
#include "session/PortOpenFailure.h"
#include "session/RecordingReport.h"
#include "session/SessionTiming.h"
#include "session/StreamDecoder.h"
#include "link/PortDiscovery.h"
#include "settings/SettingsManager.h"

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
    // Reopened under a recording: the block of the link's start-up tells whether the device is
    // the one that left.
    if (open && m_portLostInInterruption && !m_returnCheck->isPending() && !m_userDisconnected)
        startReturnCheck(false);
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
    const bool portLost = m_portLostInInterruption;
    if (portLost)
        m_decoder->continueAfterInterruption();
    m_portLostInInterruption = false;
    if (portLost && m_recorder->isRecordingInProgress() && !m_returnCheck->isPending())
        startReturnCheck(true);

    const QDateTime now = QDateTime::currentDateTime();
    qInfo() << "GUI: data flows again - stream lost at" << clockText(lostAt) << "back at" << clockText(now);
    // A running recording lists the gap on the measurements page instead.
    if (!m_recorder->isRecordingInProgress())
        emit showWarningMessage(tr("Warning"), tr("The connection to the device was lost at %1 and came back at %2.")
                                                   .arg(clockText(lostAt), clockText(now)));
    updateLinkState();
}

void MainWindow::startReturnCheck(bool askDevice)
{
    if (!m_recorder->isRecordingInProgress() || m_userDisconnected)
        return;
    const SessionTiming& timing = SessionTiming::current();
    // What the device should hold: the block it gave at connect with every edit sent since.
    ConfigurationBlock expected = *m_currentSlots;
    ConfigurationMapping::fillFromSettings(expected, *m_settings, m_tareOffsets);
    m_returnCheck->begin(expected, m_usbSerialNumber, timing.configDeadlineMs, askDevice);

    QString serialNow;
    for (const DevicePortInfo& port : m_portDiscovery->candidates()) {
        if (PortDiscovery::sameName(port.portName, m_serialPort->portName())
            || PortDiscovery::sameName(port.systemLocation, m_serialPort->portName()))
            serialNow = port.serialNumber;
    }
    const QString otherDevice = m_returnCheck->serialDifference(serialNow);
    if (!otherDevice.isEmpty()) {
        endRecordingOnOtherDevice(otherDevice);
        return;
    }
    if (!askDevice) {
        qInfo() << "GUI: port back - its configuration is checked before the recording goes on";
        return;
    }
    qInfo() << "GUI: device back - reading its configuration before the recording goes on";
    m_sequencer->call([this] { emit serial_add_queue(false); });
    sendCommand(Protocol::frameSTOP());
    m_sequencer->wait(timing.stopToSettingsMs);
    sendCommand(Protocol::frameSETTINGS());
    m_sequencer->wait(timing.settingsToRequestMs);
    queueQuietWait();
    m_sequencer->call([this] { emit serial_frekans(Protocol::kConfigModeEmission); });
    sendCommand(Protocol::frameDOWNLOAD());
    m_sequencer->call([this] { emit serial_add_queue(true); });
}

void MainWindow::onReturnBlock(const QByteArray& block)
{
    const QString difference = m_returnCheck->blockDifference(block);
    const bool askedDevice = m_returnCheck->askedDevice();
    m_returnCheck->end();
    if (!difference.isEmpty()) {
        endRecordingOnOtherDevice(difference);
        return;
    }
    qInfo() << "GUI: device back with the same configuration - the recording goes on";
    // The link's start-up sets the rate and starts the stream after its block.
    if (!askedDevice)
        return;
    const SessionTiming& timing = SessionTiming::current();
    emit serial_frekans(m_frequency);
    m_decoder->continueAfterInterruption();
    sendCommand(Protocol::rateSelect(m_frequency));
    sendCommand(Protocol::frameMEAS());
    m_sequencer->wait(timing.rateStepMs);
    sendCommand(Protocol::frameSTART());
}

void MainWindow::endRecordingOnOtherDevice(const QString& reason)
{
    m_returnCheck->end();
    const QString path = QDir::toNativeSeparators(m_recorder->filePath());
    qWarning().noquote() << "GUI: recording stopped - the device came back but" << reason;
    setIsDeviceConnected(false);
    emit showWarningMessage(tr("Warning"),
                            tr("The device came back, but %1, so the recording was stopped: one file never mixes "
                               "two configurations.\nThe rows recorded until then are saved in\n%2\n"
                               "Connect again to measure with the device as it is now.")
                                .arg(reason, path));
    // The settings held here are no longer the device's: the session ends as a disconnect.
    disconnectFromDevice();
}

void MainWindow::onLinkGaveUp(int attemptCount)
{
    qWarning() << "GUI: recovery exhausted after" << attemptCount << "attempts - user intervention may be needed";
    qWarning() << "GUI: try USB cable/port change or disable USB selective suspend";
    cancelCalibrationOperations(QStringLiteral("link recovery gave up"));
    setIsDeviceConnected(false);
    // A recording or publication goes on in the same file once the device is back.
    if (!m_userDisconnected && m_seeker->linkGaveUp()) {
        if (!m_linkInterruptedAt.isValid())
            m_linkInterruptedAt =
                m_lastBatchTime.isValid() ? m_lastBatchTime.toLocalTime() : QDateTime::currentDateTime();
        updateLinkState();
        return;
    }
    endSessionAfterLinkLoss();
}

void MainWindow::endMeasurement()
{
    if (m_recorder->isRecordingInProgress() || m_recorder->isFileOpen() || m_isRecordingInProgress)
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
    if (!m_userDisconnected)
        m_searchStoppedAt = m_lastBatchTime.isValid() ? m_lastBatchTime.toLocalTime() : QDateTime::currentDateTime();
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
    if (m_searchStoppedAt.isValid() && !m_isDeviceConnected && !m_userDisconnected) {
        setLinkState(LinkSearchEnded, 0);
        return;
    }
    // A run's search goes on whatever the session was doing when the device went.
    const bool linkUp = (m_sessionInitialised || m_seeker->isSeeking()) && !m_userDisconnected && !m_configSessionActive
                        && !isSilenceExpected();
    if (!linkUp) {
        setLinkState(LinkIdle, 0);
        return;
    }
    const bool reopening = (m_serialPort->recoveryInProgress() && !m_serialPort->readerPortOpen()) || m_seeker->isSeeking();
    const qint64 silenceMs = m_lastBatchTime.isValid() ? m_lastBatchTime.msecsTo(QDateTime::currentDateTime()) : 0;
    const int seconds = int(silenceMs / 1000);
    const bool silent = silenceMs >= SessionTiming::current().linkSilentMs;
    // A window that counts the device as gone never counts its silence as if it were there.
    if (reopening || (m_portReportedClosed && m_linkInterruptedAt.isValid()) || (silent && !m_isDeviceConnected))
        setLinkState(LinkReconnecting, seconds);
    else if (silent)
        setLinkState(LinkSilent, seconds);
    else
        setLinkState(LinkFlowing, 0);
}

QDateTime MainWindow::deviceLostAt() const
{
    if (m_linkInterruptedAt.isValid())
        return m_linkInterruptedAt;
    return m_lastBatchTime.isValid() ? m_lastBatchTime.toLocalTime() : QDateTime::currentDateTime();
}

QString MainWindow::linkStateText() const
{
    switch (m_linkState) {
    case LinkSilent:
        return tr("No data from the device for %1 s").arg(m_linkSilenceSeconds);
    case LinkReconnecting: {
        const bool unplugged = m_portReportedClosed || !m_serialPort->readerPortOpen() || m_seeker->isPortAbsent();
        const QString lost = unplugged ? tr("Device lost at %1 - looking for it (unplugged?)")
                                       : tr("Device lost at %1 - looking for it (not answering?)");
        return lost.arg(clockText(deviceLostAt())) + QLatin1Char('\n') + durationText(m_linkSilenceSeconds);
    }
    case LinkSearchEnded:
        return tr("Device lost at %1 - the search for it has stopped.\nCheck the cable and the device's power, "
                  "then press Connect.")
            .arg(clockText(m_searchStoppedAt));
    default:
        return QString();
    }
}

QString MainWindow::durationText(int seconds)
{
    if (seconds < 60)
        return tr("%1 s ago").arg(seconds);
    if (seconds < 3600)
        return tr("%1 min %2 s ago").arg(seconds / 60).arg(seconds % 60);
    return tr("%1 h %2 min ago").arg(seconds / 3600).arg(seconds / 60 % 60);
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
