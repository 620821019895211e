/*
 * Keeps an ordered log of messages in files, each named after the sequence number of its first
 * record, and walks it with two cursors. append() writes at the end, readNext() moves the send
 * cursor, and acknowledgeThrough() moves the acknowledged cursor, behind which whole files are
 * deleted. Both cursors go through step(), which shares one reader file between them, while a
 * separate writer file appends. open() has to succeed before append(), as it takes the folder lock
 * and rebuilds the positions from the files and the index.
 */
#include "MqttSpool.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstring>

namespace {

constexpr quint32 kMagic = 0x3153584bu;   // "KXS1" on disk
constexpr qint64 kHeaderSize = 4 + 8 + 8 + 4 + 4;
// Segments are cut well below the byte bound, so that dropping one frees a small share.
constexpr int kSegmentsPerBound = 8;
constexpr char kSegmentSuffix[] = ".seg";
constexpr char kIndexFileName[] = "index";
constexpr char kLockFileName[] = "lock";
// The acknowledged position is written to the index at most this often.
constexpr qint64 kIndexWriteIntervalMs = 5000;

// The flush has to come first: it passes Qt's own buffer to the system, and the call after it
// makes the system write its cache to the disk.
bool syncToDisk(QFile& aFile)
{
    if (!aFile.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(aFile.handle()) == 0;
#else
    return ::fsync(aFile.handle()) == 0;
#endif
}

// Twenty digits hold the largest 64-bit number, so sorting the names as text, as open() does, also
// sorts them by sequence. Without the zeros, 10 would come before 9.
QString segmentName(quint64 aFirstSequence)
{
    return QStringLiteral("%1%2").arg(aFirstSequence, 20, 10, QLatin1Char('0')).arg(QLatin1String(kSegmentSuffix));
}

// The time is copied bit by bit into an integer so that it can take the same byte order conversion
// as the other fields.
QByteArray encodeHeader(quint64 aSequence, double aFirstTime, quint32 aSamples, quint32 aLength)
{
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

QString MqttSpool::indexPath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(kIndexFileName);
}

// The segments can raise what the index says, which may be seconds old after a crash. With acked
// 90 and last 100 in the index and one segment holding 81 to 120, the last sequence becomes 120,
// the acknowledged one stays 90, and 30 messages wait. With no segments left, the index alone lets
// the numbering go on.
bool MqttSpool::open(QString* aError)
{
    close();
    if (!QDir().mkpath(m_folder)) {
        *aError = QStringLiteral("cannot create the spool folder %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + QLatin1String(kLockFileName));
    // Zero keeps a lock from going stale by age alone, since it is held for as long as the spool
    // is open. QLockFile can still take over the lock of a process that has ended.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        lock->getLockInfo(&pid, &host, &application);
        *aError = QStringLiteral("the spool folder %1 is in use by another program (process %2)")
                      .arg(QDir::toNativeSeparators(m_folder))
                      .arg(pid);
        return false;
    }
    m_lock = std::move(lock);

    m_segments.clear();
    m_lastSequence = 0;
    m_ackedThrough = 0;
    m_waitingSamples = 0;
    m_droppedMessages = 0;
    m_droppedSamples = 0;
    m_newestTime = 0.0;
    readIndex();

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
        m_lastSequence = qMax(m_lastSequence, m_segments.last().lastSequence);
        // What lies before the oldest kept segment was sent or dropped in an earlier run.
        m_ackedThrough = qMax(m_ackedThrough, m_segments.first().firstSequence - 1);
    }
    // Keeps the unsigned subtraction in waitingMessages() from wrapping round.
    m_ackedThrough = qMin(m_ackedThrough, m_lastSequence);

    // Place the acknowledged cursor on the first waiting message and count what waits.
    m_ackCursor = {m_segments.isEmpty() ? 0 : m_segments.first().firstSequence, 0};
    Cursor cursor = m_ackCursor;
    Header header{};
    while (step(cursor, &header, nullptr)) {
        if (header.sequence <= m_ackedThrough)
            m_ackCursor = cursor;
        else
            m_waitingSamples += header.samples;
    }
    m_sendCursor = m_ackCursor;
    deleteAcknowledgedSegments();
    writeIndex();
    if (waitingMessages() > 0)
        qInfo() << "MQTT spool:" << waitingMessages() << "messages with" << m_waitingSamples
                << "samples waiting from an earlier run";
    return true;
}

void MqttSpool::close()
{
    if (!m_lock)
        return;
    // The writer is closed first, because deleteAcknowledgedSegments() spares the file being
    // written. The lock goes last, after the final changes to the folder.
    m_writer.close();
    m_reader.close();
    m_readerPath.clear();
    deleteAcknowledgedSegments();
    writeIndex();
    m_segments.clear();
    m_lock.reset();
}

// Goes from header to header, skipping the payloads, until a header is short, has the wrong magic
// or announces more bytes than the file has. Without one whole record the result is false, and
// open() deletes the file.
bool MqttSpool::scanSegment(Segment& aSegment)
{
    QFile file(aSegment.path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    qint64 offset = 0;
    Header header{};
    bool first = true;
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
        qWarning() << "MQTT spool: cut a damaged tail of" << file.size() - offset << "bytes from" << aSegment.path;
        file.resize(offset);
    }
    aSegment.bytes = offset;
    return !first;
}

// Leaves the file position right behind the header, where step() goes on reading the payload.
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

// Cursors name their segment by sequence and not by list index, because indexes shift when the
// oldest segment is removed.
int MqttSpool::segmentIndex(quint64 aFirstSequence) const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].firstSequence == aFirstSequence)
            return i;
    }
    return -1;
}

// The offset moves on only after everything asked for has been read, so a failed read leaves the
// cursor on the same record. A cursor whose segment is not in the list, such as the initial 0,
// goes to the first segment.
bool MqttSpool::step(Cursor& aCursor, Header* aHeader, QByteArray* aPayload)
{
    for (;;) {
        const int i = segmentIndex(aCursor.segmentFirst);
        if (i < 0) {
            if (m_segments.isEmpty())
                return false;
            aCursor = {m_segments.first().firstSequence, 0};
            continue;
        }
        const Segment& segment = m_segments[i];
        if (aCursor.offset >= segment.bytes) {
            if (i + 1 >= m_segments.size())
                return false;
            aCursor = {m_segments[i + 1].firstSequence, 0};
            continue;
        }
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
        aCursor.offset += kHeaderSize + aHeader->length;
        return true;
    }
}

bool MqttSpool::startSegment(quint64 aFirstSequence, QString* aError)
{
    m_writer.close();
    Segment segment;
    segment.path = m_folder + QLatin1Char('/') + segmentName(aFirstSequence);
    segment.firstSequence = aFirstSequence;
    // One less than the first, so an empty segment counts zero messages in append(), and close()
    // can delete it once everything before it is acknowledged.
    segment.lastSequence = aFirstSequence - 1;
    m_writer.setFileName(segment.path);
    if (!m_writer.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *aError = QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(segment.path),
                                                             m_writer.errorString());
        return false;
    }
    m_segments.append(segment);
    return true;
}

// A sequence number is used up only when the record is written in full: after a failure
// nextSequence() gives the same one again. The first append after open() starts a new segment, as
// the writer is closed then; segments from an earlier run are only read.
bool MqttSpool::append(double aFirstTime, quint32 aSamples, const QByteArray& aPayload, QString* aError)
{
    if (!m_lock) {
        *aError = QStringLiteral("the spool is not open");
        return false;
    }
    const quint64 sequence = nextSequence();
    // Checked before the write, so a segment may grow past its share by part of a record. With
    // maxBytes of 800, a new segment starts once the last one holds 100 bytes or more.
    const bool full = m_writer.isOpen() && !m_segments.isEmpty()
                      && (m_segments.last().lastSequence - m_segments.last().firstSequence + 1
                              >= quint64(m_limits.messagesPerSegment)
                          || m_segments.last().bytes >= m_limits.maxBytes / kSegmentsPerBound);
    if ((!m_writer.isOpen() || full) && !startSegment(sequence, aError))
        return false;

    Segment& segment = m_segments.last();
    const QByteArray record = encodeHeader(sequence, aFirstTime, aSamples, quint32(aPayload.size())) + aPayload;
    if (m_writer.write(record) != record.size() || !m_writer.flush() || (m_syncEachWrite && !syncToDisk(m_writer))) {
        *aError = QStringLiteral("cannot write to %1: %2").arg(QDir::toNativeSeparators(segment.path),
                                                               m_writer.errorString());
        // A record written in part is cut off, so the file stays readable.
        m_writer.resize(segment.bytes);
        m_writer.seek(segment.bytes);
        return false;
    }
    if (segment.bytes == 0)
        segment.firstTime = aFirstTime;
    segment.bytes += record.size();
    segment.lastSequence = sequence;
    m_lastSequence = sequence;
    m_waitingSamples += aSamples;
    m_newestTime = qMax(m_newestTime, aFirstTime);
    enforceLimits();
    return true;
}

void MqttSpool::setSyncEachWrite(bool aSync)
{
    if (aSync && !m_syncEachWrite && m_writer.isOpen())
        syncToDisk(m_writer);
    m_syncEachWrite = aSync;
}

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

// With 10 acknowledged and 15 read for sending, readNext() gives 11 again, so a message can be
// handed out more than once.
void MqttSpool::rewind()
{
    m_sendCursor = m_ackCursor;
}

// With 10 acknowledged, a call with 13 steps over three headers and takes their samples off the
// waiting count. A repeated or lower number changes nothing, and one beyond the last sequence is
// cut to it.
void MqttSpool::acknowledgeThrough(quint64 aSequence)
{
    aSequence = qMin(aSequence, m_lastSequence);
    if (aSequence <= m_ackedThrough)
        return;
    Header header{};
    while (m_ackedThrough < aSequence && step(m_ackCursor, &header, nullptr)) {
        m_waitingSamples -= qMin<quint64>(m_waitingSamples, header.samples);
        m_ackedThrough = header.sequence;
    }
    deleteAcknowledgedSegments();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Acknowledgements newer than the index are forgotten in a crash; those messages, if their
    // segment is still there, count as waiting again after open().
    if (now - m_lastIndexWriteMs >= kIndexWriteIntervalMs)
        writeIndex();
}

double MqttSpool::oldestWaitingTime()
{
    if (waitingMessages() == 0)
        return 0.0;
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

// The newest segment is kept even when it alone exceeds a limit. The age test looks at the second
// segment: with maxAgeS 3600, a newest time of 10000 and a second segment starting at 6000, the
// difference is 4000 and the first segment is dropped.
void MqttSpool::enforceLimits()
{
    while (m_segments.size() > 1
           && (bytesOnDisk() > m_limits.maxBytes || m_newestTime - m_segments[1].firstTime > m_limits.maxAgeS))
        dropOldestSegment();
}

// Needs at least two segments, since the cursors move to the one behind. Dropped messages count as
// acknowledged, so rewind() does not go back to them, but only those still waiting are counted as
// lost: with a segment of 1 to 100 and 40 acknowledged, that is 60 messages, 41 to 100.
void MqttSpool::dropOldestSegment()
{
    const Segment segment = m_segments.first();
    quint64 messages = 0;
    quint64 samples = 0;
    Header header{};
    while (m_ackedThrough < segment.lastSequence && step(m_ackCursor, &header, nullptr)) {
        ++messages;
        samples += header.samples;
        m_ackedThrough = header.sequence;
    }
    m_ackedThrough = qMax(m_ackedThrough, segment.lastSequence);
    m_waitingSamples -= qMin(m_waitingSamples, samples);
    m_droppedMessages += messages;
    m_droppedSamples += samples;
    // Windows does not delete a file that is still open.
    if (m_readerPath == segment.path) {
        m_reader.close();
        m_readerPath.clear();
    }
    QFile::remove(segment.path);
    m_segments.removeFirst();
    const Cursor next{m_segments.first().firstSequence, 0};
    if (m_ackCursor.segmentFirst == segment.firstSequence)
        m_ackCursor = next;
    if (m_sendCursor.segmentFirst == segment.firstSequence)
        m_sendCursor = next;
    if (messages > 0)
        qWarning().noquote() << QStringLiteral("MQTT spool full: dropped the oldest %1 samples (%2 messages, "
                                               "sequences %3 to %4); %5 samples dropped in all")
                                    .arg(samples)
                                    .arg(messages)
                                    .arg(segment.lastSequence - messages + 1)
                                    .arg(segment.lastSequence)
                                    .arg(m_droppedSamples);
    writeIndex();
}

// A segment goes only as a whole: one with 1 to 100 stays while 99 is acknowledged. Cursors in it
// move to the next segment, or to 0 when none is left, which step() resolves once there is one.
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
        QFile::remove(segment.path);
        m_segments.removeFirst();
        const Cursor next{m_segments.isEmpty() ? 0 : m_segments.first().firstSequence, 0};
        if (m_ackCursor.segmentFirst == segment.firstSequence)
            m_ackCursor = next;
        if (m_sendCursor.segmentFirst == segment.firstSequence)
            m_sendCursor = next;
    }
}

void MqttSpool::writeIndex()
{
    m_lastIndexWriteMs = QDateTime::currentMSecsSinceEpoch();
    // QSaveFile writes a temporary file and renames it in commit(), so a crash half-way leaves the
    // previous index whole.
    QSaveFile file(indexPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(QStringLiteral("acked %1\nlast %2\ndroppedMessages %3\ndroppedSamples %4\n")
                   .arg(m_ackedThrough)
                   .arg(m_lastSequence)
                   .arg(m_droppedMessages)
                   .arg(m_droppedSamples)
                   .toLatin1());
    if (!file.commit())
        qWarning() << "MQTT spool: cannot write" << indexPath() << "-" << file.errorString();
}

// A missing index leaves the zeros set by open(). Lines that are not a key and a value are
// skipped, as are unknown keys; a value that is no number reads as 0.
void MqttSpool::readIndex()
{
    QFile file(indexPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        const quint64 value = parts[1].toULongLong();
        if (parts[0] == "acked")
            m_ackedThrough = value;
        else if (parts[0] == "last")
            m_lastSequence = value;
        else if (parts[0] == "droppedMessages")
            m_droppedMessages = value;
        else if (parts[0] == "droppedSamples")
            m_droppedSamples = value;
    }
}
