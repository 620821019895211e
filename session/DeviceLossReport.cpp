/*
 * Turns the time since the last batch, together with the marks for a broken stream, a lost port
 * and an ended search, into one state and a count of whole seconds. update() stores that pair, and
 * text() and lastSampleAgeText() only read it, so it has to run first for them to be current.
 * Batch times are kept in UTC and become local time on the way out.
 */
#include "session/DeviceLossReport.h"

#include "session/SessionTiming.h"

namespace {

QString clockText(const QDateTime& time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QDateTime DeviceLossReport::batchArrived(const QDateTime& nowUtc)
{
    // Measured before the new time is stored; afterwards the silence would come out as zero.
    const QDateTime gap = gapSince(nowUtc);
    m_lastBatchUtc = nowUtc;
    m_searchStoppedAt = QDateTime();
    return gap;
}

QDateTime DeviceLossReport::gapSince(const QDateTime& nowUtc) const
{
    if (!m_lastBatchUtc.isValid() || m_lastBatchUtc.msecsTo(nowUtc) < SessionTiming::current().linkSilentMs)
        return QDateTime();
    return m_lastBatchUtc.toLocalTime();
}

QDateTime DeviceLossReport::lostAt() const
{
    // Without a batch there is no last sign of life, so the present moment stands in.
    return m_lastBatchUtc.isValid() ? m_lastBatchUtc.toLocalTime() : QDateTime::currentDateTime();
}

void DeviceLossReport::markInterrupted()
{
    // The first moment is kept, so markPortLost() after an earlier break does not move it.
    if (!m_interruptedAt.isValid())
        m_interruptedAt = lostAt();
}

void DeviceLossReport::markPortLost()
{
    markInterrupted();
    m_portLost = true;
}

DeviceLossReport::Interruption DeviceLossReport::dataReturned()
{
    const Interruption ended{m_interruptedAt, m_portLost};
    m_interruptedAt = QDateTime();
    m_portLost = false;
    return ended;
}

void DeviceLossReport::searchEnded(bool byUser)
{
    m_interruptedAt = QDateTime();
    m_portLost = false;
    if (!byUser)
        m_searchStoppedAt = lostAt();
}

void DeviceLossReport::clear(bool forgetLastBatch)
{
    m_interruptedAt = QDateTime();
    m_portLost = false;
    m_searchStoppedAt = QDateTime();
    if (forgetLastBatch)
        m_lastBatchUtc = QDateTime();
}

bool DeviceLossReport::update(const Session& session, const QDateTime& now)
{
    // Tested before the link, because a session whose link is down would otherwise show as Idle.
    if (m_searchStoppedAt.isValid() && !session.deviceConnected && !session.userDisconnected)
        return set(SearchEnded, 0);
    if (!session.linkUp)
        return set(Idle, 0);
    // Before the first batch the silence counts as zero.
    const qint64 silenceMs = m_lastBatchUtc.isValid() ? m_lastBatchUtc.msecsTo(now) : 0;
    // Whole seconds, cut off: 2999 ms gives 2, so calls within the same second report no change.
    const int seconds = int(silenceMs / 1000);
    const bool silent = silenceMs >= SessionTiming::current().linkSilentMs;
    // Tested before Silent, which is left for a device that still counts as connected. A port
    // reported closed is not enough by itself; the stream must also be marked as interrupted.
    if (session.reopening || (m_portReportedClosed && m_interruptedAt.isValid()) || (silent && !session.deviceConnected))
        return set(Reconnecting, seconds);
    if (silent)
        return set(Silent, seconds);
    return set(Flowing, 0);
}

bool DeviceLossReport::set(int state, int seconds)
{
    if (state == m_state && seconds == m_silenceSeconds)
        return false;
    m_state = state;
    m_silenceSeconds = seconds;
    return true;
}

QString DeviceLossReport::text(bool portAbsent) const
{
    switch (m_state) {
    case Silent:
        return tr("No data from the device for %1 s").arg(m_silenceSeconds);
    case Reconnecting: {
        const QString lost = m_portReportedClosed || portAbsent
                                 ? tr("Device lost at %1 - looking for it (unplugged?)")
                                 : tr("Device lost at %1 - looking for it (not answering?)");
        // A reopening link can lead here with no interruption marked; the last batch then gives
        // the time.
        const QDateTime since = m_interruptedAt.isValid() ? m_interruptedAt : lostAt();
        return lost.arg(clockText(since)) + QLatin1Char('\n') + durationText(m_silenceSeconds);
    }
    case SearchEnded:
        return tr("Device lost at %1 - the search for it has stopped.\nCheck the cable and the device's power, "
                  "then press Connect.")
            .arg(clockText(m_searchStoppedAt));
    default:
        return QString();
    }
}

QString DeviceLossReport::lastSampleAgeText() const
{
    return isStreamInterrupted() ? tr("%1 s ago").arg(m_silenceSeconds) : QString();
}

QString DeviceLossReport::durationText(int seconds)
{
    if (seconds < 60)
        return tr("%1 s ago").arg(seconds);
    if (seconds < 3600)
        return tr("%1 min %2 s ago").arg(seconds / 60).arg(seconds % 60);
    // Seconds are dropped from an hour on: 7500 s is 2 h, and 125 minutes modulo 60 leaves 5 min.
    return tr("%1 h %2 min ago").arg(seconds / 3600).arg(seconds / 60 % 60);
}
