#pragma once

#include "session/CsvRecordingSetup.h"
#include "session/FixedDecimalFormat.h"
#include "session/RecordingDiskWatch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

class QTextStream;

// Writes the accepted samples of a measurement to semicolon-separated files in
// the data folder, splitting long recordings into numbered parts. One recording
// at a time; main thread only.
//
// What a failure can lose: rows are collected whole and written in pieces of whole rows,
// and once a second what was written is synced to the disk, so a power cut loses at most
// about the last second and leaves at most one cut row at the end. A write that fails
// half-way is cut back to the last whole row. The disk's free space is watched: the user is
// warned while an hour and again while ten minutes of recording still fit, and the
// recording stops at a whole row before it reaches into the disk's reserve.
class CsvRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress NOTIFY isRecordingInProgressChanged)

public:
    // A part is closed and the next one opened once it has grown past this size.
    static constexpr qint64 kPartSizeLimit = 51100000;
    // How often the part size is checked, the rows are synced to the disk and its free
    // space is looked at.
    static constexpr int kPartCheckIntervalMs = 1000;
    // Rows are collected up to about this many bytes before they are written.
    static constexpr qsizetype kWriteChunkBytes = 64 * 1024;

    enum class StartResult { Started, NothingSelected, AlreadyOpen, Failed };
    Q_ENUM(StartResult)
    // Why the last recording ended, when the recorder ended it itself.
    enum class StopCause { None, DiskFull, WriteFailed };
    Q_ENUM(StopCause)

    explicit CsvRecorder(QObject* parent = nullptr);
    ~CsvRecorder() override;

    bool isRecordingInProgress() const { return m_recording; }
    bool isFileOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_path; }
    quint16 partNumber() const { return m_partNumber; }
    // Rows of the current or last recording, all parts together; once it ended, the rows
    // that are in its files.
    qint64 rowsWritten() const { return m_rowsSaved + m_pendingRows; }
    StopCause stopCause() const { return m_stopCause; }
    // The message of a recording the recorder ended itself; empty otherwise.
    QString stopMessage() const { return m_stopMessage; }
    const RecordingDiskWatch& diskWatch() const { return m_diskWatch; }
    QString saveTimeText() const { return m_saveTimeText; }
    const CsvRecordingSetup& setup() const { return m_setup; }

    // Lowers the split size; tests use it to split without writing 51 MB.
    void setPartSizeLimit(qint64 bytes) { m_partSizeLimit = bytes; }
    qint64 partSizeLimit() const { return m_partSizeLimit; }

    // Starts a recording whose save time is startTime. Never replaces an existing
    // file: a start within the same second as an earlier recording gets a counter
    // in its name.
    StartResult start(const CsvRecordingSetup& setup, const QString& notes, const QDateTime& startTime);

    // One row for an accepted sample; values are channels 1 to 4.
    void writeRow(double timeOfMeasurement, double elapsedSeconds, const std::array<float, 4>& values);

    // Byte-order mark and the five header lines of every part.
    void writeCsvHeader(QTextStream& output, const QString& notes);

    static QString saveTimeTextFor(const QDateTime& dateTime);
    // Name of the first file of a recording started at startTime in dataFolder (no folder).
    static QString firstPartFileName(const QString& dataFolder, const QDateTime& startTime);

public slots:
    void stop();
    // Flushes the rows to the disk and opens the next part when the current one is full.
    void checkPart();

signals:
    void isRecordingInProgressChanged();
    void showWarningMessage(QString aTitle, QString aMessage);
    // The disk holding the recording is filling: the text names the folder and the time left.
    void diskSpaceLow(QString aMessage);

private:
    QString partPath(quint16 part) const;
    static QString uniqueBaseName(const QString& dataFolder, const QString& saveTimeText);
    bool openPart(quint16 part);
    // Writes whole rows; a failure cuts the file back to the last whole row written and
    // keeps the system's reason.
    bool writeWhole(const QByteArray& bytes, qint64* rowsKept);
    bool flushPending();
    bool syncToDisk();
    bool checkDisk();
    void abortRecording(const QString& message, StopCause cause = StopCause::WriteFailed);
    void closeRecording();
    QString folderText() const;
    QString writeFailedText() const;
    QString diskFullText() const;
    void setRecording(bool recording);
    const QByteArray& datePrefixFor(qint64 msecs);

    QFile m_file;
    QTimer m_partTimer;
    FixedDecimalFormat m_numbers;

    CsvRecordingSetup m_setup;
    QString m_notes;
    QString m_saveTimeText;
    QString m_baseName;      // save time text, with a counter when that name was taken
    QString m_path;
    quint16 m_partNumber = 0;
    bool m_recording = false;
    qint64 m_partSizeLimit = kPartSizeLimit;

    QByteArray m_pending;        // whole rows not yet written
    qint64 m_pendingRows = 0;
    qint64 m_rowsSaved = 0;      // rows written to the files, all parts
    qint64 m_partBytes = 0;      // bytes of the current part written whole
    qint64 m_rowBytes = 0;       // of all rows taken, for the recording's rate
    QString m_failureReason;     // the system's words for the last failed write
    bool m_failureWasDiskFull = false;
    StopCause m_stopCause = StopCause::None;
    QString m_stopMessage;
    RecordingDiskWatch m_diskWatch;
    QElapsedTimer m_clock;

    // Local date and time of the last whole second written, so that a row needs
    // no time zone conversion.
    qint64 m_cachedSecond = -1;
    QByteArray m_cachedDatePrefix;
};
