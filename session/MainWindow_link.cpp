#include "session/MainWindow.h"

#include "link/DeviceSeeker.h"
#include "link/PortDiscovery.h"
#include "link/Protocol.h"
#include "link/serial_port.h"
#include "session/CommandSequencer.h"
#include "session/AlarmMonitor.h"
#include "session/ConfigurationBlock.h"
#include "session/ConfigurationMapping.h"
#include "session/CsvRecorder.h"
#include "session/DeviceReturnCheck.h"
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
    m_loss.setPortOpen(open);
    // Whatever the device holds in its working memory may be gone with the port.
    if (!open)
        cancelCalibrationOperations(QStringLiteral("port closed"));
    if (open)
        m_awaitingPortOpen = false;
    // Reopened under a recording: the block of the link's start-up tells whether the device is
    // the one that left.
    if (open && m_loss.isPortLost() && !m_returnCheck->isPending() && !m_userDisconnected)
        startReturnCheck(false);
    if (open || m_userDisconnected || !m_sessionInitialised)
        return;
    // The port vanished under a running session: the link reopens it on its own.
    m_loss.markPortLost();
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
    if (!m_sessionInitialised || m_configSessionActive || m_loss.isInterrupted())
        return;
    m_loss.markInterrupted();
    updateLinkState();
}

// Called with the first batch after an interruption, before it is decoded.
void MainWindow::onLinkDataReturned()
{
    const auto [lostAt, portLost] = m_loss.dataReturned();
    // A reopened device may have restarted its clock: the time axis continues from the wall
    // clock, so the file shows the gap instead of closing it up.
    if (portLost)
        m_decoder->continueAfterInterruption();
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
    // What the device should hold: the block it gave at connect with every edit sent since.
    ConfigurationBlock expected = *m_currentSlots;
    ConfigurationMapping::fillFromSettings(expected, *m_settings, m_tareOffsets);
    const QString otherDevice =
        m_returnCheck->start(expected, m_usbSerialNumber, m_portDiscovery->serialNumberOf(m_serialPort->portName()),
                             SessionTiming::current().configDeadlineMs, askDevice);
    if (!otherDevice.isEmpty()) {
        endRecordingOnOtherDevice(otherDevice);
    } else if (askDevice) {
        m_sequencer->call([this] { emit serial_add_queue(false); });
        sendCommand(Protocol::frameSTOP());
        queueBlockRequest([this] { emit serial_add_queue(true); });
    }
}

void MainWindow::onReturnBlock(const QByteArray& block)
{
    QString difference;
    const DeviceReturnCheck::Outcome outcome = m_returnCheck->takeBlock(block, &difference);
    if (outcome == DeviceReturnCheck::Outcome::Other)
        endRecordingOnOtherDevice(difference);
    if (outcome != DeviceReturnCheck::Outcome::SameRestartStream)
        return;
    emit serial_frekans(m_frequency);
    m_decoder->continueAfterInterruption();
    queueStreamStart(Protocol::rateSelect(m_frequency), false);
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
        m_loss.markInterrupted();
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
    if (wasRecording && m_loss.gapSince(QDateTime::currentDateTimeUtc()).isValid())
        m_recordingReport->addGap(m_loss.lastBatchAt(), QDateTime());
    endMeasurement();
    m_loss.searchEnded(m_userDisconnected);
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
    DeviceLossReport::Session session;
    // A run's search goes on whatever the session was doing when the device went.
    session.linkUp = (m_sessionInitialised || m_seeker->isSeeking()) && !m_userDisconnected && !m_configSessionActive
                     && !isSilenceExpected();
    session.reopening = (m_serialPort->recoveryInProgress() && !m_serialPort->readerPortOpen()) || m_seeker->isSeeking();
    session.deviceConnected = m_isDeviceConnected;
    session.userDisconnected = m_userDisconnected;
    const int before = m_loss.state();
    if (!m_loss.update(session, QDateTime::currentDateTime()))
        return;
    if (before == LinkFlowing && m_loss.state() >= LinkSilent && m_measurementRunning) {
        m_decoder->flushStatistics(streamParameters());
        m_alarms->streamStopped();
    }
    emit linkStateChanged();
}

QString MainWindow::linkStateText() const
{
    return m_loss.text(!m_serialPort->readerPortOpen() || m_seeker->isPortAbsent());
}
