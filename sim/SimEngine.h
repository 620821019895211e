/*
 * Holds the whole state of one simulated device: working and permanent copies of its configuration
 * block and calibration table, the link buffers, the stream pacing and the pending faults. Client
 * bytes come in through the SimPty as commands, blocks or boot loader input, and what the device
 * sends waits in m_out on its way back through the same SimPty. Faults are kept as counts, flags
 * and deadlines, so one can be set well before the step it affects. The restart after a read-back,
 * for example, passes through three private methods, each acting on what the one before it left
 * behind.
 */
#pragma once

#include "sim/DeviceSimulator.h"
#include "sim/SimBootLoader.h"
#include "sim/SimConfigBlock.h"
#include "sim/SimDeviceClock.h"
#include "sim/SimPty.h"
#include "sim/SimSignalModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>

class QTimer;

// The device itself: its memory, command handling, stream, boot loader and faults. Every
// public method locks the one mutex, so DeviceSimulator can forward calls from any thread;
// tick() runs on the device thread from a precise timer.
class SimEngine : public QObject
{
    Q_OBJECT

public:
    using Options = DeviceSimulator::Options;
    using Sim = DeviceSimulator;

    explicit SimEngine(const Options &options);
    ~SimEngine() override;

    bool open(QString *error);   // memory loaded, pty opened, link published
    void close();                // pty closed, link removed
    QString errorString() const;
    QString portPath() const;
    QString ptyPath() const;
    bool isClientOpen() const;
    void powerCycle();

    QList<Sim::TranscriptEntry> transcript() const;
    QList<QByteArray> receivedCommands() const;
    void clearTranscript();
    void setTranscriptFile(const QString &path);

    int firmwareId() const;
    Sim::Mode mode() const;
    bool isStreaming() const;
    int rateHz() const;
    bool isCalibrationMode() const;
    bool isBusy() const;
    bool inBootLoader() const;
    QByteArray bootLoaderImage() const;
    quint32 bootLoaderAddress() const;
    QByteArray configBlock() const;
    void setConfigBlock(const QByteArray &block);
    QByteArray permanentConfigBlock() const;
    void setPermanentConfigBlock(const QByteArray &block);
    QVector<float> calibrationTable() const;
    void setCalibrationTable(const QVector<float> &table);
    QVector<float> permanentCalibrationTable() const;
    Sim::Counters counters() const;
    Sim::StatusCounters statusCounters() const;
    void setStatusCounters(const Sim::StatusCounters &counters);

    void stall(int seconds);
    void clearStall();
    void setZombie(Sim::ZombieMode mode);
    void setIgnoreStop(bool on);
    void injectGarbage(int byteCount);
    void injectBytes(const QByteArray &bytes);
    void setSplitWrites(bool on);
    void injectBadValue(Sim::BadValue value, int channel, int count);
    void injectZeroTimestamp(int count);
    void injectCrcErrors(int count);
    void crcErrorsFor(int seconds);
    void injectSequenceGap(int skipped);
    void injectSequenceRepeat(int count);
    void injectTimestampGlitch();
    void pauseStream(int seconds);
    void freezeStream(int seconds);
    // An empty level lets the modelled signal through again. In SimSignalModel a set level
    // replaces the reading after scaling and tare, yet a channel that is not enabled still reads
    // 0.
    void setChannelLevel(int channel, std::optional<float> level);
    void resetClock();
    void jumpClock(qint64 ms);
    void setConfigFault(Sim::ConfigFault fault, int count, int param);
    void setCalibrationFault(Sim::CalibrationFault fault, int count, int param);
    void setStatusFault(Sim::StatusFault fault, int count);
    void setBootLoaderFault(Sim::BootLoaderFault fault, int count, int param);
    void unplug(int replugAfterSeconds);
    void replug();
    // SimPty only moves its link, so a client that already holds the slave keeps its connection;
    // the next open by path is what fails. SimPty remembers the setting across close() and open().
    void setUnopenable(bool on);
    void clearFaults();

public slots:
    // A QTimer may be started and stopped only in the thread it lives in, hence the tie to one
    // thread here and in endTicking().
    void beginTicking();   // on the device thread
    void endTicking();     // on the device thread

signals:
    void frameReceived(qint64 timeMs, int kind, const QByteArray &bytes);
    void clientOpenChanged(bool open);

private:
    struct Event
    {
        // Selects the fields that count: timeMs, kind and bytes match frameReceived(), while open
        // matches clientOpenChanged().
        bool isFrame = true;
        qint64 timeMs = 0;
        int kind = 0;
        QByteArray bytes;
        bool open = false;
    };
    enum class BlockKind { None, Config, Calibration };

    void tick();
    // Takes one of the SimProtocol reset causes; restartWhenSent() passes ResetPowerOn, and only
    // after the output has drained.
    void reboot(quint32 resetCause);
    // Reads m_since and not m_clock, so a reset or jump of the device clock does not move this
    // time base.
    qint64 nowMs() const { return m_since.elapsed(); }
    // As 32 bits of milliseconds, the value wraps to 0 after about 49.7 days of device time.
    quint32 deviceClockMs() const;
    void restartPacing();
    void record(Sim::FrameKind kind, const QByteArray &bytes);
    void setClientOpen(bool open);
    void handleInput(const QByteArray &bytes);
    void expireStale();
    void handleFrame(const QByteArray &frame);
    void execute(const QByteArray &frame);
    void finishBlock();
    // Per-channel settings lie in four consecutive slots, so the target is firstSlot plus the
    // channel: range slot 8 and channel 2 give slot 10.
    void applyChannelSlot(quint8 mask, int firstSlot, qint32 value);
    void applyChannelFloat(quint8 mask, int firstSlot, float value);
    void tare(quint8 mask, bool on);
    void runCalibration(quint8 mask, int range, int kind);
    void setMode(Sim::Mode mode);
    void sendConfig();
    void sendCalibration();
    void sendStatus();
    void enterBootLoader();
    // A restart the host is not told of (SimEngine_restart.cpp).
    void armRestartAfterReadBack();
    // Does nothing unless an upload has armed the restart first. It clears that flag as it reads
    // it, so a second table sent later does not cause another restart.
    void noteTableSent();
    // Can be called repeatedly: it returns while m_out still holds bytes, and clears its flag
    // before reboot() so that one request gives one restart.
    void restartWhenSent();
    void handleBootLoaderInput(const QByteArray &bytes);
    void writeImage();
    void emitPackets();
    QByteArray buildPacket(quint32 stamp, double seconds);
    void queueOutput(const QByteArray &bytes);
    void flushOutput();
    void clearOutput();
    void logWrittenPackets(qsizetype writtenBytes);
    void saveFlash();
    QByteArray randomBytes(int count);
    quint32 random();

    // Not recursive: a public method that calls another public one while holding it deadlocks, so
    // shared work belongs in private methods that expect the lock to be held. Mutable so that
    // const getters can lock it.
    mutable QMutex m_mutex;
    Options m_options;
    SimPty m_pty;
    QString m_error;
    QTimer *m_timer = nullptr;
    QList<Event> m_events;

    // time
    QElapsedTimer m_since;      // transcript time base
    SimDeviceClock m_clock;     // device uptime, the packets' time stamps

    // memory
    SimConfigBlock m_config;
    // A restart begins again from permanent memory, so settings that exist only in the working
    // copy are lost by it.
    SimConfigBlock m_permanentConfig;
    QVector<float> m_calibration;
    QVector<float> m_permanentCalibration;
    quint32 m_deviceId = 41017;

    // state
    Sim::Mode m_mode = Sim::Mode::Measurement;
    bool m_streaming = false;
    bool m_calibrationMode = false;
    // Elapsed time is never negative, so -1 cannot be a moment still to come; the other deadlines
    // start at -1 for the same reason.
    qint64 m_busyUntilMs = -1;
    QList<QByteArray> m_heldFrames;
    bool m_inBootLoader = false;
    SimBootLoader m_bootLoader;
    bool m_imageDirty = false;
    Sim::StatusCounters m_status;
    Sim::Counters m_counters;
    // Wraps from 65535 to 0, matching the two bytes the packet has for it.
    quint16 m_sequence = 0;
    SimSignalModel m_signals;
    quint32 m_random;

    // stream pacing
    qint64 m_paceBaseNs = 0;
    quint32 m_paceBaseStamp = 0;
    quint64 m_paceIndex = 0;
    int m_paceRate = 0;

    // link
    bool m_plugged = false;
    // SimPty::clientOpen() tells only the present state, so the previous one has to be kept to
    // notice a change.
    bool m_clientOpen = false;
    qint64 m_replugAtMs = -1;
    // SimPty::write() may accept only part of the data, or nothing when the terminal is full, so
    // unsent bytes need a place to wait. restartWhenSent() takes an empty buffer as the sign that
    // the host's data has gone out.
    QByteArray m_out;
    // Reads do not respect command boundaries: 8 bytes hold one 6-byte command and the first two
    // bytes of the next.
    QByteArray m_partialFrame;
    qint64 m_partialSinceMs = 0;
    BlockKind m_blockKind = BlockKind::None;
    int m_blockSize = 0;
    QByteArray m_block;
    qint64 m_blockLastMs = 0;
    QByteArray m_trickle;
    qint64 m_trickleStartMs = 0;
    int m_trickleMs = 0;
    int m_trickleSent = 0;

    // transcript
    QList<Sim::TranscriptEntry> m_transcript;
    QFile m_transcriptFile;

    // packet log: a packet is logged once its last byte has gone into the pseudo-terminal
    struct QueuedPacket
    {
        // Counts from the front of m_out, so it must shrink by whatever is removed there. A
        // 40-byte packet queued behind 100 waiting bytes ends at 140; once 60 bytes have left, it
        // ends at 80.
        qsizetype end = 0;  // offset just past the packet in m_out
        quint16 sequence = 0;
        quint32 stamp = 0;
        bool crcGood = true;
    };
    QFile m_packetLog;
    bool m_lastPacketCrcGood = true;
    QList<QueuedPacket> m_queuedPackets;

    // faults
    qint64 m_stallUntilMs = -1;
    bool m_stallUntilReopen = false;
    Sim::ZombieMode m_zombie = Sim::ZombieMode::Off;
    bool m_ignoreStop = false;
    QByteArray m_pendingStray;
    bool m_splitWrites = false;
    Sim::BadValue m_badValue = Sim::BadValue::NaN;
    int m_badValueChannel = 0;
    int m_badValueCount = 0;
    int m_zeroStampCount = 0;
    int m_crcErrorCount = 0;
    qint64 m_crcErrorsUntilMs = -1;
    int m_sequenceSkip = 0;
    int m_sequenceRepeatCount = 0;
    bool m_stampGlitch = false;
    qint64 m_pauseUntilMs = -1;   // sampling halts until then (the clock too while it stands)
    Sim::ConfigFault m_configFault = Sim::ConfigFault::None;
    int m_configFaultCount = 0;
    int m_configFaultParam = 0;
    bool m_readbackDiffPending = false;
    Sim::CalibrationFault m_calibFault = Sim::CalibrationFault::None;
    // armRestartAfterReadBack() compares the fault kind before it draws on this count, so an
    // upload under another kind leaves the count alone there.
    int m_calibFaultCount = 0;
    int m_calibFaultParam = 0;
    bool m_restartArmed = false;       // the next table sent is followed by a restart
    bool m_restartWhenSent = false;    // restart once the output has left
    Sim::StatusFault m_statusFault = Sim::StatusFault::None;
    int m_statusFaultCount = 0;
    bool m_unopenable = false;
};
