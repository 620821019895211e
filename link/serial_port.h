#pragma once

#include "link/CommandQueue.h"
#include "link/LinkLog.h"
#include "platform/SystemMonitor.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class PortDiscovery;
class QThread;
class QTimer;
class SerialReader;

// The session's handle on the device link. Lives on the main thread; its SerialReader runs on
// the link thread it owns and is reached only through queued (or blocking-queued) calls.
// Paces commands through a queue, keeps the device awake, opens and closes the port in order,
// schedules status and calibration transfers and runs the start-up sequence that ends every
// recovery.
class serial_port : public QObject
{
    Q_OBJECT
public:
    enum RecoveryState {
        IDLE = 0,
        SOFT_MEAS = 1,
        SOFT_START = 2,
        DRAIN = 3,
        WAKE = 4,
        STOP = 5,
        NORMAL = 6,
        CLOSE = 7,
        OPEN = 8,
        INIT = 9,
        REOPEN_WAIT = 10,
        REOPEN_OPEN = 11,
        REOPEN_WAIT_OPEN = 12,
        HARD_RESET = 13,
    };
    static constexpr int kStartupSteps = 9;

    enum RecoveryMode { RECOVERY_NORMAL = 0, RECOVERY_DATA_ZERO = 1 };
    static constexpr int kMaxRecoveryAttempts = 4;       // the fifth start without data is refused
    static constexpr int kGiveUpFirstPacketTimeouts = 5;
    static constexpr int kZombieEscalationTimeouts = 3;  // first-packet timeouts before the hard reset
    static constexpr int kStallEscalation = 3;           // stall reports before the hard reset
    static constexpr int kMaxReopenAttempts = 10;
    static constexpr int kOpenWaitTries = 2;

    // Without a discovery the system's port list is used.
    explicit serial_port(QObject* parent = nullptr, std::shared_ptr<const PortDiscovery> discovery = {});
    ~serial_port() override;

    bool readerPortOpen() const { return m_readerPortOpen; }
    bool recoveryInProgress() const { return m_recoveryState != IDLE; }
    bool calibrationModeActive() const { return m_calibrationMode; }
    // A status or calibration table request waits for its settle delay.
    bool isServiceRequestPending() const { return m_serviceRequestPending; }
    // Bytes of a block that has started to go out and must leave whole before anything else.
    int startedBlockBytes() const { return int(m_commandQueue.startedWriteBytes()); }

    // Runs the nine-step start-up sequence from its first step (recovery state INIT).
    void startStartupSequence();

    QString portName() const { return m_portName; }
    // A shorter longest wait between two looks for a lost port than the link's own (the
    // back-off doubles up to it); 0 keeps the link's own.
    void setReopenBackoffMaxMs(int ms) { m_reopenBackoffMaxMs = ms; }
    // After a give-up: tries again from the start, as if the port had just been opened; a
    // closed port is reopened, an open one restarted in place. Nothing after a user close.
    void seekAgain();

    // For diagnostics and tests; the reader lives on the link thread.
    SerialReader* reader() const { return m_reader; }
    const PortDiscovery& portDiscovery() const { return *m_discovery; }

signals:
    void serial_read_data(qulonglong buffer_length, ushort data_length, QByteArray data);
    void serial_port_state(bool state);
    void recoveryStarted();
    void recoveryCompleted(bool success, int durationMs);
    void recoveryNeeded(int attemptCount);
    void criticalError(QString message);
    void calibrationDataReceived(QByteArray data);
    void calibrationDownloadTimeout();
    void statusDumpReceived(QByteArray data);
    void statusDumpTimedOut();
    // The port the session asked for could not be opened; the link is down again.
    void portOpenFailed(QString portName, QString reason, bool permissionDenied);

public slots:
    void open_serial();
    void close_serial();
    void write_serial(QByteArray packet_data);
    void set_serial_port(QString baud, QString com);
    void reset_buffer();
    void set_frequency(ushort frekans);
    void set_connect_enable();
    void set_add_queue(bool value);
    void reset_read_buffer();
    void setCalibrationMode(bool enabled);
    qlonglong rxSilenceMs();
    int pendingTxBytes();
    void setFirmwareId(uint rawId);
    void startStatusDump();
    void setHeartbeatPaused(bool paused);
    void flushRxUntilQuiet();
    void startCalibrationDownload();
    void timeout();
    void wake_up_timeout();
    void safeShutdown();
    // Closes the port for the firmware tool: nothing more is written, not even the shutdown
    // frames, since the device now runs its boot loader.
    void releasePortForHandOver();
    // A status or calibration table request not yet answered is dropped: its request is not
    // sent and the reader stops waiting for its answer.
    void cancelServiceRequests();

private slots:
    void onPacketsReady(qulonglong buffer_length, ushort data_length, QByteArray data);
    void onCalibrationDataReady(QByteArray data);
    void onCalibrationDownloadTimeout();
    void onReaderPortStateChanged(bool isOpen);
    void onReaderOpenFailed(QString portName, QString errorString, int error);
    void onStatusDumpReady(QByteArray frame);
    void onStatusDumpTimeout();
    void recoveryStep();
    void onStallDetected(qlonglong msSinceLastData, qlonglong bytesAvailable);
    void onPortLost(QString portName, QString errorString, qlonglong lastValidPacketAgeMs);
    void watchdogCheck();
    void systemMonitorCheck();

private:
    void log(const QString& message) const;
    // Frames of the link itself bypass the command queue.
    void writeDirect(const QByteArray& frame);
    // Clears the command queue except the rest of a block that has started to go out.
    void dropUnstartedCommands();
    void runStartupStep();
    void finishStartupSequence();
    void restoreCalibrationModeAfterStatusDump();

    // Recovery state machine (serial_port_recovery.cpp).
    void setupRecovery();
    void startRecovery(int mode);
    void startReopenRecovery(const QString& reason);
    void runRecoveryStep();
    void runReopenStep();
    void scheduleRecovery(int state, int waitMs);
    void abortRecovery(const QString& line);
    void finishSoftRecovery();
    void waitReopenBackoff();
    void failReopen();
    void consumePendingPortLost(const QString& line);
    bool checkFirstPacket();
    void checkSilence(qint64 gapMs);
    void giveUpZombie();
    // Data flows again before the device was stopped: the recovery has nothing left to do.
    void endRecoveryOnData();
    void resumeAfterGiveUp();

    std::shared_ptr<const PortDiscovery> m_discovery;
    LinkLog m_log;

    quint16 m_packetSize = 40;
    quint16 m_batchSize = 1200;
    QThread* m_thread = nullptr;
    SerialReader* m_reader = nullptr;
    CommandQueue m_commandQueue;
    quint16 m_rate = 20;
    QTimer* m_commandTimer = nullptr;
    QTimer* m_wakeUpTimer = nullptr;
    QTimer* m_recoveryTimer = nullptr;

    bool m_connectEnable = false;
    bool m_addQueue = true;
    bool m_userClose = false;
    bool m_readerPortOpen = false;
    bool m_calibrationMode = false;
    bool m_pendingPortLost = false;
    bool m_heartbeatPaused = false;
    QString m_portName;
    int m_baudRate = 0;
    QDateTime m_lastDataTime;

    // A status query borrows the calibration guard and gives back what it found.
    bool m_statusDumpPending = false;
    bool m_calibrationModeBeforeStatusDump = false;
    quint64 m_serviceGeneration = 0;
    bool m_serviceRequestPending = false;

    // Recovery bookkeeping shared with the start-up sequence and the data flow.
    int m_recoveryState = IDLE;
    int m_recoveryMode = 0;
    int m_attemptTotal = 0;
    int m_stallCount = 0;
    int m_softStage = 0;
    QElapsedTimer m_recoveryClock;
    int m_initStep = 0;
    bool m_waitingForFirstPacket = false;
    QElapsedTimer m_firstPacketClock;
    int m_firstPacketTimeouts = 0;
    bool m_watchdogWarned = false;
    bool m_watchdogErrored = false;
    int m_reopenBackoffMs = 1000;
    int m_reopenBackoffMaxMs = 0;
    int m_reopenAttempts = 0;
    bool m_portSeenListed = false;
    int m_openWaitTries = 0;
    // Set by the first-packet give-up; data flowing again takes it back.
    bool m_gaveUp = false;
    QTimer* m_watchdogTimer = nullptr;
    QTimer* m_systemMonitorTimer = nullptr;
    SystemMonitor m_systemMonitor;
};
