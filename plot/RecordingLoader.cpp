/*
 * Runs each load on its own QThread and brings progress and result back to the loader's thread
 * through queued calls. A shared Job carries the input, the cancel flag and the result, so an
 * abandoned worker can finish with its own Job while m_job already holds another. Comparing a Job
 * with m_job decides whether its reports still count. A finished load leaves its series in m_data
 * until takeData moves them out.
 */
#include "plot/RecordingLoader.h"

#include <QMetaObject>

namespace {
// Progress reaches the window at most this many times per load.
constexpr int kProgressSteps = 1000;
} // namespace

// The worker writes result, and onDone reads it only once the worker's queued call arrives.
// canceled is the one field both threads use at the same time, hence atomic.
struct RecordingLoader::Job
{
    QStringList paths;
    std::array<bool, RecordingFormat::channelCount> selected{};
    qint64 chunkSize = 0;
    std::atomic<bool> canceled{false};
    RecordingFileReader::Result result;
};

RecordingLoader::RecordingLoader(QObject* parent)
    : QObject(parent)
{
}

RecordingLoader::~RecordingLoader()
{
    if (m_job)
        m_job->canceled = true;
    // The workers stop at their next chunk; none may outlive the object it reports to.
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
}

void RecordingLoader::start(const QStringList& aPaths,
                            const std::array<bool, RecordingFormat::channelCount>& aSelected)
{
    if (m_job)
        m_job->canceled = true;
    auto job = std::make_shared<Job>();
    job->paths = aPaths;
    job->selected = aSelected;
    job->chunkSize = m_chunkSize;
    m_job = job;
    m_data = RecordingData();

    QThread* thread = QThread::create([this, job] {
        int lastStep = -1;
        const auto progress = [&](qint64 done, qint64 total) {
            // A step is a thousandth of the load: 25 of 50 MB gives 500, sent as 0.5. A total of 0
            // counts as complete.
            const int step = total > 0 ? int(done * kProgressSteps / total) : kProgressSteps;
            if (step == lastStep)
                return;
            lastStep = step;
            const double fraction = double(step) / kProgressSteps;
            QMetaObject::invokeMethod(this, [this, job, fraction] { onProgress(job, fraction); },
                                      Qt::QueuedConnection);
        };
        job->result = RecordingFileReader::readFiles(job->paths, job->selected, progress, &job->canceled,
                                                     job->chunkSize);
        QMetaObject::invokeMethod(this, [this, job] { onDone(job); }, Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("RecordingLoader"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Finished threads delete themselves, which turns their QPointer null; dropping those entries
    // keeps the list from growing with every load.
    m_threads.removeAll(QPointer<QThread>());
    m_threads.append(thread);
    thread->start(QThread::LowPriority);
}

void RecordingLoader::cancel()
{
    if (!m_job)
        return;
    m_job->canceled = true;
    // Reset before the signal, so that its receivers see isLoading as false and late reports from
    // the worker no longer match m_job.
    m_job.reset();
    emit loadCanceled();
}

RecordingData RecordingLoader::takeData()
{
    return std::exchange(m_data, RecordingData());
}

void RecordingLoader::onProgress(const std::shared_ptr<Job>& aJob, double aFraction)
{
    if (aJob == m_job)
        emit progressChanged(aFraction);
}

void RecordingLoader::onDone(const std::shared_ptr<Job>& aJob)
{
    // A load abandoned by a cancel or a newer start says nothing more.
    if (aJob != m_job)
        return;
    m_job.reset();
    switch (aJob->result.outcome) {
    case RecordingFileReader::Outcome::Loaded:
        m_data = std::move(aJob->result.data);
        emit loadFinished();
        break;
    case RecordingFileReader::Outcome::Failed:
        emit loadFailed(aJob->result.error);
        break;
    case RecordingFileReader::Outcome::Canceled:
        emit loadCanceled();
        break;
    }
}
