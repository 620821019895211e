#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class QThread;
class SimEngine;

// A virtual KORVEX-4 on a pseudo-terminal. The device owns the master side and publishes
// the slave under a stable symlink (portPath()), so the program opens it like a real port.
// The device runs on a thread of its own; every public method is thread-safe and may be
// called from the test's thread while the device streams. Faults are switched on through
// the methods below (or through SimConsole's text commands, which map onto them).
class DeviceSimulator : public QObject
{
    Q_OBJECT

public:
    static constexpr int ConfigBlockSize = 1200;
    static constexpr int CalibrationFloatCount = 529;

    struct Options
    {
        QString linkPath;        // empty: $XDG_RUNTIME_DIR/ttyKORVEX0, or /tmp/ttyKORVEX0 without it
        int firmwareId = 404;    // 400..404, reported in configuration slot 82
        QString flashFile;       // permanent memory; empty: factory defaults, nothing persisted
        QString imageOutFile;    // boot loader writes a received firmware image here (empty: memory only)
        QString transcriptFile;  // optional: every received frame appended as one text line
        QString packetLogFile;   // optional: every measurement packet handed to the line, one text line each
        quint32 seed = 1;        // seed of the measurement noise and of random faults
    };

    enum class Mode { Settings, Measurement };

    // What the device made of the bytes it received.
    enum class FrameKind {
        Command,     // one 6-byte command frame
        Block,       // a bulk block that followed its command (1200 or 2118 bytes, or what arrived)
        Discarded,   // bytes dropped: an incomplete frame or block that went stale
        BootLoader,  // one boot-loader packet (size, checksum, data) or a stray byte
    };

    static const char *frameKindName(FrameKind kind);  // CMD, BLOCK, DISCARDED, BOOT

    struct TranscriptEntry
    {
        qint64 timeMs = 0;  // milliseconds since start()
        FrameKind kind = FrameKind::Command;
        QByteArray bytes;
    };

    struct Counters
    {
        quint64 packetsSent = 0;     // measurement packets generated (including ones lost while no client listens)
        quint64 packetsDropped = 0;  // packets not handed to the line (client closed, stall, output overflow)
        quint64 bytesWritten = 0;    // bytes accepted by the pseudo-terminal
        quint64 commandsReceived = 0;
        quint16 lastSequence = 0;    // sequence number of the last packet generated
        bool anyPacketSent = false;
    };

    // The status counters reported by the STATUS_DUMP frame (firmware 403 and later).
    struct StatusCounters
    {
        quint32 resetCause = 1;  // 1 power-on, 8 watchdog, 16 software (boot loader, reset)
        quint32 spiResync = 0;
        quint32 spiReadTimeout = 0;
        quint32 txSoftTimeout = 0;
        quint32 swallowedSsi = 0;         // grows at boot and at every mode change
        quint32 calibrationRejects = 0;   // calibration blocks refused for their checksum
        quint8 lastCalibrationOp = 0;     // 1 taken into RAM, 2 rejected, 3 started, 4 saved to flash
    };

    enum class ZombieMode { Off, UntilReopen, ForGood };
    enum class BadValue { NaN, Infinity, Huge, Million };  // Huge: 2.0e30, above the 1.0e30 limit

    enum class ConfigFault {
        None,
        StrayBytesBefore,  // param bytes (default 3) of junk before the block
        MissingBytes,      // param bytes (default 4) left out of the middle of the block
        BadVersionSlot,    // slot 82 out of 200..600
        BadRateSlot,       // slot 33 above 6
        BadFirstSlot,      // slot 0 above 10
        ShortThenSilence,  // only param bytes (default 600) of the block, then nothing
        SlowTrickle,       // the block trickles out over param ms (default 3000)
        SilentRequests,    // DOWNLOAD_CONFIG 0 not answered (count requests)
        ReadbackDiffers,   // the block sent after a save differs from what was saved (slot 8)
    };
    enum class CalibrationFault {
        None,
        SilentRequests,          // CALIB_DOWNLOAD not answered (count requests)
        StrayBytesBeforeHeader,  // param bytes (default 5) before 0xAA 0xAA
        WrongFooter,             // footer 0x55 0x54
        RejectChecksum,          // the next uploads are refused as if their checksum were wrong
        RestartAfterReadBack,    // after an accepted upload the device sends the next table, then restarts
                                 // from permanent memory with the port left open (a power dip behind a
                                 // powered hub); count: uploads affected
    };
    enum class StatusFault { None, Silence, WrongHeader, WrongFooter, WrongLength };
    enum class BootLoaderFault {
        None,
        Nak,          // well-formed packets answered with NAK and not executed
        ErrorStatus,  // status packets report param (0: 0x44) instead of 0x40
        Silence,      // nothing answered at all
    };

    explicit DeviceSimulator(QObject *parent = nullptr);  // default options
    explicit DeviceSimulator(const Options &options, QObject *parent = nullptr);
    ~DeviceSimulator() override;

    // ---- lifecycle -------------------------------------------------------------------
    bool start();                    // loads permanent memory, opens the pty, publishes the link, starts the thread
    void stop();                     // stops the thread, closes the pty, removes the link
    bool isRunning() const;
    QString errorString() const;     // why start() failed
    QString portPath() const;        // the symlink the program opens
    static QString defaultLinkPath();  // $XDG_RUNTIME_DIR/ttyKORVEX0, or /tmp/ttyKORVEX0
    QString ptyPath() const;         // the pty slave it currently points at (empty while unplugged)
    bool isClientOpen() const;       // some process has the slave open
    void powerCycle();               // reboot: working memory reloaded from permanent memory, the port stays open

    // ---- what the device received ------------------------------------------------------
    QList<TranscriptEntry> transcript() const;
    QList<QByteArray> receivedCommands() const;  // only the 6-byte command frames, in order
    void clearTranscript();
    void setTranscriptFile(const QString &path);  // empty: stop writing

    // ---- device state ------------------------------------------------------------------
    int firmwareId() const;
    Mode mode() const;
    bool isStreaming() const;
    int rateHz() const;               // current stream rate from configuration slot 33
    bool isCalibrationMode() const;   // BACK 1 received and not left
    bool isBusy() const;              // running an on-device calibration (CALIB_CMD)
    bool inBootLoader() const;
    QByteArray bootLoaderImage() const;    // image received by the boot loader (last download)
    quint32 bootLoaderAddress() const;

    QByteArray configBlock() const;                   // working configuration, 1200 bytes
    void setConfigBlock(const QByteArray &block);     // must be 1200 bytes
    QByteArray permanentConfigBlock() const;
    void setPermanentConfigBlock(const QByteArray &block);  // also written to the flash file

    QVector<float> calibrationTable() const;          // working table, 529 floats
    void setCalibrationTable(const QVector<float> &table);
    QVector<float> permanentCalibrationTable() const;

    Counters counters() const;
    StatusCounters statusCounters() const;
    void setStatusCounters(const StatusCounters &counters);

    // ---- stream faults -----------------------------------------------------------------
    void stall(int seconds);               // packets lost, port open (sequence gap after); 0: until the client reopens
    void clearStall();
    void setZombie(ZombieMode mode);       // ignore every command (until reopen, or for good)
    void setIgnoreStop(bool on);           // STOP frames have no effect
    void injectGarbage(int byteCount);     // random bytes between two packets
    void injectBytes(const QByteArray &bytes);  // exactly these stray bytes between two packets
    void setSplitWrites(bool on);          // output written in pieces cut at random points
    void injectBadValue(BadValue value, int channel = 1, int count = 1);  // channel 1..4
    void injectZeroTimestamp(int count = 1);
    void injectCrcErrors(int count = 1);
    void crcErrorsFor(int seconds);        // every packet's CRC wrong for that long
    void injectSequenceGap(int skipped = 1);
    void injectSequenceRepeat(int count = 1);
    void injectTimestampGlitch();          // one packet with a wild time stamp
    void pauseStream(int seconds);         // sampling halts; stamps then jump, sequence stays contiguous
    void freezeStream(int seconds);        // sampling and the device clock halt; stamps go on where they stopped
    void resetClock();                     // the millisecond clock restarts near 0
    void jumpClock(qint64 ms = 3700000);   // the clock leaps forward (default more than an hour)

    // ---- inputs ------------------------------------------------------------------------
    void setChannelLevel(int channel, float value);  // channel 1..4 carries exactly this from the next packet
    void clearChannelLevel(int channel);             // back to its simulated signal

    // ---- transfer faults ---------------------------------------------------------------
    // count: how many transfers are affected (negative: all until cleared); param: see enums.
    void setConfigFault(ConfigFault fault, int count = 1, int param = 0);
    void setCalibrationFault(CalibrationFault fault, int count = 1, int param = 0);
    void setStatusFault(StatusFault fault, int count = 1);
    void setBootLoaderFault(BootLoaderFault fault, int count = 1, int param = 0);

    // ---- port faults -------------------------------------------------------------------
    void unplug(int replugAfterSeconds = -1);  // negative: stays unplugged until replug()
    void replug();                             // a new pty, the link points at it; the device powers up
    void setUnopenable(bool on);               // link present but opening it fails

    void clearFaults();                        // every fault above off (port plugged back in)

signals:
    // Emitted from the device thread (connect with the default, queued, connection).
    void frameReceived(qint64 timeMs, int kind, const QByteArray &bytes);
    void clientOpenChanged(bool open);

private:
    std::unique_ptr<SimEngine> m_engine;
    QThread *m_thread = nullptr;
};
