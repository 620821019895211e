#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// Cuts 40-byte measurement packets out of the received byte stream, validates them, follows
// their sequence numbers and collects them into batches of the emission size. It knows
// nothing about the port, so it can be fed any split of any stream.
class PacketFramer
{
public:
    using LogSink = std::function<void(const QString&)>;
    using Clock = std::function<qint64()>;   // milliseconds, monotonic enough for streaks

    static constexpr qsizetype kMaxReceiveBuffer = 1048576;
    static constexpr int kResyncThreshold = 10;
    static constexpr int kCrcStreakMin = 8;
    static constexpr int kCrcLogBudget = 20;
    static constexpr quint16 kMaxGap = 4096;

    struct Result
    {
        QList<QByteArray> batches;   // each exactly the emission size
        QList<uint> gaps;            // sequence gaps of 1..4096 packets, in order
        int validPackets = 0;
        bool gateAutoDisabled = false;
    };

    explicit PacketFramer(LogSink log = {}, Clock clock = {});

    void setEmissionSize(quint16 size) { m_emissionSize = size; }
    quint16 emissionSize() const { return m_emissionSize; }

    Result feed(QByteArrayView bytes);

    // Valid packets not yet handed on in a full batch (whole packets); the batch buffer is
    // empty afterwards.
    QByteArray takePendingPackets();

    void clearBuffers();            // receive and batch buffers
    void clearReceiveBuffer();
    void forgetSequence() { m_haveLastSeq = false; }
    void resetInvalidCount() { m_invalidCount = 0; }
    // Sets the gate and starts afresh: sequence, streak and log budget.
    void setCrcGate(bool enabled);
    bool crcGate() const { return m_crcGate; }

    int invalidCount() const { return m_invalidCount; }
    qsizetype receiveBufferSize() const { return m_rx.size() - m_pos; }
    qsizetype batchBufferSize() const { return m_batch.size(); }
    int crcFailures() const { return m_crcFailures; }
    int crcStreak() const { return m_crcStreak; }
    int packetsLost() const { return m_packetsLost; }
    int gapEvents() const { return m_gapEvents; }

private:
    bool validate(QByteArrayView packet, Result& result);
    void followSequence(QByteArrayView packet, Result& result);
    void slideOne();
    void log(const QString& line) const;

    LogSink m_log;
    Clock m_clock;
    quint16 m_emissionSize = 40;
    QByteArray m_rx;
    qsizetype m_pos = 0;      // framing position in m_rx; compacted after every feed
    QByteArray m_batch;
    int m_invalidCount = 0;
    bool m_crcGate = false;
    quint16 m_lastSeq = 0;
    bool m_haveLastSeq = false;
    int m_crcFailures = 0;
    int m_packetsLost = 0;
    int m_crcStreak = 0;
    qint64 m_streakStartMs = 0;
    int m_crcLogBudget = kCrcLogBudget;
    int m_gapEvents = 0;
};
