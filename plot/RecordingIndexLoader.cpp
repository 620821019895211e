/*
 * Runs recording reads on threads of their own and brings their results back to the owner's
 * thread. Each job gets a new cancel flag whose shared pointer is also the job's identity: a
 * queued call acts only while m_cancel still holds that pointer. The index and span loaders give
 * the worker a shared result holder, which the job fills and the queued end call moves into a
 * member, so the two threads do not use it at the same time.
 */
#include "plot/RecordingIndexLoader.h"

#include "platform/BackgroundThread.h"

#include <QMetaObject>

namespace {
// Progress reaches the window at most this many times per job.
constexpr int kProgressSteps = 1000;
} // namespace

RecordingWorker::RecordingWorker(QObject* parent)
    : QObject(parent)
{
}

RecordingWorker::~RecordingWorker()
{
    // Only the newest job needs its flag set here: start() and cancel() have already set it for
    // the jobs they dropped.
    if (m_cancel)
        *m_cancel = true;
    // The jobs stop soon after their flag is set; none may outlive the object it reports to.
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        // Null when deleteLater has already removed the thread. The wait lasts until the job
        // returns, so a job must poll its flag.
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
}

void RecordingWorker::start(Job aJob, std::function<void()> aDone)
{
    if (m_cancel)
        *m_cancel = true;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    QThread* thread = QThread::create([this, cancel, job = std::move(aJob), done = std::move(aDone)] {
        BackgroundThread::yieldToOthers();
        auto lastStep = std::make_shared<std::atomic<int>>(-1);
        const auto progress = [this, cancel, lastStep](double fraction) {
            // Truncates and drops repeats: 0.2503 becomes step 250 and is reported as 0.25, and
            // 0.2507 after it sends nothing.
            const int step = int(fraction * kProgressSteps);
            if (step <= lastStep->load())
                return;
            lastStep->store(step);
            QMetaObject::invokeMethod(
                this, [this, cancel, step] {
                    if (cancel == m_cancel)
                        emit progressChanged(double(step) / kProgressSteps);
                },
                Qt::QueuedConnection);
        };
        job(*cancel, progress);
        QMetaObject::invokeMethod(
            this, [this, cancel, done] {
                if (cancel != m_cancel || *cancel)
                    return;
                // Cleared before done(), so that its handlers see isBusy() as false and a job they
                // start keeps its own flag.
                m_cancel.reset();
                done();
            },
            Qt::QueuedConnection);
    });
    thread->setObjectName(QStringLiteral("RecordingWorker"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Finished threads delete themselves and leave null pointers, swept here so that the list does
    // not grow with every job.
    m_threads.removeAll(QPointer<QThread>());
    m_threads.append(thread);
    thread->start(QThread::LowPriority);
}

void RecordingWorker::cancel()
{
    if (!m_cancel)
        return;
    *m_cancel = true;
    // isBusy() turns false at once, although the thread may run on until its job notices the flag.
    m_cancel.reset();
}

RecordingIndexLoader::RecordingIndexLoader(QObject* parent)
    : QObject(parent)
    , m_worker(new RecordingWorker(this))
{
    connect(m_worker, &RecordingWorker::progressChanged, this, &RecordingIndexLoader::progressChanged);
}

void RecordingIndexLoader::start(const QStringList& aPaths)
{
    struct Result
    {
        RecordingBlockIndex index;
        RecordingBlockIndex::Outcome outcome = RecordingBlockIndex::Outcome::Failed;
        QString error;
    };
    auto result = std::make_shared<Result>();
    const int threads = m_threads;
    m_worker->start(
        [result, aPaths, threads](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
            result->outcome = RecordingBlockIndex::build(
                result->index, aPaths, result->error,
                [&](qint64 done, qint64 total) { progress(total > 0 ? double(done) / double(total) : 1.0); },
                &cancel, threads);
        },
        [this, result] {
            switch (result->outcome) {
            case RecordingBlockIndex::Outcome::Loaded:
                // Swaps the pointer and leaves the old index untouched, so a span read still
                // holding it can finish.
                m_index = std::make_shared<const RecordingBlockIndex>(std::move(result->index));
                emit loadFinished();
                break;
            case RecordingBlockIndex::Outcome::Failed:
                emit loadFailed(result->error);
                break;
            case RecordingBlockIndex::Outcome::Canceled:
                emit loadCanceled();
                break;
            }
        });
}

void RecordingIndexLoader::cancel()
{
    if (!m_worker->isBusy())
        return;
    // The worker delivers no end for a cancelled job, so the signal is emitted here. A load
    // replaced through start() gets no signal.
    m_worker->cancel();
    emit loadCanceled();
}

RecordingSpanLoader::RecordingSpanLoader(QObject* parent)
    : QObject(parent)
    , m_worker(new RecordingWorker(this))
{
}

void RecordingSpanLoader::request(const std::shared_ptr<const RecordingBlockIndex>& aIndex, double aLower,
                                  double aUpper, const std::array<bool, RecordingFormat::channelCount>& aSelected)
{
    struct Result
    {
        RecordingSpan span;
        bool ok = false;
        QString error;
    };
    auto result = std::make_shared<Result>();
    // Captures aIndex by value because the span reader keeps only a reference; the copy holds the
    // index alive until the read ends.
    m_worker->start(
        [result, aIndex, aLower, aUpper, aSelected](const std::atomic<bool>& cancel,
                                                    const std::function<void(double)>&) {
            result->ok = RecordingSpanReader(*aIndex).readSpan(aLower, aUpper, aSelected, result->span,
                                                               result->error, &cancel);
        },
        [this, result] {
            // After a failure m_span still holds the previous span.
            if (!result->ok) {
                emit spanFailed(result->error);
                return;
            }
            m_span = std::move(result->span);
            emit spanReady();
        });
}
