#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

// The messages waiting for the broker, on disk: append-only segment files, each written
// through to the disk, plus a small index holding the last acknowledged and the last given
// sequence number. Every message is appended first and read back for sending, so nothing
// that was handed over is lost when the broker, the program or the computer goes away.
// (While the broker takes every message at once, the publisher may leave syncing to the
// system: then only the computer's own crash can lose the last moments.)
// At its bound the oldest segments are deleted and what they held is counted. One thread.
//
// A record is a header of five little-endian fields, then the message:
//   magic (u32) | sequence (u64) | time of its first sample (f64) | samples (u32) | length (u32)
class MqttSpool
{
public:
    struct Limits
    {
        qint64 maxBytes;
        double maxAgeS;          // newest sample time minus the oldest kept segment's
        int messagesPerSegment;
    };

    struct Record
    {
        quint64 sequence = 0;
        double firstTime = 0.0;
        quint32 samples = 0;
        QByteArray payload;
    };

    MqttSpool(QString aFolder, Limits aLimits);
    ~MqttSpool();
    MqttSpool(const MqttSpool&) = delete;
    MqttSpool& operator=(const MqttSpool&) = delete;

    // Locks the folder and takes over what a previous run left; false with the reason.
    bool open(QString* aError);
    // Writes the index, deletes what has been acknowledged and unlocks.
    void close();
    bool isOpen() const { return m_lock != nullptr; }

    quint64 nextSequence() const { return m_lastSequence + 1; }
    // Whether every append is synced to the disk (the default) or left to the system; turning
    // it on syncs what was written before.
    void setSyncEachWrite(bool aSync);
    // Appends a message under nextSequence(); false with the reason when the disk refused it.
    bool append(double aFirstTime, quint32 aSamples, const QByteArray& aPayload, QString* aError);

    // The next message not yet read for sending, in order.
    bool readNext(Record* aRecord);
    // Sending starts again after the last acknowledged message (a connection was lost).
    void rewind();
    // The broker holds every message up to this one.
    void acknowledgeThrough(quint64 aSequence);

    quint64 waitingMessages() const { return m_lastSequence - m_ackedThrough; }
    quint64 waitingSamples() const { return m_waitingSamples; }
    // Time of the first sample of the oldest waiting message; 0 when nothing waits.
    double oldestWaitingTime();
    quint64 droppedMessages() const { return m_droppedMessages; }
    quint64 droppedSamples() const { return m_droppedSamples; }
    qint64 bytesOnDisk() const;
    int segmentCount() const { return int(m_segments.size()); }
    QString folder() const { return m_folder; }

private:
    struct Segment
    {
        QString path;
        quint64 firstSequence = 0;
        quint64 lastSequence = 0;   // firstSequence - 1 while empty
        double firstTime = 0.0;
        qint64 bytes = 0;
    };
    // A place in the spool: a segment (by its first sequence) and a byte offset in it.
    struct Cursor
    {
        quint64 segmentFirst = 0;
        qint64 offset = 0;
    };
    struct Header
    {
        quint64 sequence;
        double firstTime;
        quint32 samples;
        quint32 length;
    };

    bool scanSegment(Segment& aSegment);
    bool startSegment(quint64 aFirstSequence, QString* aError);
    bool readHeader(QFile& aFile, qint64 aOffset, Header* aHeader) const;
    int segmentIndex(quint64 aFirstSequence) const;
    // Moves the cursor over one record; false at the end of the written data.
    bool step(Cursor& aCursor, Header* aHeader, QByteArray* aPayload);
    void enforceLimits();
    void dropOldestSegment();
    void deleteAcknowledgedSegments();
    void writeIndex();
    void readIndex();
    QString indexPath() const;

    QString m_folder;
    Limits m_limits;
    std::unique_ptr<QLockFile> m_lock;
    QList<Segment> m_segments;
    QFile m_writer;
    QFile m_reader;
    QString m_readerPath;
    Cursor m_sendCursor;
    Cursor m_ackCursor;
    quint64 m_lastSequence = 0;
    quint64 m_ackedThrough = 0;
    quint64 m_waitingSamples = 0;
    quint64 m_droppedMessages = 0;
    quint64 m_droppedSamples = 0;
    double m_newestTime = 0.0;
    qint64 m_lastIndexWriteMs = 0;
    bool m_syncEachWrite = true;
};
