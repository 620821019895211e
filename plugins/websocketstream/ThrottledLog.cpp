/*
 * Writes the first line of a kind and only counts later ones until the interval has passed; info()
 * and warning() share the counts and differ in level alone.
 */
#include "ThrottledLog.h"

#include <QDebug>

ThrottledLog::ThrottledLog(qint64 aIntervalMs)
    : m_intervalMs(aIntervalMs)
{
    m_clock.start();
}

void ThrottledLog::info(const QString& aKind, const QString& aLine)
{
    const QString line = admit(aKind, aLine);
    if (!line.isEmpty())
        qInfo().noquote() << line;
}

void ThrottledLog::warning(const QString& aKind, const QString& aLine)
{
    const QString line = admit(aKind, aLine);
    if (!line.isEmpty())
        qWarning().noquote() << line;
}

QString ThrottledLog::admit(const QString& aKind, const QString& aLine)
{
    const qint64 now = m_clock.elapsed();
    auto it = m_kinds.find(aKind);
    // With a 60 s interval, lines at 0, 10, 20 and 61 s write the first and the last, which adds
    // "and 2 more". Suppressed lines do not extend the wait.
    if (it != m_kinds.end() && now - it->lastLoggedMs < m_intervalMs) {
        ++it->suppressed;
        return {};
    }
    if (it == m_kinds.end())
        it = m_kinds.insert(aKind, Kind {});
    QString line = aLine;
    if (it->suppressed > 0)
        line += QStringLiteral(" (and %1 more since the last such line)").arg(it->suppressed);
    it->lastLoggedMs = now;
    it->suppressed = 0;
    return line;
}
