#pragma once

#include "link/LinkLog.h"
#include "link/PacketFramer.h"
#include "link/ReplyFrames.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <memory>

class PortDiscovery;
class QTimer;

// Owns the device port on the link thread: frames what arrives according to the current
// mode, hands on valid measurement packets in batches, writes every outgoing byte string to
// the port and to the command log, and watches the port for stalls and loss.
class SerialReader : public QObject
{
    Q_OBJECT
public:
    // Without a discovery the system's own port list is used.
    explicit SerialReader(std::shared_ptr<const PortDiscovery> discovery = {});
    ~SerialReader() override;

    // Read-only views for the owner's thread (diagnostics and tests).
    quint16 emissionSize() const { return m_framer.emissionSize(); }
    bool crcCheckEnabled() const { return m_framer.crcGate(); }
    bool calibrationDownloadMode() const { return m_calibDownloadMode; }
    bool statusDumpMode() const { return m_statusDumpMode; }
    bool isPortOpen() const { return m_uart && m_uart->isOpen(); }
    int readEventCount() const { return m_readEventCount; }
    qint64 totalReceived() const { return m_totalReceived; }
    qint64 totalSent() const { return m_totalSent; }
    qsizetype statusBufferSize() const { return m_statusFrames.bufferSize(); }
    const PacketFramer& framer() const { return m_framer; }

signals:
    void packetsReady(qulonglong buffer_length, ushort data_length, QByteArray data);
    void calibrationDataReady(QByteArray data);
    void calibrationDownloadTimeout();
    void statusDumpReady(QByteArray frame);
    void statusDumpTimeout();
    void portStateChanged(bool isOpen);
    // openPort failed; error is the QSerialPort::SerialPortError.
    void portOpenFailed(QString portName, QString errorString, int error);
    void stallDetected(qlonglong msSinceLastData, qlonglong bytesAvailable);
    void portLost(QString portName, QString errorString, qlonglong lastValidPacketAgeMs);
    void seqGapDetected(uint gapPackets);

public slots:
    void openPort(QString portName, int baudRate);
    void closePort();
    void setFrequency(ushort frekans);
    void resetReadBuffer();
    void setCrcCheckEnabled(bool enabled);
    void setCalibrationDownloadMode(bool enabled);
    void setStatusDumpMode(bool enabled);
    void writeData(QByteArray data);
    void drainBuffer(int maxMs);
    void drainBuffer();
    void flushUntilQuiet(int quietMs, int maxMs);
    void hardResetPort();
    QString getPortDiagnostics();
    QString getPreFailureSnapshot();
    qlonglong msSinceLastRx();

private slots:
    void onReadyRead();
    void onCalibrationDownloadTimeout();
    void checkPortStatus();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onStatusDumpTimeout();

private:
    struct RxEvent
    {
        QDateTime time;
        qint64 bytes;
        qint64 total;
    };

    void log(const QString& message) const;
    void readStatusDump();
    void readCalibrationDownload();
    void readConfigBlock();
    void readMeasurements();
    void closeLostPort(const QString& reason);
    bool portCanStillBeRead() const;
    qint64 lastValidPacketAgeMs() const;
    void forgetStreamState();   // receive and batch buffers, sequence, invalid count
    // Frames what was read and hands on the valid packets in full batches; returns the number
    // of valid packets.
    int frameAndEmit(const QByteArray& bytes);
    // Accounts and frames bytes of the measurement stream.
    void frameReceived(const QByteArray& bytes);
    // A flowing measurement stream is read on the reader's own clock (see SerialReadBatching);
    // every other mode, and a quiet port, wakes the reader on each arrival.
    void setReadBatching(bool aOn);
    void onStreamReadTick();
    // Appends what the port object and the driver hold; false when the port failed.
    bool takeBatchedBytes(QByteArray& aBytes);
    // Reads and frames what the driver holds, and ends batching.
    void takeBytesHeldByDriver();
    // Valid packets short of a full batch are handed on before anything clears them.
    void handOnPendingPackets();

    std::shared_ptr<const PortDiscovery> m_discovery;
    LinkLog m_log;
    LinkLog m_commandLog;
    QSerialPort* m_uart = nullptr;
    PacketFramer m_framer;
    QString m_portName;

    bool m_calibDownloadMode = false;
    CalibrationFrameCollector m_calibFrames;
    QTimer* m_calibTimer = nullptr;
    QTimer* m_telemetryTimer = nullptr;
    QTimer* m_pendingBatchTimer = nullptr;   // the stream went quiet with a batch half full
    QTimer* m_streamReadTimer = nullptr;     // reads a flowing stream while batching
    bool m_batching = false;
    int m_quietStreamTicks = 0;
    QDateTime m_lastReceiveTime;
    QDateTime m_lastValidPacketTime;

    bool m_portClosedSeen = false;
    QDateTime m_closedSince;
    int m_stillClosedTicks = 0;
    bool m_closedOnRequest = true;   // never opened, or closed through closePort
    QString m_lossError;             // error text of the port at the moment it was lost
    int m_consecutiveReadErrors = 0;
    bool m_quietWaiting = false;     // a drain reads the port itself
    bool m_hardResetting = false;

    qint64 m_totalReceived = 0;
    qint64 m_totalSent = 0;
    qint64 m_receivedAtLastTelemetry = 0;
    int m_readEventCount = 0;
    QDateTime m_lastReadEventTime;
    QList<RxEvent> m_rxHistory;

    bool m_statusDumpMode = false;
    StatusFrameCollector m_statusFrames;
    QTimer* m_statusTimer = nullptr;
};
