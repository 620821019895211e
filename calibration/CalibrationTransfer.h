#pragma once

#include "calibration/CalibrationConstants.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The calibration transfers of one connection in one place: what the next downloaded table is
// for, the upload in flight and its send check, the commit and the status query. A verified
// upload makes the commit token; the token is the only thing that allows a commit, and
// everything that may have changed the device's working table since takes it away. A device
// can restart without its port closing (a dip in the supply behind a powered hub), which the
// program cannot see, so a commit first reads the table back once more.
class CalibrationTransfer : public QObject
{
    Q_OBJECT

public:
    enum class StatusPurpose { None, Show, ConfirmSave };

    // What was running when the transfer was cancelled.
    struct Cancelled
    {
        bool upload = false;
        bool save = false;
        bool download = false;
        StatusPurpose status = StatusPurpose::None;
        bool any() const { return upload || save || download || status != StatusPurpose::None; }
    };

    explicit CalibrationTransfer(QObject* parent = nullptr);

    bool isBusy() const;
    Calibration::FlowState flowState() const { return m_flowState; }

    // --- table downloads (a plain one, the backup and the read-back of an upload) ---------------
    void beginPlainDownload();
    bool isPlainDownloadRunning() const { return m_plainDownload; }
    void endPlainDownload() { m_plainDownload = false; }
    // A table is awaited: by a plain download, by an upload's backup or read-back, or by the
    // check before a commit.
    bool awaitsTable() const
    {
        return m_plainDownload || m_flowState != Calibration::FlowState::Idle || m_saveCheckRunning;
    }
    void restartDownloadAttempts() { m_downloadAttempt = 1; }
    int downloadAttempt() const { return m_downloadAttempt; }
    // Counts one more attempt; false when all attempts are spent.
    bool takeRetry();

    // --- upload ---------------------------------------------------------------------------------
    // The device's table is backed up first; the block and the bytes it must read back are kept.
    void beginUpload(const QByteArray& block, const QByteArray& expectedReadBack);
    const QByteArray& uploadBlock() const { return m_uploadBlock; }
    void beginVerify();
    // The read-back arrived: true when it is the uploaded table, which makes the commit token.
    bool finishVerify(const QByteArray& readBack);
    void failUpload();

    // --- send check of the upload block or the save frame ------------------------------------
    void startSendCheck(bool isSave);
    bool isSendForSave() const { return m_sendIsSave; }
    // Counts a poll of the unsent bytes; false once the limit is passed.
    bool takeSendPoll();

    // --- commit ---------------------------------------------------------------------------------
    bool hasCommitToken() const { return m_commitToken; }
    // Something may have changed the device's working table: logged with the reason.
    void dropCommitToken(const QString& reason);
    // A commit begins by reading the device's table back.
    void beginSave()
    {
        m_saveRunning = true;
        m_saveCheckRunning = true;
    }
    bool isSaveRunning() const { return m_saveRunning; }
    bool isSaveCheckRunning() const { return m_saveCheckRunning; }
    // The table read back before the commit: true when the device still holds the verified
    // one; otherwise the token is gone, since the working table is no longer what was checked.
    bool finishSaveCheck(const QByteArray& readBack);
    // A confirmed save has used the token; an unconfirmed one leaves it for another try.
    void endSave(bool confirmed);

    // --- status query ---------------------------------------------------------------------------
    void beginStatusQuery(StatusPurpose purpose) { m_statusPurpose = purpose; }
    StatusPurpose statusQuery() const { return m_statusPurpose; }
    StatusPurpose takeStatusQuery();
    // A status frame's last calibration operation: anything but "taken into RAM" means the
    // working table is no longer the uploaded one (a power-up clears it, a run or a rejected
    // block replaces it).
    void noteLastCalibrationOperation(quint8 operation);

    // The connection ended or the device restarted: everything back to rest, the token gone.
    Cancelled cancel(const QString& reason);

signals:
    void commitTokenChanged(bool available);

private:
    void setCommitToken(bool available);

    Calibration::FlowState m_flowState = Calibration::FlowState::Idle;
    int m_downloadAttempt = 0;
    bool m_plainDownload = false;
    bool m_sendIsSave = false;
    int m_sendPolls = 0;
    QByteArray m_uploadBlock;
    QByteArray m_expectedReadBack;
    bool m_saveRunning = false;
    bool m_saveCheckRunning = false;
    StatusPurpose m_statusPurpose = StatusPurpose::None;
    bool m_commitToken = false;
};
