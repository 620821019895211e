#pragma once

#include "session/CsvRecordingSetup.h"
#include "session/FixedDecimalFormat.h"

#include <QDateTime>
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
class CsvRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress NOTIFY isRecordingInProgressChanged)

public:
    // A part is closed and the next one opened once it has grown past this size.
    static constexpr qint64 kPartSizeLimit = 51100000;
    // How often the part size is checked and the rows are flushed to the disk.
    static constexpr int kPartCheckIntervalMs = 1000;

    enum class StartResult { Started, NothingSelected, AlreadyOpen, Failed };
    Q_ENUM(StartResult)

    explicit CsvRecorder(QObject* parent = nullptr);
    ~CsvRecorder() override;

    bool isRecordingInProgress() const { return m_recording; }
    bool isFileOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_path; }
    quint16 partNumber() const { return m_partNumber; }
    // Rows of the current or last recording, all parts together.
    qint64 rowsWritten() const { return m_rowsWritten; }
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

public slots:
    void stop();
    // Flushes the rows to the disk and opens the next part when the current one is full.
    void checkPart();

signals:
    void isRecordingInProgressChanged();
    void showWarningMessage(QString aTitle, QString aMessage);

private:
    QString partPath(quint16 part) const;
    QString uniqueBaseName(const QString& saveTimeText) const;
    bool openPart(quint16 part);
    void abortRecording(const QString& message);
    void closeRecording();
    QString writeFailedText() const;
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
    qint64 m_rowsWritten = 0;
    qint64 m_partSizeLimit = kPartSizeLimit;

    // Local date and time of the last whole second written, so that a row needs
    // no time zone conversion.
    qint64 m_cachedSecond = -1;
    QByteArray m_cachedDatePrefix;
    QByteArray m_line; // reused: a row needs no allocation
};
