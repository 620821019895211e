#pragma once

#include "plot/RecordingSpanReader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// Runs one job at a time on a thread of its own and delivers its end on the owner's thread.
// A new start or a cancel abandons the job before it, whose end is then never delivered.
class RecordingWorker : public QObject
{
    Q_OBJECT

public:
    explicit RecordingWorker(QObject* parent = nullptr);
    ~RecordingWorker() override;

    bool isBusy() const { return static_cast<bool>(m_cancel); }
    // aJob runs on the worker thread with a cancel flag and a progress function (0..1);
    // aDone then runs on the owner's thread unless the job was abandoned.
    using Job = std::function<void(const std::atomic<bool>& aCancel, const std::function<void(double)>& aProgress)>;
    void start(Job aJob, std::function<void()> aDone);
    void cancel();

signals:
    void progressChanged(double aFraction);

private:
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QList<QPointer<QThread>> m_threads;
};

// Builds the block index of a recording on worker threads.
class RecordingIndexLoader : public QObject
{
    Q_OBJECT

public:
    explicit RecordingIndexLoader(QObject* parent = nullptr);

    void start(const QStringList& aPaths);
    void cancel();
    bool isLoading() const { return m_worker->isBusy(); }
    std::shared_ptr<const RecordingBlockIndex> index() const { return m_index; }
    // Worker threads of the build; 0 uses every core.
    void setThreads(int aThreads) { m_threads = aThreads; }

signals:
    void progressChanged(double aFraction);
    void loadFinished();
    void loadFailed(QString aMessage);
    void loadCanceled();

private:
    RecordingWorker* m_worker;
    std::shared_ptr<const RecordingBlockIndex> m_index;
    int m_threads = 0;
};

// Reads the full-resolution rows of a span on a worker; a newer request replaces an older one.
class RecordingSpanLoader : public QObject
{
    Q_OBJECT

public:
    explicit RecordingSpanLoader(QObject* parent = nullptr);

    void request(const std::shared_ptr<const RecordingBlockIndex>& aIndex, double aLower, double aUpper,
                 const std::array<bool, RecordingFormat::channelCount>& aSelected);
    void cancel() { m_worker->cancel(); }
    bool isLoading() const { return m_worker->isBusy(); }
    const RecordingSpan& span() const { return m_span; }

signals:
    void spanReady();
    void spanFailed(QString aMessage);

private:
    RecordingWorker* m_worker;
    RecordingSpan m_span;
};
