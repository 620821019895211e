#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

// The messages waiting for a receiver (a broker, a database), on disk: append-only segment
// files, each written through to the disk, plus an index. Every message is appended first
// and read back for sending, so nothing that was handed over is lost when the receiver, the
// program or the computer goes away. (While the receiver takes every message at once, the
// caller may leave syncing to the system: then only the computer's own crash can lose the
// last moments.) Nothing here knows what the messages hold. One thread.
//
// Sequence numbers only grow, for the folder's whole life: every number given out is either
// a record on disk or a counted loss (a message the disk refused, one dropped before it got
// here: skip()), so a receiver sees every loss as a gap. Numbers are reserved in the index
// (200 at a time) before they are used, so a lost index copy or segment never hands one out
// twice; after a crash while syncing was left to the system (when records handed out may not
// have reached the disk) the numbers go on after the reservation, a jump of at most 200.
//
// The bound: the files together stay below maxBytes, below maxAgeS of message time, and leave
// reserveBytes free on their disk (for the recording beside them). At the bound the oldest
// segments are deleted, and the messages they held are counted as dropped; a message that
// would still not fit is refused and counted.
//
// A segment record is a header of five little-endian fields, then the message:
//   magic (u32 "KXS1") | sequence (u64) | time of its first sample (f64) | samples (u32) | length (u32)
// The index is the same 60-byte record in two files, "index-a" and "index-b", each overwritten
// in place (so a full disk cannot refuse it) and synced; a torn or emptied one is recognised by
// its checksum and the other is used:
//   magic (u32 "KXI2") | flags (u32, 1: closed cleanly, 2: syncing left to the system)
//   | generation (u64) | acknowledged (u64)
//   | last given (u64) | reserved through (u64) | dropped messages (u64) | dropped samples (u64)
//   | CRC-16 (ISO 3309, Qt's qChecksum) of the 56 bytes before it (u16) | 0 (u16)
// An "index" text file of earlier versions ("acked N", "last N", ...) is read once and removed.
class MqttSpool
{
public:
    struct Limits
    {
        qint64 maxBytes;
        double maxAgeS;          // newest message time minus the oldest kept segment's
        int messagesPerSegment;
        qint64 reserveBytes = 0; // left free on the spool's disk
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
    // How the log names this spool ("MQTT spool" unless told otherwise).
    void setLogName(const QString& aName) { m_logName = aName; }

    quint64 nextSequence() const { return m_lastSequence + 1; }
    // Whether every append is synced to the disk (the default) or left to the system; turning
    // it on syncs what was written before.
    void setSyncEachWrite(bool aSync);
    // Appends a message under nextSequence(). False with the reason (the system's own, such as
    // "No space left on device") when it could not be kept: the number is used up all the same
    // and the message counted as dropped.
    bool append(double aFirstTime, quint32 aSamples, const QByteArray& aPayload, QString* aError);
    // Uses up the numbers of messages lost before they reached the spool, and counts them.
    void skip(quint64 aMessages, quint64 aSamples);

    // The next message not yet read for sending, in order.
    bool readNext(Record* aRecord);
    // Sending starts again after the last acknowledged message (a connection was lost).
    void rewind();
    // The receiver holds every message up to this one.
    void acknowledgeThrough(quint64 aSequence);
    quint64 acknowledgedThrough() const { return m_ackedThrough; }

    quint64 waitingMessages() const { return m_waitingMessages; }
    quint64 waitingSamples() const { return m_waitingSamples; }
    // Time of the first sample of the oldest waiting message; 0 when nothing waits.
    double oldestWaitingTime();
    // Every message and sample lost in this folder's life: at the bound, refused by the disk,
    // or skipped.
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
    struct IndexRecord
    {
        bool closed = false;
        bool unsynced = false;
        quint64 generation = 0;
        quint64 acked = 0;
        quint64 last = 0;
        quint64 reserved = 0;
        quint64 droppedMessages = 0;
        quint64 droppedSamples = 0;
    };

    bool scanSegment(Segment& aSegment);
    bool startSegment(quint64 aFirstSequence, QString* aError);
    bool readHeader(QFile& aFile, qint64 aOffset, Header* aHeader) const;
    int segmentIndex(quint64 aFirstSequence) const;
    // Moves the cursor over one record; false at the end of the written data.
    bool step(Cursor& aCursor, Header* aHeader, QByteArray* aPayload);
    quint64 takeSequence();
    void countLoss(quint64 aMessages, quint64 aSamples);
    qint64 availableBytes();
    qint64 allowedBytes();
    qint64 segmentCutBytes(qint64 aAllowed) const;
    void makeRoom(qint64 aRecordBytes, qint64 aAllowed);
    void enforceAge();
    void dropOldestSegment();
    void deleteAcknowledgedSegments();
    bool writeIndex(bool aClosed = false);
    void readIndex();
    bool readLegacyIndex();
    QString indexPath(int aCopy) const;

    QString m_folder;
    QString m_logName = QStringLiteral("MQTT spool");
    Limits m_limits;
    std::unique_ptr<QLockFile> m_lock;
    QList<Segment> m_segments;
    QFile m_writer;
    QFile m_reader;
    QString m_readerPath;
    QFile m_index[2];
    QString m_indexError[2];   // the last failure of each copy, told once
    Cursor m_sendCursor;
    Cursor m_ackCursor;
    quint64 m_lastSequence = 0;
    quint64 m_reservedThrough = 0;
    quint64 m_generation = 0;
    quint64 m_ackedThrough = 0;
    quint64 m_waitingMessages = 0;
    quint64 m_waitingSamples = 0;
    quint64 m_droppedMessages = 0;
    quint64 m_droppedSamples = 0;
    double m_newestTime = 0.0;
    qint64 m_lastIndexWriteMs = 0;
    bool m_syncEachWrite = true;
    // Free space of the spool's disk, asked of the system at most once a second; what the
    // spool wrote since is taken off it.
    QElapsedTimer m_freeSpaceClock;
    qint64 m_freeSpace = 0;
};
