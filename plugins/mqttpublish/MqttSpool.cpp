/*
 * Keeps messages on disk in numbered segment files until they are acknowledged, so that they
 * outlast lost connections and restarts. append() gives each message the next sequence number and
 * writes it to the newest segment; readNext() walks a send cursor over the records, and
 * acknowledgeThrough() moves a second cursor behind it and deletes segments that are done. When
 * space or age limits are passed, the oldest segment is dropped and its waiting samples counted as
 * lost. Two copies of a small index hold the position, the numbers given out and the loss
 * counters. open() has to succeed first, and since no lock guards the members, the calls belong on
 * one thread.
 */
#include "MqttSpool.h"

#include "platform/FileSync.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStorageInfo>
#include <QtEndian>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr quint32 kMagic = 0x3153584bu;        // "KXS1" on disk
constexpr quint32 kIndexMagic = 0x3249584bu;   // "KXI2"
// 28 bytes: magic, sequence, time of the first sample, sample count and payload length, in the
// order encodeHeader() writes them. The payload follows directly.
constexpr qint64 kHeaderSize = 4 + 8 + 8 + 4 + 4;
// 60 bytes: magic, flags, six counters, a checksum at offset 56 and two bytes that stay zero.
constexpr qint64 kIndexRecordSize = 4 + 4 + 6 * 8 + 2 + 2;
// Flag bits of the index. Only a record that lacks the first and has the second makes readIndex()
// jump past the reserved numbers.
constexpr quint32 kIndexClosed = 1;
constexpr quint32 kIndexUnsynced = 2;
// Numbers reserved in the index ahead of use: an index write per this many messages, and the
// jump after a crash while writes were left to the system.
constexpr quint64 kReserveAhead = 200;
// Segments are cut well below the byte bound, so that dropping one frees a small share.
constexpr int kSegmentsPerBound = 8;
// ... but not into files so small that a full disk is all file names.
constexpr qint64 kSmallestSegmentBytes = 16 * 1024;
constexpr char kSegmentSuffix[] = ".seg";
constexpr char kLegacyIndexFileName[] = "index";
constexpr char kIndexFileNames[2][8] = {"index-a", "index-b"};
constexpr char kLockFileName[] = "lock";
// The acknowledged position and the loss counters are written to the index at most this often.
constexpr qint64 kIndexWriteIntervalMs = 5000;
constexpr qint64 kLossIndexWriteIntervalMs = 1000;
// Between two checks the cached value is corrected by what the spool itself writes and removes.
constexpr qint64 kFreeSpaceCheckMs = 1000;

// Qt's buffer first, then the system's cache: on the disk itself.
bool syncToDisk(QFile& aFile)
{
    return aFile.flush() && FileSync::dataSync(aFile);
}

// The system's reason for the last failed call, as a text; Qt's own may be "Unknown error".
QString systemReason(const QFileDevice& aFile, int aErrno)
{
    // Callers set errno to 0 before the call that may fail, so a non-zero value here belongs to
    // that call.
    if (aErrno != 0)
        return QString::fromLocal8Bit(std::strerror(aErrno));
    return aFile.errorString();
}

// Removes a segment file; its bytes count as free again at once.
void removeSegmentFile(const QString& aPath, qint64 aBytes, qint64& aFreeSpace)
{
    if (QFile::remove(aPath))
        aFreeSpace += aBytes;
}

// Twenty digits hold the largest quint64, so sorting by name is sorting by sequence, which open()
// relies on: 42 becomes 00000000000000000042.seg.
QString segmentName(quint64 aFirstSequence)
{
    return QStringLiteral("%1%2").arg(aFirstSequence, 20, 10, QLatin1Char('0')).arg(QLatin1String(kSegmentSuffix));
}

QByteArray encodeHeader(quint64 aSequence, double aFirstTime, quint32 aSamples, quint32 aLength)
{
    // Left uninitialized because the fields below fill all 28 bytes; a new field needs kHeaderSize
    // and readHeader() changed with it.
    QByteArray header(kHeaderSize, Qt::Uninitialized);
    char* p = header.data();
    quint64 timeBits = 0;
    std::memcpy(&timeBits, &aFirstTime, sizeof timeBits);
    qToLittleEndian<quint32>(kMagic, p);
    qToLittleEndian<quint64>(aSequence, p + 4);
    qToLittleEndian<quint64>(timeBits, p + 12);
    qToLittleEndian<quint32>(aSamples, p + 20);
    qToLittleEndian<quint32>(aLength, p + 24);
    return header;
}

} // namespace

MqttSpool::MqttSpool(QString aFolder, Limits aLimits)
    : m_folder(std::move(aFolder))
    , m_limits(aLimits)
{
}

MqttSpool::~MqttSpool()
{
    close();
}

QString MqttSpool::indexPath(int aCopy) const
{
    return m_folder + QLatin1Char('/') + QLatin1String(kIndexFileNames[aCopy]);
}

// Takes the folder lock, restores the counters from the index, corrects them by what the segments
// really hold and places both cursors on the first unacknowledged record. Returns false, with the
// reason in aError, only when the folder or its lock cannot be had.
bool MqttSpool::open(QString* aError)
{
    close();
    if (!QDir().mkpath(m_folder)) {
        *aError = QStringLiteral("cannot create the spool folder %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + QLatin1String(kLockFileName));
    // A lock is never taken over for its age alone, so a program that runs for days keeps its
    // spool.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // Nobody else has it: the folder refuses the lock file (a full or read-only disk).
            *aError = QStringLiteral("cannot lock the spool folder %1: %2")
                          .arg(QDir::toNativeSeparators(m_folder),
                               lock->error() == QLockFile::PermissionError
                                   ? QStringLiteral("permission denied")
                                   : QStringLiteral("the lock file cannot be written"));
            return false;
        }
        qint64 pid = 0;
        QString host;
        QString application;
        lock->getLockInfo(&pid, &host, &application);
        *aError = QStringLiteral("the spool folder %1 is in use by another program (process %2)")
                      .arg(QDir::toNativeSeparators(m_folder))
                      .arg(pid);
        return false;
    }
    // From here on m_lock marks the spool as open; append(), skip() and close() test it. The scan
    // below may cut or remove files, so it must not run before the lock is held.
    m_lock = std::move(lock);

    // The index readers take the larger of a stored value and the member, so values of an earlier
    // opening have to be cleared first.
    m_segments.clear();
    m_lastSequence = 0;
    m_reservedThrough = 0;
    m_generation = 0;
    m_ackedThrough = 0;
    m_waitingMessages = 0;
    m_waitingSamples = 0;
    m_droppedMessages = 0;
    m_droppedSamples = 0;
    m_newestTime = 0.0;
    m_freeSpaceClock.invalidate();
    readIndex();
    const bool legacy = readLegacyIndex();

    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*") + QLatin1String(kSegmentSuffix)},
                                                       QDir::Files, QDir::Name);
    for (const QString& name : files) {
        Segment segment;
        segment.path = m_folder + QLatin1Char('/') + name;
        if (scanSegment(segment))
            m_segments.append(segment);
        else
            QFile::remove(segment.path);
    }
    if (!m_segments.isEmpty()) {
        // Segments can be ahead of the index, which is not written for each message: with 1200 in
        // the index and 1230 as the last record, the next number is 1231.
        m_lastSequence = qMax(m_lastSequence, m_segments.last().lastSequence);
        // What lies before the oldest kept segment was sent or dropped in an earlier run.
        m_ackedThrough = qMax(m_ackedThrough, m_segments.first().firstSequence - 1);
    }
    m_ackedThrough = qMin(m_ackedThrough, m_lastSequence);
    // Nothing is reserved yet, so the first number taken writes the index before it is used.
    m_reservedThrough = m_lastSequence;

    // Place the acknowledged cursor on the first waiting message and count what waits.
    m_ackCursor = {m_segments.isEmpty() ? 0 : m_segments.first().firstSequence, 0};
    Cursor cursor = m_ackCursor;
    Header header{};
    while (step(cursor, &header, nullptr)) {
        if (header.sequence <= m_ackedThrough) {
            m_ackCursor = cursor;
        } else {
            ++m_waitingMessages;
            m_waitingSamples += header.samples;
        }
    }
    // What was sent but not acknowledged in the last run is sent again, with its old sequence
    // number.
    m_sendCursor = m_ackCursor;
    deleteAcknowledgedSegments();

    bool created = false;
    for (int copy = 0; copy < 2; ++copy) {
        created = created || !QFile::exists(indexPath(copy));
        m_index[copy].setFileName(indexPath(copy));
        // A copy that cannot be opened does not stop the spool; writeIndex() passes over it and
        // needs only one good copy.
        if (!m_index[copy].open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            qWarning().noquote() << QStringLiteral("%1: cannot open %2: %3").arg(m_logName)
                                        .arg(QDir::toNativeSeparators(indexPath(copy)), m_index[copy].errorString());
    }
    // The old index goes only after its values are stored in the new one; otherwise a failed write
    // would lose the numbering.
    if (writeIndex() && legacy)
        QFile::remove(m_folder + QLatin1Char('/') + QLatin1String(kLegacyIndexFileName));
    // New files need their folder entry on disk as well, or a crash could lose the files although
    // their content was synced.
    if (created)
        FileSync::folderSync(m_folder);
    if (m_waitingMessages > 0)
        qInfo().noquote() << m_logName + QLatin1Char(':') << m_waitingMessages << "messages with"
                          << m_waitingSamples << "samples waiting from an earlier run";
    return true;
}

// Does nothing when not open, so open() and the destructor can call it at any time.
void MqttSpool::close()
{
    if (!m_lock)
        return;
    // Closed before the clean-up, because deleteAcknowledgedSegments() leaves a segment alone
    // while it is being written.
    m_writer.close();
    m_reader.close();
    m_readerPath.clear();
    deleteAcknowledgedSegments();
    // Nothing more is given out: the next run goes on right after the last number.
    m_reservedThrough = m_lastSequence;
    // Marks the index as closed, so that the next open() does not skip reserved numbers. The lock
    // is released last, after the files are in their final state.
    writeIndex(true);
    for (QFile& index : m_index)
        index.close();
    m_segments.clear();
    m_lock.reset();
}

// Steps from header to header to find a segment's number range, first time and usable length. The
// range comes from the records, not from the file name. False means that not one whole record was
// found.
bool MqttSpool::scanSegment(Segment& aSegment)
{
    QFile file(aSegment.path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    qint64 offset = 0;
    Header header{};
    bool first = true;
    // The payload must fit in the file too: a header announcing 500 bytes with only 300 left
    // behind it ends the scan at that header.
    while (readHeader(file, offset, &header) && offset + kHeaderSize + header.length <= file.size()) {
        if (first) {
            aSegment.firstSequence = header.sequence;
            aSegment.firstTime = header.firstTime;
            first = false;
        }
        aSegment.lastSequence = header.sequence;
        m_newestTime = qMax(m_newestTime, header.firstTime);
        offset += kHeaderSize + header.length;
    }
    // A record cut short by a crash is removed; everything before it stays.
    if (offset < file.size()) {
        qWarning().noquote() << m_logName + QStringLiteral(": cut a damaged tail of") << file.size() - offset
                             << "bytes from" << aSegment.path;
        file.resize(offset);
    }
    // offset is now the end of the last whole record, the limit up to which step() reads.
    aSegment.bytes = offset;
    return !first;
}

// Leaves the file positioned at the start of the payload, which step() reads without another seek.
// It checks only the size and the magic; whether the payload is complete is for the caller to find
// out.
bool MqttSpool::readHeader(QFile& aFile, qint64 aOffset, Header* aHeader) const
{
    char bytes[kHeaderSize];
    if (!aFile.seek(aOffset) || aFile.read(bytes, kHeaderSize) != kHeaderSize)
        return false;
    if (qFromLittleEndian<quint32>(bytes) != kMagic)
        return false;
    const quint64 timeBits = qFromLittleEndian<quint64>(bytes + 12);
    aHeader->sequence = qFromLittleEndian<quint64>(bytes + 4);
    std::memcpy(&aHeader->firstTime, &timeBits, sizeof timeBits);
    aHeader->samples = qFromLittleEndian<quint32>(bytes + 20);
    aHeader->length = qFromLittleEndian<quint32>(bytes + 24);
    return true;
}

// Cursors name a segment by its first sequence and not by its place in the list, so they stay
// valid when older segments are removed. -1 means the segment is gone.
int MqttSpool::segmentIndex(quint64 aFirstSequence) const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].firstSequence == aFirstSequence)
            return i;
    }
    return -1;
}

// Reads the record at the cursor and moves the cursor behind it; with a null aPayload only the
// header is read. At the end of the data it returns false and leaves the cursor there, so a later
// append is found by the next call.
bool MqttSpool::step(Cursor& aCursor, Header* aHeader, QByteArray* aPayload)
{
    for (;;) {
        const int i = segmentIndex(aCursor.segmentFirst);
        // The segment was removed, or the cursor was set while the spool was empty: go on at the
        // oldest record there is.
        if (i < 0) {
            if (m_segments.isEmpty())
                return false;
            aCursor = {m_segments.first().firstSequence, 0};
            continue;
        }
        const Segment& segment = m_segments[i];
        // Compared with the recorded length, not the file size, so a record still being written or
        // about to be cut off is never read.
        if (aCursor.offset >= segment.bytes) {
            if (i + 1 >= m_segments.size())
                return false;
            aCursor = {m_segments[i + 1].firstSequence, 0};
            continue;
        }
        // One reader serves both cursors and is reopened only when the walk enters another file.
        if (m_readerPath != segment.path) {
            m_reader.close();
            m_reader.setFileName(segment.path);
            if (!m_reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                m_readerPath.clear();
                return false;
            }
            m_readerPath = segment.path;
        }
        if (!readHeader(m_reader, aCursor.offset, aHeader))
            return false;
        if (aPayload) {
            *aPayload = m_reader.read(aHeader->length);
            if (aPayload->size() != qsizetype(aHeader->length))
                return false;
        }
        // Moved only after a complete read; a failed one is tried again from the same record.
        aCursor.offset += kHeaderSize + aHeader->length;
        return true;
    }
}

// Opens a new file for writing and lists it as the newest segment. The list changes only on
// success, so a failure leaves no entry without a file.
bool MqttSpool::startSegment(quint64 aFirstSequence, QString* aError)
{
    m_writer.close();
    Segment segment;
    segment.path = m_folder + QLatin1Char('/') + segmentName(aFirstSequence);
    segment.firstSequence = aFirstSequence;
    // One less than the first number means empty: the message count in append(), last + 1 - first,
    // then gives 0.
    segment.lastSequence = aFirstSequence - 1;
    m_writer.setFileName(segment.path);
    errno = 0;
    if (!m_writer.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *aError = QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(segment.path),
                                                             systemReason(m_writer, errno));
        return false;
    }
    // Syncing the file's data later does not help if its name is lost in a crash, so the folder is
    // synced too.
    if (m_syncEachWrite)
        FileSync::folderSync(m_folder);
    m_segments.append(segment);
    return true;
}

// Gives out the next number and reserves a block ahead. With 1000 as the last and reserved number,
// 1001 writes the index with 1201 reserved; the next such write comes at 1202.
quint64 MqttSpool::takeSequence()
{
    const quint64 sequence = ++m_lastSequence;
    if (sequence > m_reservedThrough) {
        // The number is on disk before anyone can see it: a crash never hands it out again.
        m_reservedThrough = sequence + kReserveAhead;
        writeIndex();
    }
    return sequence;
}

// Losses can come in quick succession on a failing disk, so the index is written at most once a
// second here; the counters in memory are exact and go out with the next write.
void MqttSpool::countLoss(quint64 aMessages, quint64 aSamples)
{
    m_droppedMessages += aMessages;
    m_droppedSamples += aSamples;
    if (QDateTime::currentMSecsSinceEpoch() - m_lastIndexWriteMs >= kLossIndexWriteIntervalMs)
        writeIndex();
}

// Uses up numbers for messages that never reached the spool, so that subscribers see the gap. They
// are taken one by one because each may pass the reserved block.
void MqttSpool::skip(quint64 aMessages, quint64 aSamples)
{
    if (!m_lock || aMessages == 0)
        return;
    for (quint64 i = 0; i < aMessages; ++i)
        takeSequence();
    countLoss(aMessages, aSamples);
}

qint64 MqttSpool::availableBytes()
{
    if (!m_freeSpaceClock.isValid() || m_freeSpaceClock.elapsed() >= kFreeSpaceCheckMs) {
        const QStorageInfo storage(m_folder);
        // When the disk cannot be asked, space counts as unlimited; a quarter of the maximum
        // leaves allowedBytes() room to add without overflow.
        m_freeSpace = storage.isValid() ? storage.bytesAvailable() : std::numeric_limits<qint64>::max() / 4;
        m_freeSpaceClock.start();
    }
    return m_freeSpace;
}

// How large the spool may be now. Its own bytes count as available, since it could free them: 40
// MB spooled, 100 MB free and 120 MB to be kept allow 20 MB, so the spool has to shrink. Without a
// reserve only maxBytes applies.
qint64 MqttSpool::allowedBytes()
{
    if (m_limits.reserveBytes <= 0)
        return m_limits.maxBytes;
    return std::clamp<qint64>(bytesOnDisk() + availableBytes() - m_limits.reserveBytes, 0, m_limits.maxBytes);
}

qint64 MqttSpool::segmentCutBytes(qint64 aAllowed) const
{
    // A 64 MB allowance cuts at 8 MB; one of 100 KB would give 12.5 KB, so the 16 KB minimum
    // applies.
    return std::max(kSmallestSegmentBytes, aAllowed / kSegmentsPerBound);
}

// Stores one message as the newest record. Making room may delete older messages that still wait.
// On failure the reason is in aError, and, if the spool is open, the message has used its number
// and is counted as lost.
bool MqttSpool::append(double aFirstTime, quint32 aSamples, const QByteArray& aPayload, QString* aError)
{
    if (!m_lock) {
        *aError = QStringLiteral("the spool is not open");
        return false;
    }
    // Taken before anything can fail, so that a refused message leaves a visible gap in the
    // sequence.
    const quint64 sequence = takeSequence();
    const QByteArray record = encodeHeader(sequence, aFirstTime, aSamples, quint32(aPayload.size())) + aPayload;
    const qint64 allowed = allowedBytes();
    makeRoom(record.size(), allowed);
    // Still too large after makeRoom() has removed all it could: the record alone exceeds what is
    // allowed.
    if (bytesOnDisk() + record.size() > allowed) {
        countLoss(1, aSamples);
        *aError = m_limits.reserveBytes > 0
                      ? QStringLiteral("the disk holding %1 is nearly full: its last %2 MB are kept for the recording")
                            .arg(QDir::toNativeSeparators(m_folder))
                            .arg(m_limits.reserveBytes / (1024 * 1024))
                      : QStringLiteral("the spool %1 is full").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    // The message count comes from the sequence range, so skipped numbers inside a segment count
    // too. Numbers 1 to 1000 make 1000 + 1 - 1 = 1000, full at a limit of 1000.
    const bool full = m_writer.isOpen() && !m_segments.isEmpty()
                      && (m_segments.last().lastSequence + 1 - m_segments.last().firstSequence
                              >= quint64(m_limits.messagesPerSegment)
                          || m_segments.last().bytes >= segmentCutBytes(allowed));
    // The writer is also closed after open() and when makeRoom() took its segment; either way a
    // new file starts, and older segments are never appended to.
    if ((!m_writer.isOpen() || full) && !startSegment(sequence, aError)) {
        countLoss(1, aSamples);
        return false;
    }

    // Fetched only now, because startSegment() may have added to the list.
    Segment& segment = m_segments.last();
    errno = 0;
    if (m_writer.write(record) != record.size() || (m_syncEachWrite && !syncToDisk(m_writer))) {
        *aError = QStringLiteral("cannot write to %1: %2").arg(QDir::toNativeSeparators(segment.path),
                                                               systemReason(m_writer, errno));
        // A record written in part is cut off, so the file stays readable.
        m_writer.resize(segment.bytes);
        // Puts the writer back at the end of the last good record, where the next one must start.
        m_writer.seek(segment.bytes);
        countLoss(1, aSamples);
        return false;
    }
    // The first record sets the segment's time, which enforceAge() compares.
    if (segment.bytes == 0)
        segment.firstTime = aFirstTime;
    // Raised only after the write, and with syncing the sync, succeeded; this is what makes the
    // record visible to step().
    segment.bytes += record.size();
    segment.lastSequence = sequence;
    // Keeps the cached free space close to the truth until the disk is asked again.
    m_freeSpace -= record.size();
    ++m_waitingMessages;
    m_waitingSamples += aSamples;
    m_newestTime = qMax(m_newestTime, aFirstTime);
    enforceAge();
    return true;
}

void MqttSpool::setSyncEachWrite(bool aSync)
{
    if (aSync == m_syncEachWrite)
        return;
    // Earlier writes are forced out before the index stops marking the data as unsynced; the other
    // way round, a crash in between would hide that they might be missing.
    if (aSync && m_writer.isOpen())
        syncToDisk(m_writer);
    m_syncEachWrite = aSync;
    // Whether a crash may take segment data that was already handed out.
    if (m_lock)
        writeIndex();
}

// Moves only the send cursor. The record stays on disk and counts as waiting until it is
// acknowledged or dropped.
bool MqttSpool::readNext(Record* aRecord)
{
    Header header{};
    if (!step(m_sendCursor, &header, &aRecord->payload))
        return false;
    aRecord->sequence = header.sequence;
    aRecord->firstTime = header.firstTime;
    aRecord->samples = header.samples;
    return true;
}

// Makes readNext() start over at the first unacknowledged record, so that messages sent without an
// answer are given out again.
void MqttSpool::rewind()
{
    m_sendCursor = m_ackCursor;
}

// Acknowledges everything up to and including aSequence, so the caller must not pass a number
// while an earlier one is still open. Numbers already covered change nothing, and larger ones than
// were given out are cut to the last.
void MqttSpool::acknowledgeThrough(quint64 aSequence)
{
    aSequence = qMin(aSequence, m_lastSequence);
    if (aSequence <= m_ackedThrough)
        return;
    Cursor cursor = m_ackCursor;
    Header header{};
    // The copy runs one record ahead and is saved only for records that are covered. With 11, 12
    // and 14 waiting, acknowledging 13 takes off 11 and 12 and leaves the cursor in front of 14.
    while (step(cursor, &header, nullptr) && header.sequence <= aSequence) {
        m_ackCursor = cursor;
        // The counters are unsigned; the minimum keeps them from wrapping below zero.
        m_waitingMessages -= qMin<quint64>(m_waitingMessages, 1);
        m_waitingSamples -= qMin<quint64>(m_waitingSamples, header.samples);
    }
    m_ackedThrough = aSequence;
    deleteAcknowledgedSegments();
    // After a crash, acknowledgements since the last index write are forgotten and those messages,
    // if still on disk, go out again.
    if (QDateTime::currentMSecsSinceEpoch() - m_lastIndexWriteMs >= kIndexWriteIntervalMs)
        writeIndex();
}

double MqttSpool::oldestWaitingTime()
{
    if (m_waitingMessages == 0)
        return 0.0;
    // Looks at the record through a copy, so that asking for the time does not move the
    // acknowledged position.
    Cursor cursor = m_ackCursor;
    Header header{};
    return step(cursor, &header, nullptr) ? header.firstTime : 0.0;
}

qint64 MqttSpool::bytesOnDisk() const
{
    qint64 bytes = 0;
    for (const Segment& segment : m_segments)
        bytes += segment.bytes;
    return bytes;
}

// Removes whole segments from the oldest on until the record fits or none is left. Acknowledged
// ones go without being counted as a loss.
void MqttSpool::makeRoom(qint64 aRecordBytes, qint64 aAllowed)
{
    while (!m_segments.isEmpty() && bytesOnDisk() + aRecordBytes > aAllowed) {
        // The segment being written goes too when nothing else is left: a new one follows.
        if (m_segments.size() == 1 && m_writer.isOpen())
            m_writer.close();
        if (m_segments.first().lastSequence <= m_ackedThrough)
            deleteAcknowledgedSegments();
        else
            dropOldestSegment();
    }
}

// A segment goes once its successor begins too long before the newest sample. With a limit of 3600
// s and the newest at 10000, a second segment starting at 6300 drops the first, one at 6500 does
// not. Sample times count, not the clock, and the last segment always stays.
void MqttSpool::enforceAge()
{
    while (m_segments.size() > 1 && m_newestTime - m_segments[1].firstTime > m_limits.maxAgeS)
        dropOldestSegment();
}

void MqttSpool::dropOldestSegment()
{
    // A copy, because the list entry is removed below while its values are still needed.
    const Segment segment = m_segments.first();
    if (m_writer.isOpen() && m_writer.fileName() == segment.path)
        m_writer.close();
    quint64 messages = 0;
    quint64 samples = 0;
    Header header{};
    // Starts at the acknowledged cursor, so records that had already arrived are not counted as
    // lost.
    Cursor cursor = m_ackCursor;
    while (step(cursor, &header, nullptr) && header.sequence <= segment.lastSequence) {
        if (header.sequence > m_ackedThrough) {
            ++messages;
            samples += header.samples;
        }
    }
    // Dropped numbers count as done, so a late acknowledgement for them takes nothing off the
    // counters again.
    m_ackedThrough = qMax(m_ackedThrough, segment.lastSequence);
    m_waitingMessages -= qMin(m_waitingMessages, messages);
    m_waitingSamples -= qMin(m_waitingSamples, samples);
    m_droppedMessages += messages;
    m_droppedSamples += samples;
    // Closed before the removal, since Windows does not delete a file that is open this way.
    if (m_readerPath == segment.path) {
        m_reader.close();
        m_readerPath.clear();
    }
    removeSegmentFile(segment.path, segment.bytes, m_freeSpace);
    m_segments.removeFirst();
    // A cursor inside the removed file moves to the start of the next one, while one further on
    // keeps its place. With no segment left it gets 0, which step() resolves once a new segment
    // exists.
    const Cursor next{m_segments.isEmpty() ? 0 : m_segments.first().firstSequence, 0};
    if (m_ackCursor.segmentFirst == segment.firstSequence)
        m_ackCursor = next;
    if (m_sendCursor.segmentFirst == segment.firstSequence)
        m_sendCursor = next;
    if (messages > 0)
        qWarning().noquote() << (m_logName + QStringLiteral(" full: dropped the oldest %1 samples (%2 messages, "
                                               "sequences up to %3); %4 samples dropped in all"))
                                    .arg(samples)
                                    .arg(messages)
                                    .arg(segment.lastSequence)
                                    .arg(m_droppedSamples);
    writeIndex();
}

// Frees disk space by whole segments only: a file stays until its last record is acknowledged, and
// the loop stops at the first one that is not done.
void MqttSpool::deleteAcknowledgedSegments()
{
    while (!m_segments.isEmpty() && m_segments.first().lastSequence <= m_ackedThrough) {
        const Segment segment = m_segments.first();
        // The segment being written stays until it is closed.
        if (m_writer.isOpen() && m_writer.fileName() == segment.path)
            return;
        if (m_readerPath == segment.path) {
            m_reader.close();
            m_readerPath.clear();
        }
        removeSegmentFile(segment.path, segment.bytes, m_freeSpace);
        m_segments.removeFirst();
        const Cursor next{m_segments.isEmpty() ? 0 : m_segments.first().firstSequence, 0};
        if (m_ackCursor.segmentFirst == segment.firstSequence)
            m_ackCursor = next;
        if (m_sendCursor.segmentFirst == segment.firstSequence)
            m_sendCursor = next;
    }
}

// Writes the current state to both index copies and syncs each; true when at least one succeeded.
// aClosed is set only by close().
bool MqttSpool::writeIndex(bool aClosed)
{
    // Noted even if the write then fails, so that callers that limit their writes do not retry a
    // bad disk at every message.
    m_lastIndexWriteMs = QDateTime::currentMSecsSinceEpoch();
    QByteArray record(kIndexRecordSize, '\0');
    char* p = record.data();
    qToLittleEndian<quint32>(kIndexMagic, p);
    qToLittleEndian<quint32>((aClosed ? kIndexClosed : 0) | (m_syncEachWrite ? 0 : kIndexUnsynced), p + 4);
    // readIndex() reads these by position, so the order must be the same there. The generation
    // grows with each write and tells which copy is newer.
    const quint64 fields[] = {++m_generation,  m_ackedThrough,   m_lastSequence,
                              m_reservedThrough, m_droppedMessages, m_droppedSamples};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<quint64>(fields[i], p + 8 + 8 * i);
    // Covers the first 56 bytes, that is, all but the checksum itself and the two zero bytes after
    // it.
    qToLittleEndian<quint16>(qChecksum(QByteArrayView(record).first(kIndexRecordSize - 4)), p + kIndexRecordSize - 4);

    // One copy after the other: a crash tears at most one of them.
    bool written = false;
    for (int copy = 0; copy < 2; ++copy) {
        QFile& file = m_index[copy];
        errno = 0;
        if (file.isOpen() && file.seek(0) && file.write(record) == record.size() && syncToDisk(file)) {
            written = true;
            m_indexError[copy].clear();
            continue;
        }
        const QString error = QStringLiteral("%1: cannot write %2: %3").arg(m_logName)
                                  .arg(QDir::toNativeSeparators(indexPath(copy)), systemReason(file, errno));
        // The same failure is logged once per copy, not at each attempt; a good write clears the
        // text, so a later failure is told again.
        if (error != m_indexError[copy])
            qWarning().noquote() << error;
        m_indexError[copy] = error;
    }
    return written;
}

// Restores the state from the valid copy with the highest generation. A copy that is missing,
// short or has a wrong checksum is passed over; without a usable one the values stay as open()
// cleared them.
void MqttSpool::readIndex()
{
    IndexRecord newest;
    bool found = false;
    for (int copy = 0; copy < 2; ++copy) {
        QFile file(indexPath(copy));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.read(kIndexRecordSize);
        if (bytes.size() != kIndexRecordSize || qFromLittleEndian<quint32>(bytes.constData()) != kIndexMagic
            || qFromLittleEndian<quint16>(bytes.constData() + kIndexRecordSize - 4)
                   != qChecksum(QByteArrayView(bytes).first(kIndexRecordSize - 4))) {
            qWarning().noquote() << QStringLiteral("%1: %2 is damaged; the other copy is used").arg(m_logName)
                                        .arg(QDir::toNativeSeparators(indexPath(copy)));
            continue;
        }
        IndexRecord record;
        const quint32 flags = qFromLittleEndian<quint32>(bytes.constData() + 4);
        record.closed = (flags & kIndexClosed) != 0;
        record.unsynced = (flags & kIndexUnsynced) != 0;
        quint64 fields[6];
        for (int i = 0; i < 6; ++i)
            fields[i] = qFromLittleEndian<quint64>(bytes.constData() + 8 + 8 * i);
        record.generation = fields[0];
        record.acked = fields[1];
        record.last = fields[2];
        record.reserved = fields[3];
        record.droppedMessages = fields[4];
        record.droppedSamples = fields[5];
        // The highest last number and generation of both copies are kept, even from the older one,
        // so neither can run backwards.
        m_lastSequence = std::max(m_lastSequence, record.last);
        m_generation = std::max(m_generation, record.generation);
        if (!found || record.generation > newest.generation)
            newest = record;
        found = true;
    }
    // After such a crash with 1000 as last and 1201 as reserved number, the next message gets
    // 1202: a gap, but no number used twice.
    if (found) {
        // A run that did not close while its writes were left to the system may have handed
        // out numbers whose records never reached the disk: go on after all it reserved.
        if (!newest.closed && newest.unsynced)
            m_lastSequence = std::max(m_lastSequence, newest.reserved);
        m_ackedThrough = newest.acked;
        m_droppedMessages = newest.droppedMessages;
        m_droppedSamples = newest.droppedSamples;
    }
}

// Reads the older text index, one name and value per line, such as "acked 1200". Lines in another
// form are ignored. Taking the larger value means that it cannot set back what readIndex() found,
// and a number that does not parse counts as 0 and changes nothing. True tells open() to remove
// the file once the new index is written.
bool MqttSpool::readLegacyIndex()
{
    QFile file(m_folder + QLatin1Char('/') + QLatin1String(kLegacyIndexFileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        const quint64 value = parts[1].toULongLong();
        if (parts[0] == "acked")
            m_ackedThrough = std::max(m_ackedThrough, value);
        else if (parts[0] == "last")
            m_lastSequence = std::max(m_lastSequence, value);
        else if (parts[0] == "droppedMessages")
            m_droppedMessages = std::max(m_droppedMessages, value);
        else if (parts[0] == "droppedSamples")
            m_droppedSamples = std::max(m_droppedSamples, value);
    }
    return true;
}
