/*
 * Computes the stamp from a running timer plus an offset, or from a held value while standing; the
 * faults change only those, and the timer restarts only in restart().
 */
#include "sim/SimDeviceClock.h"

void SimDeviceClock::restart()
{
    m_boot.start();
    m_offsetMs = 0;
    m_standing = false;
}

quint32 SimDeviceClock::nowMs() const
{
    return quint32(m_standing ? m_standingAtMs : runningMs());
}

void SimDeviceClock::backToZero()
{
    m_offsetMs = -m_boot.elapsed();
    m_standing = false;
}

void SimDeviceClock::leap(qint64 ms)
{
    if (m_standing)
        m_standingAtMs += ms;
    else
        m_offsetMs += ms;
}

void SimDeviceClock::stand(qint64 atLeastMs)
{
    if (m_standing)
        return;
    m_standingAtMs = qMax(runningMs(), atLeastMs);
    m_standing = true;
}

void SimDeviceClock::goOn()
{
    if (!m_standing)
        return;
    // Held at 5000 while runningMs() reached 8000, the offset drops by 3000 and counting resumes
    // from 5000.
    m_offsetMs += m_standingAtMs - runningMs();
    m_standing = false;
}
