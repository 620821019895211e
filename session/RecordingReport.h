#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What the user is told about the recordings of a session: the stretches of a running
// recording for which no rows could be written (kept until the user dismisses them, one log
// line each), where the last recording was saved with how many rows, and that the disk holding
// it is filling or full (kept until the next recording starts).
class RecordingReport : public QObject
{
    Q_OBJECT

public:
    explicit RecordingReport(QObject* parent = nullptr);

    // A new recording: the gaps of an earlier one are dropped, so that a list never stands
    // under the name of another file.
    void started(const QString& path);
    // No rows between from and to (local times); to is invalid when the recording ended in it.
    void addGap(const QDateTime& from, const QDateTime& to);
    void stopped(qint64 rows);
    QString currentFile() const { return m_currentFile; }
    QDateTime startedAt() const { return m_startedAt; }
    void dismissGaps();
    void setDiskNotice(const QString& text);
    QString diskNotice() const { return m_diskNotice; }

    // Texts in the current language: retranslate() announces them anew after a switch.
    QStringList gapTexts() const;
    QString gapFile() const { return m_gapFile; }
    // File, folder, running time and size of the recording writing to partPath; empty when
    // none was started.
    QString progressText(const QString& partPath) const;
    QString savedText() const;
    void retranslate();

    // "12:01:07–12:01:15 (8 s)", or "12:01:07–end of recording".
    static QString gapText(const QDateTime& from, const QDateTime& to);

signals:
    void gapsChanged();
    void savedTextChanged();
    void diskNoticeChanged();

private:
    QString m_currentFile;
    QDateTime m_startedAt;
    QString m_gapFile;
    struct Gap
    {
        QDateTime from;
        QDateTime to;
    };
    QList<Gap> m_gaps;
    // The last recording saved: its file and rows; empty while none was saved since the start.
    QString m_savedFile;
    qint64 m_savedRows = 0;
    QString m_diskNotice;
};
