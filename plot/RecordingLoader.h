#pragma once

#include "plot/RecordingFileReader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>

// Reads recordings on a worker thread so that the window, the command pump and the link
// watchdogs keep running while a 50 MB file is parsed. Reports the share read, and hands the
// finished series over in one piece. One load at a time: a new start or a cancel abandons the
// load before it, whose result is then never delivered.
class RecordingLoader : public QObject
{
    Q_OBJECT

public:
    explicit RecordingLoader(QObject* parent = nullptr);
    ~RecordingLoader() override;

    void start(const QStringList& aPaths, const std::array<bool, RecordingFormat::channelCount>& aSelected);
    void cancel();
    bool isLoading() const { return static_cast<bool>(m_job); }

    // The series of the last finished load; empty after it was taken.
    RecordingData takeData();

    // Smaller chunks give a finer progress; tests use it on small files.
    void setChunkSize(qint64 aBytes) { m_chunkSize = aBytes; }

signals:
    void progressChanged(double aFraction);
    void loadFinished();
    void loadFailed(QString aMessage);
    void loadCanceled();

private:
    struct Job;

    void onProgress(const std::shared_ptr<Job>& aJob, double aFraction);
    void onDone(const std::shared_ptr<Job>& aJob);

    std::shared_ptr<Job> m_job;
    QList<QPointer<QThread>> m_threads;
    RecordingData m_data;
    qint64 m_chunkSize = RecordingFileReader::kDefaultChunkSize;
};
