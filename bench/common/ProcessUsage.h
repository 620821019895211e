#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

// What this process has used so far, as the benchmarks report it: CPU time of all its
// threads and the memory it holds now.
namespace ProcessUsage {

inline double seconds(const timeval& aTime)
{
    return double(aTime.tv_sec) + double(aTime.tv_usec) / 1e6;
}

// User and kernel time together.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Resident memory in KiB, or -1 where /proc cannot tell.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace ProcessUsage
