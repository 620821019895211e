/*
 * Keeps the state of table downloads, uploads, commits and status queries; it sends nothing
 * itself, so the caller reports each step and acts on the returned values. An upload runs through
 * beginUpload, beginVerify and finishVerify, and a matching read-back makes the token. The
 * expected bytes stay stored afterwards, because finishSaveCheck compares the device's table with
 * them again before a commit.
 */
#include "calibration/CalibrationTransfer.h"

#include <QDebug>

#include <utility>

using Calibration::FlowState;

CalibrationTransfer::CalibrationTransfer(QObject* parent)
    : QObject(parent)
{
}

bool CalibrationTransfer::isBusy() const
{
    // The check before a commit needs no term here: beginSave sets both save flags, and the save
    // flag outlasts the check until endSave or cancel.
    return m_flowState != FlowState::Idle || m_plainDownload || m_saveRunning || m_statusPurpose != StatusPurpose::None;
}

void CalibrationTransfer::beginPlainDownload()
{
    m_plainDownload = true;
    // The device is about to be sent STOP and SETTINGS only; its table stays, but a new
    // download starts a new round of checking before a commit.
    dropCommitToken(QStringLiteral("new table download"));
}

bool CalibrationTransfer::takeRetry()
{
    // The first try counts as 1, so a limit of 3 grants two retries (attempts 2 and 3) and then
    // refuses.
    if (m_downloadAttempt >= Calibration::kDownloadAttempts)
        return false;
    ++m_downloadAttempt;
    return true;
}

void CalibrationTransfer::beginUpload(const QByteArray& block, const QByteArray& expectedReadBack)
{
    dropCommitToken(QStringLiteral("new upload"));
    m_uploadBlock = block;
    m_expectedReadBack = expectedReadBack;
    m_flowState = FlowState::BackingUp;
    m_downloadAttempt = 1;
}

void CalibrationTransfer::beginVerify()
{
    m_flowState = FlowState::Verifying;
    // The read-back gets its own full set of attempts, whatever the backup used up.
    m_downloadAttempt = 1;
}

bool CalibrationTransfer::finishVerify(const QByteArray& readBack)
{
    m_flowState = FlowState::Idle;
    const bool match = readBack == m_expectedReadBack;
    if (match)
        qInfo() << "GUI: calibration commit token made (read-back matched)";
    setCommitToken(match);
    return match;
}

void CalibrationTransfer::failUpload()
{
    m_flowState = FlowState::Idle;
}

void CalibrationTransfer::startSendCheck(bool isSave)
{
    m_sendIsSave = isSave;
    m_sendPolls = 0;
}

bool CalibrationTransfer::takeSendPoll()
{
    // Counts before comparing: with a limit of 100, poll 100 still passes and poll 101 fails.
    return ++m_sendPolls <= Calibration::kSendPollLimit;
}

void CalibrationTransfer::dropCommitToken(const QString& reason)
{
    if (!m_commitToken)
        return;
    qInfo() << "GUI: calibration commit token dropped -" << reason;
    setCommitToken(false);
}

bool CalibrationTransfer::finishSaveCheck(const QByteArray& readBack)
{
    m_saveCheckRunning = false;
    // Equal bytes are not enough: the token may have been dropped while the table was being read.
    const bool match = m_commitToken && readBack == m_expectedReadBack;
    if (!match)
        dropCommitToken(QStringLiteral("the device no longer holds the verified table"));
    return match;
}

void CalibrationTransfer::endSave(bool confirmed)
{
    m_saveRunning = false;
    m_saveCheckRunning = false;
    if (confirmed)
        dropCommitToken(QStringLiteral("saved to permanent memory"));
}

CalibrationTransfer::StatusPurpose CalibrationTransfer::takeStatusQuery()
{
    return std::exchange(m_statusPurpose, StatusPurpose::None);
}

void CalibrationTransfer::noteLastCalibrationOperation(quint8 operation)
{
    if (operation != Calibration::kLastOperationTakenIntoRam)
        dropCommitToken(QStringLiteral("device reports last calibration operation %1").arg(operation));
}

CalibrationTransfer::Cancelled CalibrationTransfer::cancel(const QString& reason)
{
    // Taken before the resets below, which erase what was running.
    Cancelled cancelled;
    cancelled.upload = m_flowState != FlowState::Idle;
    cancelled.save = m_saveRunning;
    cancelled.download = m_plainDownload;
    cancelled.status = m_statusPurpose;
    if (cancelled.any())
        qInfo() << "GUI: calibration operation cancelled -" << reason;
    m_flowState = FlowState::Idle;
    m_plainDownload = false;
    m_saveRunning = false;
    m_saveCheckRunning = false;
    m_statusPurpose = StatusPurpose::None;
    m_sendPolls = 0;
    m_downloadAttempt = 0;
    // Comes last, so directly connected receivers of commitTokenChanged find everything at rest.
    dropCommitToken(reason);
    return cancelled;
}

void CalibrationTransfer::setCommitToken(bool available)
{
    if (m_commitToken == available)
        return;
    m_commitToken = available;
    emit commitTokenChanged(available);
}
