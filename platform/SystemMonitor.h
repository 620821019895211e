#pragma once

#include <QByteArray>
#include <QtGlobal>

// Machine-wide processor load and used physical memory, for the link's periodic health line:
// a stalled stream often turns out to be a starved machine.
class SystemMonitor
{
public:
    // Idle and busy processor time since boot, in the platform's own unit.
    struct CpuTimes
    {
        quint64 idle = 0;
        quint64 total = 0;
        bool valid = false;
    };

    // Percent of the processor time since the previous call that was not idle; 0 on the first
    // call and whenever the times cannot be read.
    double cpuLoadPercent();
    // Physical memory in use (total minus available) in MiB; -1 when it cannot be read.
    qint64 usedMemoryMiB() const;

    // Linux: the aggregate "cpu" line of /proc/stat (idle and iowait count as idle).
    static CpuTimes parseProcStat(const QByteArray& text);
    // Linux: MemTotal minus MemAvailable of /proc/meminfo, in MiB; -1 without both.
    static qint64 parseMemInfoUsedMiB(const QByteArray& text);
    // Load between two readings; 0 when they do not describe a forward step in time.
    static double loadBetween(const CpuTimes& previous, const CpuTimes& current);

private:
    static CpuTimes readCpuTimes();

    CpuTimes m_previous;
};
