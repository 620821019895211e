// The controller's calibration and service operations: the calibration table download, its
// backup file, upload with read-back verify and the commit to permanent memory; the
// on-device calibration runs; the device status query.
#include "session/MainWindow.h"

#include "calibration/CalibrationBackup.h"
#include "calibration/CalibrationConstants.h"
#include "calibration/CalibrationTiming.h"
#include "calibration/CalibrationTransfer.h"
#include "calibration/DeviceStatus.h"
#include "link/Protocol.h"
#include "link/serial_port.h"
#include "platform/AppPaths.h"
#include "session/CommandSequencer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>


using Calibration::FlowState;
using StatusQueryPurpose = CalibrationTransfer::StatusPurpose;

// Moves calibration tables between the device and files, and commits an uploaded table to
// permanent memory, as chains of asynchronous steps. An operation registers with m_calibration,
// locks the window, queues frames through m_sequencer and returns; serial port signals and timers
// carry it on. An upload runs backup, block, send check and read-back, and a matching read-back
// opens the way to a save. A save reads the table again, sends the commit and, where the firmware
// can answer, asks for the status frame. Incoming tables carry no purpose of their own, so the
// state in m_calibration must be set before a request goes out.
void MainWindow::makeCalibrationConnections()
{
    m_calibration = new CalibrationTransfer(this);
    connect(m_calibration, &CalibrationTransfer::commitTokenChanged, this,
            &MainWindow::calibrationCommitAvailableChanged);
    m_calibrationSendTimer = new QTimer(this);
    // Single-shot, because calibrationSendCheck() arms it again for as long as it wants another
    // look; polling ends simply by not restarting it.
    m_calibrationSendTimer->setSingleShot(true);
    connect(m_calibrationSendTimer, &QTimer::timeout, this, &MainWindow::calibrationSendCheck);
    // m_calibrationTimer and m_serialPort are not created here, so both must exist before this
    // runs: connect() on a null sender makes no connection.
    connect(m_calibrationTimer, &QTimer::timeout, this, &MainWindow::calibration_timer_timeout);
    connect(m_serialPort, &serial_port::calibrationDataReceived, this, &MainWindow::onCalibrationDataReceived);
    connect(m_serialPort, &serial_port::calibrationDownloadTimeout, this, &MainWindow::onCalibrationDownloadTimeout);
    connect(m_serialPort, &serial_port::statusDumpReceived, this, &MainWindow::onDeviceStatusDumpReceived);
    connect(m_serialPort, &serial_port::statusDumpTimedOut, this, &MainWindow::onDeviceStatusDumpTimeout);
}

bool MainWindow::isCalibrationOperationRunning() const
{
    return m_calibration->isBusy();
}

int MainWindow::calibrationFlowState() const
{
    return int(m_calibration->flowState());
}

bool MainWindow::isCalibrationCommitAvailable() const
{
    return m_calibration->hasCommitToken();
}

void MainWindow::grantCalibrationAccess()
{
    if (m_calibrationAccessGranted)
        return;
    // Set before the signal, so that a directly connected slot reading the flag already finds
    // access granted. A repeated call while it is set emits nothing.
    m_calibrationAccessGranted = true;
    emit calibrationAccessGranted();
}

// Without the token saveCalibrationToFlash() refuses, so after this a save needs a new upload with
// a matching read-back.
void MainWindow::dropCalibrationCommit(const QString& reason)
{
    m_calibration->dropCommitToken(reason);
}

// The connection the operations ran on has ended: each running one ends with its reason, no
// frame of it follows, and the window is released.
void MainWindow::cancelCalibrationOperations(const QString& reason)
{
    // The sources of further steps are silenced first: the port's requests, then the poll timer.
    // The delayed step after a send cannot be stopped from here; it checks the state itself when
    // it fires.
    m_serialPort->cancelServiceRequests();
    m_calibrationSendTimer->stop();
    // cancel() ends the operations and returns what was running. The signals below must go by this
    // snapshot, since m_calibration no longer holds those states.
    const CalibrationTransfer::Cancelled cancelled = m_calibration->cancel(reason);
    // With nothing cancelled the window stays as it is, so a lock set for some other reason is not
    // lifted here.
    if (!cancelled.any())
        return;
    m_serialPort->setHeartbeatPaused(false);
    emit toggleWidgetInteraction(true, QString());
    const QString text = tr("The connection to the device was closed before the operation ended.");
    if (cancelled.upload)
        emit calibrationUploadFinished(false, text);
    // A save waiting for its status answer is known by the query's purpose. Joining both
    // conditions gives the save one closing signal even if both hold.
    if (cancelled.save || cancelled.status == StatusQueryPurpose::ConfirmSave)
        emit calibrationSaveFinished(false, text);
    if (cancelled.download)
        emit calibrationDownloadFinished(false, tr("Warning"), text);
    if (cancelled.status == StatusQueryPurpose::Show)
        emit deviceStatusFailed(text);
}

// Why an operation that talks to the device must not start now; empty when it may.
QString MainWindow::calibrationRefusal(bool checkFirmware) const
{
    // The first matching reason wins, so the order decides the text: with an operation running and
    // the port closed, the user reads that an operation is in progress.
    if (isCalibrationOperationRunning())
        return tr("A calibration operation is already in progress.");
    // STOP and SETTINGS would end the recording's stream.
    if (m_isRecordingInProgress)
        return tr("Calibration is not possible while a recording is in progress.\nStop the recording first.");
    if (!m_serialPort->readerPortOpen())
        return tr("Device is not connected.");
    // Upload and save pass true because they write the device's table; the plain download and the
    // on-device runs pass false and have no firmware limit here.
    if (checkFirmware && m_firmwareVersion < Calibration::kMinimumWriteFirmware)
        return tr("Calibration upload requires firmware 4.02 or newer.\nThis device reports version %1.")
            .arg(firmwareVersionText());
    return {};
}

// --- table download -----------------------------------------------------------------------------

void MainWindow::startCalibrationTableDownload(bool prepareDevice)
{
    // True for the plain download, the backup and the check before a save. The read-back after an
    // upload passes false, so its first request goes out without STOP and SETTINGS.
    if (prepareDevice) {
        sendCommand(Protocol::frameSTOP());
        sendCommand(Protocol::frameSETTINGS());
    }
    // Each new table read starts with a fresh count. The retries in onCalibrationDownloadTimeout()
    // send their request themselves instead of coming through here; otherwise the count would
    // start over every time and never run out.
    m_calibration->restartDownloadAttempts();
    // After the frames in front of it, which the settle delay lets reach the device.
    m_sequencer->call([this] { m_serialPort->startCalibrationDownload(); });
}

void MainWindow::on_download_calibration_pushButton_clicked()
{
    const QString refusal = calibrationRefusal(false);
    if (!refusal.isEmpty()) {
        qWarning() << "GUI: calibration download refused -" << refusal;
        emit calibrationDownloadFinished(false, tr("Warning"), refusal);
        return;
    }
    // Must come before the request: a table that arrives while awaitsTable() is false is dropped.
    // The flow state stays Idle for a plain download, which is how the receiving side recognises
    // it.
    m_calibration->beginPlainDownload();
    emit toggleWidgetInteraction(false, tr("Downloading calibration data. Please wait..."));
    startCalibrationTableDownload(true);
    qDebug() << "Downloading calibration data...";
}

void MainWindow::onCalibrationDownloadTimeout()
{
    // A request of a cancelled operation, answered late.
    if (!m_calibration->awaitsTable())
        return;
    // The port is tested first, so a closed port goes straight to the failure handling without
    // using up a retry. A retry sends STOP and SETTINGS again, even for a read-back whose first
    // request went without them.
    if (m_serialPort->readerPortOpen() && m_calibration->takeRetry()) {
        qWarning() << "Calibration download timeout - retry" << m_calibration->downloadAttempt() << "/"
                   << Calibration::kDownloadAttempts;
        sendCommand(Protocol::frameSTOP());
        sendCommand(Protocol::frameSETTINGS());
        m_sequencer->call([this] { m_serialPort->startCalibrationDownload(); });
        return;
    }

    qWarning() << "Calibration download TIMEOUT - device did not respond! flowState:" << calibrationFlowState();
    // The check before a save has its own flag and no case in the switch below, so it has to be
    // sorted out first.
    if (m_calibration->isSaveCheckRunning()) {
        finishCalibrationSave(false, tr("The device did not answer the check before saving.\nNothing was saved; "
                                        "check the device and try again."));
        return;
    }
    switch (m_calibration->flowState()) {
    // The upload block has not been sent yet at this stage, so giving up leaves the device's table
    // as it was.
    case FlowState::BackingUp:
        failCalibrationFlow(tr("Automatic backup failed: device did not respond to the\ncalibration read command. "
                               "Upload cancelled.\n(Check that firmware is 4.02 or newer.)"));
        break;
    // Here the block has already gone out and the content of the device's working table is
    // unknown, hence the warning against saving.
    case FlowState::Verifying:
        failCalibrationFlow(tr("Read-back verification timed out: device did not respond.\nDo NOT save to flash; "
                               "check the device state and try again."));
        break;
    case FlowState::Idle:
        m_calibration->endPlainDownload();
        emit toggleWidgetInteraction(true, QString());
        emit calibrationDownloadFinished(false, tr("Timeout"),
                                         tr("Calibration data download timed out.\nPlease try again."));
        break;
    }
}

void MainWindow::onCalibrationDataReceived(QByteArray aData)
{
    // Drops a late table from a cancelled operation, which would otherwise be handled as the
    // answer to whatever state is current.
    if (!m_calibration->awaitsTable())
        return;
    if (m_calibration->isSaveCheckRunning()) {
        commitCheckedCalibration(aData);
        return;
    }
    switch (m_calibration->flowState()) {
    case FlowState::Idle:
        saveCalibrationToFile(aData);
        break;

    // The backup stands between the user and a lost table: the upload frames are queued only after
    // the file is written, and a failed write ends the upload with nothing changed on the device.
    case FlowState::BackingUp: {
        const QString backup = writeCalibrationBackupFile(aData);
        if (backup.isEmpty())
            qInfo() << "Pre-upload calibration backup:" << "FAILED";
        else
            qInfo() << "Pre-upload calibration backup:" << backup;
        if (backup.isEmpty()) {
            failCalibrationFlow(tr("Could not write the automatic backup file.\nUpload cancelled."));
            return;
        }
        // Stays paused through the whole send. calibrationSendCheck() resumes it before the
        // read-back, failCalibrationFlow() on an error and cancelCalibrationOperations() when the
        // connection ends; a new way out of this stage must do the same.
        m_serialPort->setHeartbeatPaused(true);
        // The pacing of the command queue is what the device can take, and the send check
        // watches that queue.
        m_sequencer->call([this] { emit serial_add_queue(true); });
        // The command announces the block, so these two frames must stay together and in this
        // order.
        sendCommand(Protocol::calibUpload());
        sendCommand(m_calibration->uploadBlock());
        emit toggleWidgetInteraction(false, tr("Uploading calibration to device. Please wait..."));
        // Queued behind the two frames. Called directly, the check could read pendingTxBytes()
        // before they reached the link, find 0 and take the upload as sent.
        m_sequencer->call([this] { startCalibrationSendCheck(false); });
        break;
    }

    case FlowState::Verifying: {
        emit toggleWidgetInteraction(true, QString());
        // Compares the received table with the one kept by beginUpload() and ends the upload
        // either way. A match is what later allows saveCalibrationToFlash() to go ahead.
        const bool match = m_calibration->finishVerify(aData);
        qInfo() << "Calibration read-back verify:" << (match ? "MATCH" : "MISMATCH") << "(rx" << aData.size()
                << "bytes)";
        if (match)
            emit calibrationUploadFinished(
                true, tr("Calibration uploaded and verified by read-back (temporary - RAM only).\nVerify your "
                         "measurements, then use SAVE TO DEVICE FLASH\nto make it permanent."));
        else
            emit calibrationUploadFinished(
                false, tr("Read-back verification FAILED: device data does not match the file.\nThe device may "
                          "have rejected the block (checksum) or is in an\nunexpected state. Do NOT save to flash; "
                          "reconnect and try again."));
        break;
    }
    }
}

// --- backup file ----------------------------------------------------------------------------------

namespace {
QString calibrationBackupPath(const QDateTime& when)
{
    return AppPaths::calibrationFolder() + QLatin1Char('/') + CalibrationBackup::fileName(when);
}
} // namespace

bool MainWindow::writeCalibrationBackupFileAt(const QString& path, const QByteArray& data, const QDateTime& when)
{
    CalibrationBackup::Header header;
    header.writtenAt = when;
    header.ftdiSerial = m_usbSerialNumber;
    header.deviceId = m_deviceId;

    // Creates the standard calibration folder, not the folder of the given path; a path elsewhere
    // needs an existing folder. The result is not tested, as a missing folder shows up in the
    // failed open() below.
    QDir().mkpath(AppPaths::calibrationFolder());
    // Written whole or not at all: a cut backup must never look like a good one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "writeCalibrationBackupFile: could not open" << path;
        return false;
    }
    // The return value is not needed: QSaveFile remembers a write error and commit() then fails.
    // Until commit() succeeds, a file already at this path keeps its content.
    file.write(CalibrationBackup::text(data, header).toUtf8());
    if (!file.commit()) {
        qWarning() << "writeCalibrationBackupFile: could not write" << path << "-" << file.errorString();
        return false;
    }
    qInfo() << "Calibration backup written:" << path;
    return true;
}

// Returns the path of the written file, or an empty string on failure, which the upload takes as
// its signal to stop.
QString MainWindow::writeCalibrationBackupFile(const QByteArray& data)
{
    // One clock reading serves both the file name and the header, so the two cannot disagree when
    // a second passes in between.
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = calibrationBackupPath(now);
    return writeCalibrationBackupFileAt(path, data, now) ? path : QString();
}

void MainWindow::saveCalibrationToFile(QByteArray data)
{
    // The download is closed before the file is written and the result announced, so a failed
    // write also leaves no operation open and the window usable.
    m_calibration->endPlainDownload();
    emit toggleWidgetInteraction(true, QString());
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = calibrationBackupPath(now);
    if (writeCalibrationBackupFileAt(path, data, now))
        emit calibrationDownloadFinished(true, tr("Success"),
                                         tr("Calibration data saved to:\n%1").arg(QDir::toNativeSeparators(path)));
    else
        emit calibrationDownloadFinished(false, tr("Error"),
                                         tr("Could not create file!\n%1").arg(QDir::toNativeSeparators(path)));
}

// --- upload and commit ------------------------------------------------------------------------------

void MainWindow::uploadCalibrationFromFile(QString filePath)
{
    const QString refusal = calibrationRefusal(true);
    if (!refusal.isEmpty()) {
        emit calibrationUploadFinished(false, refusal);
        return;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit calibrationUploadFinished(false, tr("Calibration file could not be opened:\n%1").arg(filePath));
        return;
    }
    QTextStream in(&file);
    // The whole file is parsed before the first frame is queued, so a malformed file is refused
    // without touching the device.
    const CalibrationBackup::ParseResult parsed = CalibrationBackup::parse(in);
    if (!parsed.ok) {
        emit calibrationUploadFinished(false, parsed.error);
        return;
    }

    // Keeps both forms of the table: the block is fetched through uploadBlock() once the backup is
    // written, and the table is what the read-back is compared with. This also sets the state that
    // makes the next table received count as the backup.
    m_calibration->beginUpload(Protocol::calibBlock(parsed.table), parsed.table);
    qInfo() << "Calibration upload:" << filePath << "- 529 values parsed, checksum:" << Qt::hex
            << Protocol::calibBlockChecksum(parsed.table);

    emit toggleWidgetInteraction(false, tr("Backing up current device calibration..."));
    startCalibrationTableDownload(true);
}

void MainWindow::saveCalibrationToFlash()
{
    QString refusal = calibrationRefusal(true);
    // Only the table this connection uploaded and read back may become permanent.
    if (refusal.isEmpty() && !m_calibration->hasCommitToken())
        refusal = tr("There is no verified calibration to save.\nUpload a calibration file on this connection "
                     "first;\nit is saved only after its read-back matched.");
    if (!refusal.isEmpty()) {
        qWarning() << "GUI: calibration save refused -" << refusal;
        emit calibrationSaveFinished(false, refusal);
        return;
    }
    // Set before the download, so that the table it brings goes to commitCheckedCalibration() and
    // not into a backup file.
    m_calibration->beginSave();
    m_sequencer->call([this] { emit serial_add_queue(true); });
    emit toggleWidgetInteraction(false, tr("Saving calibration to permanent memory. Please wait..."));
    // A device that restarted since the upload holds its old table again, and the program is
    // not told when the port stays open: only the table read back now may be committed.
    startCalibrationTableDownload(true);
}

void MainWindow::commitCheckedCalibration(const QByteArray& readBack)
{
    // Ends the check stage; the save itself stays open until finishCalibrationSave(). On a
    // mismatch the commit frame is never queued.
    const bool held = m_calibration->finishSaveCheck(readBack);
    qInfo() << "Calibration check before save:" << (held ? "MATCH" : "MISMATCH") << "(rx" << readBack.size()
            << "bytes)";
    if (!held) {
        finishCalibrationSave(false, tr("The device no longer holds the verified calibration\n(it may have "
                                        "restarted since the upload). Nothing was saved;\nupload the "
                                        "calibration file again, then save."));
        return;
    }
    sendCommand(Protocol::frameSTOP());
    sendCommand(Protocol::frameSETTINGS());
    sendCommand(Protocol::calibSave());
    // Queued after the commit frame for the same reason as in the upload; true sends the outcome
    // down the save branch.
    m_sequencer->call([this] { startCalibrationSendCheck(true); });
}

void MainWindow::startCalibrationSendCheck(bool isSave)
{
    // The kind of send is stored in m_calibration because the later checks come from a timer
    // signal, which carries no argument.
    m_calibration->startSendCheck(isSave);
    calibrationSendCheck();
}

// Ends in one of three ways: another poll while bytes are waiting, a failure for a lost port or
// used-up polls, or the follow-up step once the queue is empty. For example, with 40 bytes pending
// it polls again after sendPollMs; with 0 it goes on.
void MainWindow::calibrationSendCheck()
{
    const CalibrationTiming& timing = CalibrationTiming::current();
    QString failure;
    if (!m_serialPort->readerPortOpen()) {
        failure = tr("Connection lost while sending.\nPlease reconnect and try again.");
    } else if (m_serialPort->pendingTxBytes() > 0) {
        // takeSendPoll() limits the number of polls, so a queue that does not drain ends in an
        // error instead of a window locked for good.
        if (m_calibration->takeSendPoll()) {
            m_calibrationSendTimer->start(timing.sendPollMs);
            return;
        }
        failure = tr("Sending could not be verified.\nPlease try again.");
    }

    if (!failure.isEmpty()) {
        if (m_calibration->isSendForSave())
            finishCalibrationSave(false, failure);
        else
            failCalibrationFlow(failure);
        return;
    }

    // An empty queue only means the bytes have left it, so the device gets afterSendMs before the
    // next step. The kind of send is copied now, since m_calibration may have moved on when the
    // timer fires. With the window as context object, the step is dropped if the window is
    // destroyed first.
    QTimer::singleShot(timing.afterSendMs, this, [this, isSave = m_calibration->isSendForSave()] {
        // Cancelled meanwhile by the end of the connection.
        if (isSave ? !m_calibration->isSaveRunning() : m_calibration->flowState() != FlowState::BackingUp)
            return;
        if (isSave) {
            // Only the status frame tells whether the device really wrote its permanent memory.
            if (m_firmwareVersion >= Calibration::kMinimumStatusFirmware) {
                emit toggleWidgetInteraction(false, tr("Confirming the save with the device..."));
                startStatusQuery(StatusQueryPurpose::ConfirmSave);
            } else {
                // Success here means no more than that the command was sent, which the text tells
                // the user.
                finishCalibrationSave(
                    true, tr("Calibration save command sent to the device.\nThis firmware (%1) cannot confirm the "
                             "save; check the calibration after restarting the device.")
                              .arg(firmwareVersionText()));
            }
            return;
        }
        m_serialPort->setHeartbeatPaused(false);
        emit toggleWidgetInteraction(false, tr("Verifying calibration (read-back)..."));
        // The state must change before the request. Still in BackingUp, the read-back would be
        // written as a backup and the block sent a second time.
        m_calibration->beginVerify();
        startCalibrationTableDownload(false);
    });
}

void MainWindow::finishCalibrationSave(bool success, const QString& message)
{
    // The save is closed before its result is announced, so a slot that reacts by starting another
    // operation does not find this one still running.
    m_calibration->endSave(success);
    emit toggleWidgetInteraction(true, QString());
    emit calibrationSaveFinished(success, message);
}

void MainWindow::failCalibrationFlow(const QString& message)
{
    // Shared by the backup, send and read-back stages, so it undoes what any of them may have set
    // up; stopping a timer that is not running has no effect.
    m_calibration->failUpload();
    m_calibrationSendTimer->stop();
    m_serialPort->setHeartbeatPaused(false);
    emit toggleWidgetInteraction(true, QString());
    emit calibrationUploadFinished(false, message);
}

// --- on-device calibration runs -------------------------------------------------------------------

void MainWindow::requestCalibrationRun(int aChannelIndex, int aRangeIndex, quint8 aKind)
{
    const QString refusal = calibrationRefusal(false);
    if (!refusal.isEmpty()) {
        qWarning() << "GUI: calibration request refused -" << refusal;
        emit showWarningMessage(tr("Warning"), refusal);
        return;
    }
    // Guards the array access: channel 2 takes kChannelMask[2], while -1 or 4 gives mask 0.
    const quint8 mask = aChannelIndex >= 0 && aChannelIndex < 4 ? Protocol::kChannelMask[aChannelIndex] : 0;
    const auto kind = Calibration::RunKind(aKind);
    // The run rewrites the device's working table.
    m_calibration->dropCommitToken(QStringLiteral("on-device calibration run"));
    // The current source run has no voltage range, so the caller's index is ignored for it and 0
    // is sent.
    const quint8 range = kind == Calibration::RunKind::CurrentSource ? 0 : quint8(aRangeIndex);
    sendCommand(Protocol::frameSTOP());
    sendCommand(Protocol::frameSETTINGS());
    sendCommand(Protocol::calibCmd(mask, range, aKind));

    const CalibrationTiming& timing = CalibrationTiming::current();
    QString message;
    // Holds for both ADC runs; only the current source case replaces it. A kind outside the switch
    // would keep this time and an empty message.
    int busyMs = timing.offsetGainRunMs;
    switch (kind) {
    case Calibration::RunKind::AdcOffset:
        message = tr("ADC offset calibration is in progress. Please wait...");
        break;
    case Calibration::RunKind::AdcGain:
        message = tr("ADC gain calibration is in progress. Please wait...");
        break;
    case Calibration::RunKind::CurrentSource:
        message = tr("Current source calibration is in progress. Please wait...");
        busyMs = timing.currentSourceRunMs;
        break;
    }
    emit toggleWidgetInteraction(false, message);
    // No answer from the device is awaited: the window is released when this time is over,
    // whatever the run's outcome. The time must therefore cover the longest run of its kind.
    m_calibrationTimer->start(busyMs);
}

void MainWindow::onADCOffsetCalibrationRequest(int aChannelIndex, int aVoltageRangeIndex)
{
    requestCalibrationRun(aChannelIndex, aVoltageRangeIndex, Protocol::kCalibAdcOffset);
}

void MainWindow::onADCGainCalibrationRequest(int aChannelIndex, int aVoltageRangeIndex)
{
    requestCalibrationRun(aChannelIndex, aVoltageRangeIndex, Protocol::kCalibAdcGain);
}

void MainWindow::onCurrentSourceCalibrationRequest(int aChannelIndex)
{
    requestCalibrationRun(aChannelIndex, 0, Protocol::kCalibCurrentSource);
}

void MainWindow::calibration_timer_timeout()
{
    emit toggleWidgetInteraction(true, QString());
}

// --- device status ----------------------------------------------------------------------------------

void MainWindow::queryDeviceStatus()
{
    if (m_isRecordingInProgress) {
        emit deviceStatusFailed(QStringLiteral("Kayıt sürerken durum sorgulanamaz. Önce kaydı durdurun."));
        return;
    }
    // There is no firmware check here; a device that does not know the query shows up as a
    // timeout, whose text names the version needed.
    if (!m_isDeviceConnected || !m_serialPort->readerPortOpen()) {
        emit deviceStatusFailed(QStringLiteral("Cihaz bağlı değil."));
        return;
    }
    if (isCalibrationOperationRunning()) {
        emit deviceStatusFailed(tr("A calibration operation is already in progress."));
        return;
    }
    startStatusQuery(StatusQueryPurpose::Show);
}

void MainWindow::startStatusQuery(CalibrationTransfer::StatusPurpose purpose)
{
    const CalibrationTiming& timing = CalibrationTiming::current();
    // Registered before anything is queued, because the answer and timeout handlers ignore a dump
    // while the purpose is None.
    m_calibration->beginStatusQuery(purpose);
    qInfo() << "GUI: CMD 67 durum sorgusu başlatılıyor (STOP+SETTINGS+FLUSH ritüeli)";
    // Frames still in the link's queue would go out between the direct writes below.
    queueLinkQueueDrain();
    // Turns queueing off for direct writes, which is why explicit waits separate the frames below.
    // The handlers for the answer and the timeout turn it on again for a query that is still open.
    m_sequencer->call([this] { emit serial_add_queue(false); });
    sendCommand(Protocol::frameSTOP());
    m_sequencer->wait(timing.statusStopMs);
    sendCommand(Protocol::frameSETTINGS());
    m_sequencer->wait(timing.statusSettingsMs);
    queueQuietWait();
    // Goes last in the sequence, so the dump is requested only after both frames and the quiet
    // time that follows them.
    m_sequencer->call([this] { m_serialPort->startStatusDump(); });
}

void MainWindow::onDeviceStatusDumpReceived(QByteArray aFrame)
{
    // The answer to a query cancelled by the end of its connection.
    if (m_calibration->statusQuery() == StatusQueryPurpose::None)
        return;
    emit serial_add_queue(true);
    finishStatusQuery(aFrame);
}

void MainWindow::onDeviceStatusDumpTimeout()
{
    if (m_calibration->statusQuery() == StatusQueryPurpose::None)
        return;
    emit serial_add_queue(true);
    // An empty frame stands for the timeout, so both outcomes share one path.
    finishStatusQuery(QByteArray());
}

void MainWindow::finishStatusQuery(const QByteArray& frame)
{
    // The purpose decides who hears the result: ConfirmSave ends the running save, anything else
    // goes to the status display. The two handlers have already ruled out None.
    const StatusQueryPurpose purpose = m_calibration->takeStatusQuery();
    const bool valid = DeviceStatus::isValidFrame(frame);

    if (purpose == StatusQueryPurpose::ConfirmSave) {
        // Validity is tested first, so the operation code is read only from a frame that passed.
        // Any other code than the one for a finished save counts as not confirmed.
        if (valid && DeviceStatus::lastCalibrationOperation(frame) == Calibration::kLastOperationSavedToFlash) {
            finishCalibrationSave(true, tr("Calibration saved to device permanent memory."));
        } else {
            const QString reported = valid ? QString::number(DeviceStatus::lastCalibrationOperation(frame))
                                           : tr("no valid status answer");
            qWarning() << "GUI: calibration save not confirmed by the device - last operation:" << reported;
            finishCalibrationSave(false, tr("The save command was sent, but the device did not confirm it\n(last "
                                            "calibration operation: %1). The permanent calibration\nmay be "
                                            "unchanged; check the device and save again.")
                                             .arg(reported));
        }
        return;
    }

    // Tested before the validity, so that a timeout gets its own message instead of the one for a
    // damaged answer.
    if (frame.isEmpty()) {
        emit deviceStatusFailed(QStringLiteral(
            "Cihazdan durum yanıtı alınamadı (zaman aşımı). Firmware sürümü 4.03 veya üzeri olmalı."));
        return;
    }
    if (!valid) {
        emit deviceStatusFailed(QStringLiteral("Durum yanıtı doğrulanamadı."));
        return;
    }
    qInfo() << "GUI: CMD 67 durum sorgusu OK - FirmID" << DeviceStatus::firmwareId(frame);
    m_calibration->noteLastCalibrationOperation(DeviceStatus::lastCalibrationOperation(frame));
    emit deviceStatusRowsReady(DeviceStatus::rows(frame));
}
