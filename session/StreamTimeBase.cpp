#include "session/StreamTimeBase.h"

#include "session/StreamConstants.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace StreamConstants;

void StreamTimeBase::start(qint64 wallClockMs, qint64 silenceMs)
{
    m_anchorMs = wallClockMs;
    m_offsetMs = 0.0;
    m_silenceMs = silenceMs;
    m_anchored = false;
    m_pendingJump = false;
    m_holding = false;
    m_interrupted = false;
    m_afterSilence = false;
    m_driftRemainderMs = 0.0;
}

void StreamTimeBase::markInterruption()
{
    m_interrupted = true;
    // A reopened device may have restarted: what its clock owed the axis no longer counts.
    m_driftRemainderMs = 0.0;
}

StreamTimeBase::Placement StreamTimeBase::place(quint32 stamp, double n, qint64 wallMs)
{
    Placement placement;
    if (!m_anchored) {
        m_anchorMs = wallMs;
        m_offsetMs = 0.0;
        m_lastTimestamp = stamp;
        m_lastWallMs = wallMs;
        m_anchored = true;
        m_interrupted = false;
        placement.timeMs = commit(0.0, wallMs);
        return placement;
    }

    if (m_interrupted || wallMs - m_lastWallMs > m_silenceMs)
        m_afterSilence = true;
    m_interrupted = false;
    m_lastWallMs = wallMs;

    const quint32 d = stamp - m_lastTimestamp;   // wraps: a step backwards is huge
    const double dMs = d;

    if (m_pendingJump) {
        m_pendingJump = false;
        m_lastTimestamp = stamp;
        // Until released, the held packet has not moved the axis; a released one took one period.
        const double base = m_offsetMs - (m_holding ? 0.0 : n);
        const JumpDecision jump = decideJump(d, n);
        double offset = base + jump.currentMs;
        double heldOffset = base + jump.heldMs;
        if (m_afterSilence && lagBehindComputer(offset, wallMs) > kClockStandstillMs) {
            offset = std::max(offset, offsetOf(wallMs));
            heldOffset = std::max(heldOffset, offsetOf(m_heldWallMs));
        }
        m_afterSilence = false;
        if (m_holding) {
            m_holding = false;
            placement.placesHeld = true;
            placement.heldMs = double(m_anchorMs) + heldOffset;
        }
        placement.timeMs = commit(offset, wallMs);
        return placement;
    }

    if (m_afterSilence) {
        // A clock that went back or started again moved less than the computer's, too.
        const double deviceMs = double(qint32(d));
        const double computerMs = double(wallMs - m_lastPlacedWallMs);
        if (deviceMs < computerMs - kClockStandstillMs) {
            m_afterSilence = false;
            m_lastTimestamp = stamp;
            m_driftRemainderMs = 0.0;
            placement.timeMs = commit(std::max(m_offsetMs + n, offsetOf(wallMs)), wallMs);
            return placement;
        }
        // The device clock ran on: a jump carries the check to the packet that decides it.
        if (dMs <= kJumpPeriods * n)
            m_afterSilence = false;
    }

    if (dMs > kJumpPeriods * n) {
        // Keep the old stamp: the next packet tells a bad stamp from a pause or a reset.
        m_pendingJump = true;
        m_holding = true;
        m_firstJumpMs = dMs;
        m_heldWallMs = wallMs;
        placement.holdsPacket = true;
        return placement;
    }

    m_lastTimestamp = stamp;
    const double e = dMs - n + m_driftRemainderMs;
    const double limit = kMaxPeriodCorrection * n;
    const double c = std::clamp(e, -limit, limit);
    m_driftRemainderMs = e - c;
    placement.timeMs = commit(m_offsetMs + n + c, wallMs);
    return placement;
}

StreamTimeBase::JumpDecision StreamTimeBase::decideJump(quint32 d, double n)
{
    const double dMs = d;
    const double p = dMs - 2.0 * n;
    if (std::fabs(p) <= 2.0 * n) {
        // Only the held stamp was wrong: it takes one period, this packet its own distance.
        return {n, n + std::max(dMs - n, 0.0)};
    }
    if (dMs > 4.0 * n && d <= kMaxRealPauseMs) {
        ++m_timeGapEventCount;
        qWarning().nospace() << "12e TS_GAP: gercek zaman boslugu uygulandi ms=" << p << " dts1=" << m_firstJumpMs
                             << " toplam_olay=" << m_timeGapEventCount;
        // The held packet was the first after the pause: it goes at its own stamp, unless that
        // stamp lies beyond this packet's.
        const double heldMs = m_firstJumpMs < dMs ? m_firstJumpMs : n;
        return {heldMs, dMs};
    }
    m_driftRemainderMs = 0.0;
    qWarning().nospace() << "12e DEVICE_TS_RESET: ts sicramasi (dts1=" << m_firstJumpMs
                         << "), yeniden capalandi, kayda devam";
    return {n, 2.0 * n};
}

double StreamTimeBase::lagBehindComputer(double offsetMs, qint64 wallMs) const
{
    return double(wallMs - m_lastPlacedWallMs) - (offsetMs - m_offsetMs);
}

std::optional<double> StreamTimeBase::releaseHeld(double n)
{
    if (!m_holding)
        return std::nullopt;
    m_holding = false;
    return commit(m_offsetMs + n, m_heldWallMs);
}

double StreamTimeBase::commit(double offsetMs, qint64 wallMs)
{
    m_offsetMs = offsetMs;
    m_lastPlacedWallMs = wallMs;
    return lastTimeMs();
}
