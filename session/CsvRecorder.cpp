/*
 * Writes measurement rows to CSV files that are split into numbered parts. writeRow() formats a
 * row into m_pending, flushPending() hands whole rows to writeWhole(), and that keeps the byte and
 * row counts in step with the file. The timer calls checkPart(), which flushes, syncs, looks at
 * the free space and opens the next part when the current one is too large. Failures leave their
 * reason in m_failureReason and m_failureWasDiskFull, from which the messages are built. Both
 * stop() and abortRecording() end in closeRecording(), and the stop cause must be set before that
 * call because it announces the change.
 */
#include "session/CsvRecorder.h"

#include "platform/FileSync.h"

#include <QDebug>
#include <QDir>
#include <QStorageInfo>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

const QLatin1String kPartInfix("_Save_part_");
const QLatin1String kExtension(".csv");
constexpr qint64 kSecondsPerMinute = 60;

// "about 42 minutes", "about 50 seconds": how long the disk lasts.
QString timeLeftText(qint64 seconds)
{
    // Minutes are used from 120 seconds on and rounded to the nearest: 149 seconds gives 2 minutes
    // and 150 gives 3, while 119 stays in seconds.
    if (seconds >= 2 * kSecondsPerMinute)
        return CsvRecorder::tr("%1 minutes").arg((seconds + kSecondsPerMinute / 2) / kSecondsPerMinute);
    return CsvRecorder::tr("%1 seconds").arg(qMax<qint64>(seconds, 0));
}

// The post-processing reader expects the column header on line 4.
QString asOneLine(QString text)
{
    // The pair is replaced first, otherwise a Windows line end would become two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Channel names and units become fields of the column header, which is split at ';'.
QString asHeaderField(const QString& text)
{
    QString field = asOneLine(text);
    field.replace(QLatin1Char(';'), QLatin1Char(','));
    return field;
}

} // namespace

CsvRecorder::CsvRecorder(QObject* parent)
    : QObject(parent)
    , m_numbers([] {
        // Numbers follow the user's decimal sign; group separators are left out so that a large
        // value stays one plain number for the program that reads the file.
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }())
{
    m_partTimer.setInterval(kPartCheckIntervalMs);
    connect(&m_partTimer, &QTimer::timeout, this, &CsvRecorder::checkPart);
}

CsvRecorder::~CsvRecorder()
{
    // Leaves the state alone: the program is ending, only the rows must reach the disk.
    if (m_file.isOpen() && flushPending())
        syncToDisk();
    m_file.close();
}

QString CsvRecorder::saveTimeTextFor(const QDateTime& dateTime)
{
    // Dots stand between hours, minutes and seconds because this text becomes part of a file name,
    // where Windows does not allow a colon.
    return dateTime.toString(QStringLiteral("dd.MM.yyyy' 'hh.mm.ss"));
}

QString CsvRecorder::partPath(quint16 part) const
{
    return m_setup.dataFolder + QLatin1Char('/') + m_baseName + kPartInfix + QString::number(part) + kExtension;
}

QString CsvRecorder::uniqueBaseName(const QString& dataFolder, const QString& saveTimeText)
{
    const QString folder = dataFolder + QLatin1Char('/');
    const QString firstPart = kPartInfix + QLatin1Char('0') + kExtension;
    QString candidate = saveTimeText;
    // Only part 0 is looked for, as each recording begins with it. If the plain name is taken the
    // next tries end in " (2)", then " (3)", until one is free.
    for (int counter = 2; QFile::exists(folder + candidate + firstPart); ++counter)
        candidate = saveTimeText + QStringLiteral(" (%1)").arg(counter);
    return candidate;
}

QString CsvRecorder::firstPartFileName(const QString& dataFolder, const QDateTime& startTime)
{
    return uniqueBaseName(dataFolder, saveTimeTextFor(startTime)) + kPartInfix + QLatin1Char('0') + kExtension;
}

CsvRecorder::StartResult CsvRecorder::start(const CsvRecordingSetup& setup, const QString& notes,
                                            const QDateTime& startTime)
{
    // Only the saving choices count here; a chosen channel that is not in use still lets the
    // recording start, with its column left empty.
    const bool anySelected = setup.saveTemperature
        || std::find(setup.saveChannel.begin(), setup.saveChannel.end(), true) != setup.saveChannel.end();
    if (!anySelected)
        return StartResult::NothingSelected;

    if (m_file.isOpen()) {
        emit showWarningMessage(tr("Warning"), tr("Unable to access because file is open."));
        return StartResult::AlreadyOpen;
    }

    m_setup = setup;
    m_notes = notes;
    m_saveTimeText = saveTimeTextFor(startTime);
    m_baseName = uniqueBaseName(m_setup.dataFolder, m_saveTimeText + setup.nameSuffix);
    m_partNumber = 0;
    m_cachedSecond = -1;
    m_pending.clear();
    m_pendingRows = 0;
    m_rowsSaved = 0;
    m_rowBytes = 0;
    m_stopCause = StopCause::None;
    m_stopMessage.clear();
    m_failureReason.clear();
    m_failureWasDiskFull = false;
    m_diskWatch.setReserve(setup.diskReserveBytes);
    m_clock.start();
    // Gives the disk watch its starting point of no time and no bytes, which has to be in place
    // before checkDisk() below asks it for a verdict.
    m_diskWatch.reset(0, 0);

    // A disk that is full already gets no file at all.
    if (!checkDisk()) {
        emit showWarningMessage(tr("Warning"), m_stopMessage);
        return StartResult::Failed;
    }
    if (!openPart(m_partNumber)) {
        const QString message = tr("Unable to create the recording file %1.\n%2")
                                    .arg(QDir::toNativeSeparators(m_path), m_failureReason);
        abortRecording(message, m_failureWasDiskFull ? StopCause::DiskFull : StopCause::WriteFailed);
        return StartResult::Failed;
    }

    // Announced only now, when the file exists with its whole header, so a start that fails never
    // reports a recording in progress.
    setRecording(true);
    m_partTimer.start();
    return StartResult::Started;
}

bool CsvRecorder::openPart(quint16 part)
{
    m_path = partPath(part);
    m_file.setFileName(m_path);
    // Must be zero before the header is written, because writeWhole() uses it as the file's length
    // when it cuts back a failed write.
    m_partBytes = 0;
    // NewOnly: an existing recording is never overwritten. Unbuffered: the recorder collects
    // whole rows itself, so it knows what reached the file when a write fails.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        m_failureReason = m_file.errorString();
        return false;
    }

    QByteArray header;
    {
        // The stream hands over its buffered text when this scope ends, so header is complete
        // before it is written.
        QTextStream output(&header);
        writeCsvHeader(output, m_notes);
    }
    if (writeWhole(header, nullptr))
        return true;
    // A part without its whole header is no recording.
    m_file.remove();
    return false;
}

void CsvRecorder::writeCsvHeader(QTextStream& output, const QString& notes)
{
    output.setEncoding(QStringConverter::Utf8);
    output.setGenerateByteOrderMark(true);
    output << tr("Save time: ") << m_saveTimeText << '\n'
           << tr("Notes: ") << asOneLine(notes) << '\n'
           << '\n'
           << tr("Time") << ';' << tr("Sample");
    for (int ch = 0; ch < 4; ++ch)
        output << ';' << asHeaderField(m_setup.names[ch]) << " [" << asHeaderField(m_setup.units[ch]) << ']';
    output << '\n' << '\n';
}

const QByteArray& CsvRecorder::datePrefixFor(qint64 msecs)
{
    // Rounds down for times before 1970 too: -1 ms belongs to second -1, where plain division
    // would give 0. The date text is then built only when the second changes, not for each row.
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != m_cachedSecond) {
        m_cachedSecond = second;
        m_cachedDatePrefix = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(Qt::ISODate).toUtf8();
    }
    return m_cachedDatePrefix;
}

void CsvRecorder::writeRow(double timeOfMeasurement, double elapsedSeconds, const std::array<float, 4>& values)
{
    if (!m_file.isOpen())
        return;

    // Rounding to whole milliseconds comes before the split, so that a time ending in 12.9996 s
    // becomes 13.000 and the carry reaches the seconds.
    const qint64 msecs = std::llround(timeOfMeasurement * 1000.0);
    // Uses the same rounding down as datePrefixFor(), which keeps the result within 0 to 999: -1
    // ms gives 999.
    const int milli = int(msecs - (msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000) * 1000);

    // The rate that tells how long the disk lasts is the rows' own, from the first row on.
    if (rowsWritten() == 0)
        m_diskWatch.reset(m_clock.elapsed(), m_rowBytes);

    // The row goes straight into the write buffer, which keeps its capacity between chunks.
    QByteArray& line = m_pending;
    const qsizetype rowStart = line.size();
    line += datePrefixFor(msecs);
    // Leading zeros are kept, so 47 ms is written as .047; the array has no terminating zero, and
    // its size is exactly the text.
    const char fraction[] = {'.', char('0' + milli / 100), char('0' + milli / 10 % 10), char('0' + milli % 10), ';'};
    line.append(fraction, sizeof fraction);
    m_numbers.append(line, elapsedSeconds, 3);
    for (int ch = 0; ch < 4; ++ch) {
        // The separator is written even for a channel that is not saved, so each row has the same
        // number of fields as the header.
        line += ';';
        // A channel that is not in use is never recorded, whatever its saving choice says.
        if (m_setup.saveChannel[ch] && m_setup.channelInUse[ch])
            m_numbers.append(line, double(values[ch]), m_setup.significantDigits);
    }
    line += '\n';

    // Runs on across parts, unlike m_partBytes, because the disk watch judges the rate of the
    // whole recording.
    m_rowBytes += line.size() - rowStart;
    ++m_pendingRows;
    // Between full chunks the rows wait in memory until the timer's checkPart() flushes them.
    if (m_pending.size() >= kWriteChunkBytes && !flushPending())
        abortRecording(writeFailedText(), m_failureWasDiskFull ? StopCause::DiskFull : StopCause::WriteFailed);
}

bool CsvRecorder::writeWhole(const QByteArray& bytes, qint64* rowsKept)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // A short write says nothing; the next attempt fails with the system's reason.
        const qint64 written = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            break;
        done += written;
    }
    if (done == bytes.size()) {
        m_partBytes += done;
        if (rowsKept)
            *rowsKept = bytes.count('\n');
        return true;
    }
    // The reason is read before resize() below, whose own failure would replace it.
    m_failureReason = m_file.errorString();
    m_failureWasDiskFull = m_file.error() == QFileDevice::ResourceError;
    // Cut back to the last whole line, so the file never ends in half a row.
    const qsizetype keep = done > 0 ? bytes.lastIndexOf('\n', done - 1) + 1 : 0;
    // If 4 bytes of "ab\ncd\n" were written, the last line end among them is at index 2, so 3
    // bytes and one row are kept and the stray "c" is cut off.
    if (keep != done && !m_file.resize(m_partBytes + keep))
        qWarning() << "GUI: recording - the cut row at the end of" << m_path << "could not be removed:"
                   << m_file.errorString();
    m_partBytes += keep;
    if (rowsKept)
        *rowsKept = QByteArrayView(bytes).first(keep).count('\n');
    return false;
}

bool CsvRecorder::flushPending()
{
    if (m_pending.isEmpty())
        return true;
    qint64 kept = 0;
    const bool written = writeWhole(m_pending, &kept);
    // Counts only rows that are whole in the file, also after a failed write, so the messages can
    // state how many are saved.
    m_rowsSaved += kept;
    // Rows that could not be written are dropped here as well; the callers end the recording when
    // this method returns false.
    m_pending.resize(0); // keeps its capacity
    m_pendingRows = 0;
    return written;
}

bool CsvRecorder::syncToDisk()
{
    if (FileSync::dataSync(m_file, &m_failureReason))
        return true;
    // Clears the flag so that a failed sync is reported as a write failure with its own reason,
    // not as a full disk.
    m_failureWasDiskFull = false;
    return false;
}

bool CsvRecorder::checkDisk()
{
    QStorageInfo disk(m_setup.dataFolder);
    // When the free space cannot be found out the recording goes on; a disk that really is full
    // then shows up as a failed write.
    if (!disk.isValid() || !disk.isReady())
        return true;
    const qint64 nowMs = m_clock.elapsed();
    switch (m_diskWatch.check(nowMs, m_rowBytes, disk.bytesAvailable(), kPartCheckIntervalMs)) {
    case RecordingDiskWatch::Action::None:
        return true;
    case RecordingDiskWatch::Action::Warn: {
        const QString text = tr("The disk holding %1 is filling up: about %2 of recording fit on it at the "
                                "current rate. The recording stops before the disk is full.")
                                 .arg(folderText(), timeLeftText(m_diskWatch.secondsLeft()));
        qWarning().noquote() << "GUI: recording -" << text;
        emit diskSpaceLow(text);
        return true;
    }
    case RecordingDiskWatch::Action::Stop:
        break;
    }
    // Only notes why; the caller ends the recording, since at the start there is no file to close
    // yet.
    m_stopCause = StopCause::DiskFull;
    m_stopMessage = diskFullText();
    return false;
}

void CsvRecorder::checkPart()
{
    if (!m_file.isOpen())
        return;

    if (!flushPending()) {
        abortRecording(writeFailedText(), m_failureWasDiskFull ? StopCause::DiskFull : StopCause::WriteFailed);
        return;
    }
    // Once a second the rows go onto the disk itself: a power cut loses at most this second.
    if (!syncToDisk()) {
        abortRecording(writeFailedText());
        return;
    }
    if (!checkDisk()) {
        abortRecording(m_stopMessage, StopCause::DiskFull);
        return;
    }
    // Checked by the timer and not per row, so a part may exceed the limit by what arrived since
    // the last look. The buffer was flushed above, so no row is split between two parts.
    if (m_partBytes <= m_partSizeLimit)
        return;

    m_file.close();
    ++m_partNumber;
    // openPart() sets m_path before it tries to open the file, so the message names the part that
    // failed.
    if (!openPart(m_partNumber)) {
        abortRecording(tr("Recording stopped: the next part %1 could not be created: %2. %3 rows are saved.")
                           .arg(QDir::toNativeSeparators(m_path), m_failureReason)
                           .arg(m_rowsSaved),
                       m_failureWasDiskFull ? StopCause::DiskFull : StopCause::WriteFailed);
    }
}

void CsvRecorder::stop()
{
    const bool flushed = !m_file.isOpen() || (flushPending() && syncToDisk());
    // The text is built before closeRecording(), which clears the path it contains.
    const QString failure = flushed ? QString() : writeFailedText();
    if (!flushed) {
        m_stopCause = m_failureWasDiskFull ? StopCause::DiskFull : StopCause::WriteFailed;
        m_stopMessage = failure;
    }
    closeRecording();
    if (!flushed)
        emit showWarningMessage(tr("Warning"), failure);
}

void CsvRecorder::abortRecording(const QString& message, StopCause cause)
{
    qWarning().noquote() << "GUI: recording stopped -" << message;
    // Whoever follows the state learns why at once.
    m_stopCause = cause;
    m_stopMessage = message;
    // Rows still in memory are given up here, so a later stop() or the destructor does not try to
    // write them again.
    m_pending.clear();
    m_pendingRows = 0;
    closeRecording();
    emit showWarningMessage(tr("Warning"), message);
}

void CsvRecorder::closeRecording()
{
    // Goes first, so a directly connected receiver of the change still finds the path of the last
    // part.
    setRecording(false);
    m_path.clear();
    m_partTimer.stop();
    m_file.close();
    m_partNumber = 0;
}

QString CsvRecorder::folderText() const
{
    return QDir::toNativeSeparators(QDir::cleanPath(m_setup.dataFolder));
}

QString CsvRecorder::writeFailedText() const
{
    // The row count in either text is current only after flushPending() has returned, so callers
    // flush first and ask for the message afterwards.
    if (m_failureWasDiskFull)
        return diskFullText() + QLatin1Char(' ') + m_failureReason + QLatin1Char('.');
    return tr("Recording stopped: writing to %1 failed: %2. %3 rows are saved.")
        .arg(QDir::toNativeSeparators(m_path), m_failureReason)
        .arg(m_rowsSaved);
}

QString CsvRecorder::diskFullText() const
{
    return tr("The disk holding %1 is full: the recording was stopped; %2 rows are saved.")
        .arg(folderText())
        .arg(m_rowsSaved);
}

void CsvRecorder::setRecording(bool recording)
{
    // Closing a recording that never got going, as after a failed first part, therefore sends no
    // signal.
    if (m_recording == recording)
        return;
    m_recording = recording;
    emit isRecordingInProgressChanged();
}
