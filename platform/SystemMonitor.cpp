/*
 * Turns raw system counters into a load percentage and a used-memory figure. Load comes from the
 * growth of the counters between two calls: cpuLoadPercent takes a reading, compares it with the
 * stored one and then stores the new one. Memory is read afresh on each call and keeps no state.
 */
#include "platform/SystemMonitor.h"

#include <QList>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>
#endif

namespace {

#ifdef Q_OS_WIN
quint64 fileTimeValue(const FILETIME& time)
{
    return (quint64(time.dwHighDateTime) << 32) | quint64(time.dwLowDateTime);
}
#else
QByteArray readProcFile(const char* path)
{
    // /proc files report a size of 0: read until the end instead of trusting it.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
#endif

constexpr qint64 kKiBPerMiB = 1024;

} // namespace

// For example "cpu 100 0 50 800 50 0 0 0" gives total 1000 and idle 850.
SystemMonitor::CpuTimes SystemMonitor::parseProcStat(const QByteArray& text)
{
    CpuTimes times;
    for (const QByteArray& line : text.split('\n')) {
        // simplified() merges the two spaces after "cpu", so the values start at field 1.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.first() != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal; guest time is already in user.
        constexpr int kCounted = 8;
        constexpr int kIdle = 4;
        constexpr int kIowait = 5;
        if (fields.size() < kIowait + 1)
            return times;
        for (int i = 1; i < fields.size() && i <= kCounted; ++i) {
            bool ok = false;
            const quint64 value = fields.at(i).toULongLong(&ok);
            if (!ok)
                return CpuTimes{};
            times.total += value;
            if (i == kIdle || i == kIowait)
                times.idle += value;
        }
        times.valid = true;
        return times;
    }
    return times;
}

qint64 SystemMonitor::parseMemInfoUsedMiB(const QByteArray& text)
{
    // -1 marks a line not seen yet, since 0 is a possible value.
    qint64 totalKiB = -1;
    qint64 availableKiB = -1;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const qint64 value = fields.at(1).toLongLong(&ok);
        if (!ok)
            continue;
        if (fields.first() == "MemTotal:")
            totalKiB = value;
        else if (fields.first() == "MemAvailable:")
            availableKiB = value;
    }
    if (totalKiB < 0 || availableKiB < 0)
        return -1;
    return (totalKiB - availableKiB) / kKiBPerMiB;
}

double SystemMonitor::loadBetween(const CpuTimes& previous, const CpuTimes& current)
{
    // The counters are unsigned, so a step back would wrap to a huge number, and an equal total
    // would divide by zero; both are caught before subtracting.
    if (!previous.valid || !current.valid || current.total <= previous.total || current.idle < previous.idle)
        return 0.0;
    const double total = double(current.total - previous.total);
    const double idle = double(current.idle - previous.idle);
    const double load = 100.0 * (1.0 - idle / total);
    // A step of 200 in total with 100 idle gives 50. Idle growing more than the total would give a
    // negative load, hence the clamp.
    return qBound(0.0, load, 100.0);
}

SystemMonitor::CpuTimes SystemMonitor::readCpuTimes()
{
#ifdef Q_OS_WIN
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user))
        return {};
    // Kernel time includes the idle time.
    CpuTimes times;
    times.idle = fileTimeValue(idle);
    times.total = fileTimeValue(kernel) + fileTimeValue(user);
    times.valid = true;
    return times;
#else
    return parseProcStat(readProcFile("/proc/stat"));
#endif
}

double SystemMonitor::cpuLoadPercent()
{
    const CpuTimes current = readCpuTimes();
    const double load = loadBetween(m_previous, current);
    // A failed reading is stored too, so the call after it also returns 0.
    m_previous = current;
    return load;
}

qint64 SystemMonitor::usedMemoryMiB() const
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status;
    // The system call fails unless the size is filled in first.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return -1;
    return qint64((status.ullTotalPhys - status.ullAvailPhys) / (1024ull * 1024ull));
#else
    return parseMemInfoUsedMiB(readProcFile("/proc/meminfo"));
#endif
}
