#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// The device's millisecond counter, the time stamp of every packet: it starts near 0 at power-up
// and runs with the device. Its faults: it restarts, leaps forward, or stands still for a while
// (a device that halts its acquisition and its clock with it) and then goes on from where it
// stopped, so its stamps say nothing of the time it stood.
class SimDeviceClock
{
public:
    SimDeviceClock() { restart(); }

    // Power-up: the counter starts again near 0 and runs.
    void restart();
    quint32 nowMs() const;

    void backToZero();        // restarts near 0 while the device runs on
    void leap(qint64 ms);     // jumps forward
    void stand(qint64 atLeastMs = 0);   // stops counting (at atLeastMs if that is still ahead) ...
    void goOn();              // ... and counts on from the value it stopped at
    bool isStanding() const { return m_standing; }

private:
    qint64 runningMs() const { return m_boot.elapsed() + 1 + m_offsetMs; }

    QElapsedTimer m_boot;
    qint64 m_offsetMs = 0;
    bool m_standing = false;
    qint64 m_standingAtMs = 0;
};
