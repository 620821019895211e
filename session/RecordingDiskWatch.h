#pragma once

#include <QtGlobal>

#include <deque>

namespace RecordingDisk {
// Free space a recording leaves on the disk that holds it: it stops at a whole row before the
// disk is fuller than this. Other writers on the same disk (the publishing spool) keep clear
// of it, so the recording never runs out first.
constexpr qint64 kReserveBytes = 20 * 1024 * 1024;
// The user is warned once when less than this much recording fits above the reserve...
constexpr qint64 kFirstWarningSeconds = 3600;
// ...and once more below this.
constexpr qint64 kLastWarningSeconds = 600;
// The current rate is what was written over about this span.
constexpr qint64 kRateWindowMs = 10000;
} // namespace RecordingDisk

// Decides from the free space of the recording's disk and the bytes written so far whether to
// warn that the disk is filling, or to stop before the next second of rows would reach into
// the reserve. Pure: the caller looks at the disk and the clock. One recording at a time.
class RecordingDiskWatch
{
public:
    enum class Action { None, Warn, Stop };

    explicit RecordingDiskWatch(qint64 aReserveBytes = RecordingDisk::kReserveBytes);

    void setReserve(qint64 aBytes) { m_reserve = qMax<qint64>(0, aBytes); }
    qint64 reserve() const { return m_reserve; }

    // A new recording: no warning given yet, no rate known.
    void reset(qint64 aNowMs, qint64 aBytesWritten);

    // One look at the disk. aCheckIntervalMs is the time until the next look: the rows written
    // until then must fit above the reserve. Warn means a new, lower level was reached.
    Action check(qint64 aNowMs, qint64 aBytesWritten, qint64 aFreeBytes, qint64 aCheckIntervalMs);

    // Of the last check: bytes per second written (0 while unknown) and the seconds of
    // recording that still fit above the reserve (-1 while unknown).
    double bytesPerSecond() const { return m_rate; }
    qint64 secondsLeft() const { return m_secondsLeft; }
    // 0 no warning given, 1 the hour warning, 2 the last one.
    int warningLevel() const { return m_level; }

private:
    struct Sample
    {
        qint64 ms;
        qint64 bytes;
    };
    qint64 m_reserve;
    std::deque<Sample> m_samples;
    double m_rate = 0.0;
    qint64 m_secondsLeft = -1;
    int m_level = 0;
};
