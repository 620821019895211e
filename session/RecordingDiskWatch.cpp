/*
 * Keeps a sliding window of byte counts, takes the write rate from its two ends and divides the
 * space above the reserve by it. reset() comes before the first check() of a recording, since it
 * supplies the sample the rate is measured against.
 */
#include "session/RecordingDiskWatch.h"

#include <cmath>

RecordingDiskWatch::RecordingDiskWatch(qint64 aReserveBytes)
    : m_reserve(qMax<qint64>(0, aReserveBytes))
{
}

void RecordingDiskWatch::reset(qint64 aNowMs, qint64 aBytesWritten)
{
    m_samples.clear();
    m_samples.push_back({aNowMs, aBytesWritten});
    m_rate = 0.0;
    m_secondsLeft = -1;
    m_level = 0;
}

RecordingDiskWatch::Action RecordingDiskWatch::check(qint64 aNowMs, qint64 aBytesWritten, qint64 aFreeBytes,
                                                     qint64 aCheckIntervalMs)
{
    m_samples.push_back({aNowMs, aBytesWritten});
    // Keep one sample at least a window old, so the rate spans the whole window.
    while (m_samples.size() > 2 && aNowMs - m_samples[1].ms >= RecordingDisk::kRateWindowMs)
        m_samples.pop_front();
    const Sample& oldest = m_samples.front();
    const qint64 spanMs = aNowMs - oldest.ms;
    m_rate = spanMs > 0 ? double(aBytesWritten - oldest.bytes) * 1000.0 / double(spanMs) : 0.0;

    const qint64 usable = aFreeBytes - m_reserve;
    const double nextCheckBytes = m_rate * double(aCheckIntervalMs) / 1000.0;
    // Tested before the zero-rate exit, so a disk already down to the reserve stops even a
    // recording with no known rate.
    if (usable <= 0 || double(usable) <= nextCheckBytes)
        return Action::Stop;
    if (m_rate <= 0.0) {
        m_secondsLeft = -1;
        return Action::None;
    }
    m_secondsLeft = qint64(std::floor(double(usable) / m_rate));
    const int level = m_secondsLeft < RecordingDisk::kLastWarningSeconds    ? 2
                      : m_secondsLeft < RecordingDisk::kFirstWarningSeconds ? 1
                                                                             : 0;
    // The level only rises until reset(): 2,500,000 usable bytes at 5,000 a second give 500 s, so
    // level 2 is reached at once and the hour warning never follows.
    if (level <= m_level)
        return Action::None;
    m_level = level;
    return Action::Warn;
}
