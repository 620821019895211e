/*
 * Keeps recent samples in a ring while armed and, on a trigger, writes them and the samples that
 * follow to a recording. onSample() must run before onTrigger() for the same sample, because
 * begin() takes the trigger's own row from the ring. Whether a capture runs is asked of the
 * recorder each time rather than stored here. m_accepting tells a full arming from one that is
 * only running out.
 */
#include "session/TriggerCapture.h"

#include "session/CsvRecorder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// The samples' times are sums of periods: a sample due exactly at the window's end belongs in it.
constexpr double kTimeTolerance = 1e-6;

} // namespace

TriggerCapture::TriggerCapture(QObject* parent)
    : QObject(parent)
    , m_recorder(new CsvRecorder(this))
{
    connect(m_recorder, &CsvRecorder::showWarningMessage, this, &TriggerCapture::showWarningMessage);
}

TriggerCapture::~TriggerCapture() = default;

bool TriggerCapture::isRunning() const
{
    return m_recorder->isFileOpen();
}

QString TriggerCapture::currentPath() const
{
    return m_recorder->filePath();
}

void TriggerCapture::arm(const CsvRecordingSetup& setup, const QString& notes, const Options& options, int rateHz)
{
    disarm();
    m_setup = setup;
    m_notes = notes;
    m_options = options;
    m_options.preSeconds = std::clamp(options.preSeconds, 0.0, kMaximumPreSeconds);
    m_options.postSeconds = std::max(options.postSeconds, 0.0);
    m_rateHz = rateHz;
    // The time base may run up to a tenth faster than nominal while it catches up.
    m_ring.reserveFor(m_options.preSeconds * 1.1, rateHz);
    m_started = 0;
    m_armed = true;
    m_accepting = true;
}

void TriggerCapture::endArming()
{
    // Cleared first, so that finish() disarms once the capture under way reaches its end.
    m_accepting = false;
    if (!isRunning())
        disarm();
}

void TriggerCapture::disarm()
{
    // finish() calls disarm() again when m_accepting is false. The recorder is stopped by then, so
    // the inner call goes straight to the clearing.
    if (isRunning())
        finish();
    m_armed = false;
    m_accepting = false;
    m_ring.clear();
}

void TriggerCapture::onSample(double time, const std::array<float, 4>& values)
{
    if (!m_armed)
        return;
    m_ring.push(time, values);
    if (!isRunning())
        return;
    m_recorder->writeRow(time, time - m_firstTime, values);
    // With an end at 30.0, a sample whose summed time came out as 29.9999999 still closes the
    // capture, after its row is written.
    if (time >= m_endTime - kTimeTolerance)
        finish();
}

void TriggerCapture::onTrigger(AlarmEvent& event)
{
    if (!m_armed || !m_accepting)
        return;
    if (!isRunning()) {
        begin(event);
        return;
    }
    if (m_options.retrigger == Retrigger::Extend) {
        // Counted from the new trigger, not added to the old end: with 10 s after, a trigger at 20
        // ends at 30, and another at 27 moves that to 37.
        m_endTime = event.time + m_options.postSeconds;
        event.text += QStringLiteral("; capture extended");
    } else {
        ++m_counted;
        event.text += QStringLiteral("; counted during the capture");
    }
}

void TriggerCapture::begin(const AlarmEvent& trigger)
{
    const double from = trigger.time - m_options.preSeconds - kTimeTolerance;
    // If the ring reaches back only to 14 for a trigger at 20 with 10 s before, first becomes 14.
    // It is needed before the file opens, as its start time.
    double first = trigger.time;
    m_ring.forEachSince(from, [&](const SampleRing::Sample& s) { first = std::min(first, s.time); });

    CsvRecordingSetup setup = m_setup;
    setup.nameSuffix = QStringLiteral(" trigger");
    const QDateTime startTime = QDateTime::fromMSecsSinceEpoch(std::llround(first * 1000.0));
    if (m_recorder->start(setup, m_notes, startTime) != CsvRecorder::StartResult::Started)
        return;
    ++m_started;
    m_counted = 0;
    m_firstTime = first;
    m_endTime = trigger.time + m_options.postSeconds;
    if (!m_events.open(m_recorder->filePath(), m_setup.significantDigits))
        qWarning() << "GUI: cannot create the events file of the capture" << m_recorder->filePath()
                   << m_events.errorString();
    emit captureStarted(m_recorder->filePath());

    m_ring.forEachSince(from, [&](const SampleRing::Sample& s) {
        m_recorder->writeRow(s.time, s.time - m_firstTime, s.values);
    });
    // With postSeconds 0 the trigger's row is already the last one; waiting for onSample() would
    // add a later sample.
    if (trigger.time >= m_endTime - kTimeTolerance)
        finish();
}

void TriggerCapture::writeEvent(const AlarmEvent& event)
{
    if (m_events.isOpen())
        m_events.write(event);
}

void TriggerCapture::finish()
{
    const QString path = m_recorder->filePath();
    const int counted = m_counted;
    m_recorder->stop();
    m_events.close();
    m_counted = 0;
    if (!m_accepting)
        disarm();
    emit captureFinished(path, counted);
}
