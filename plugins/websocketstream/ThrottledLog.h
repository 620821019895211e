#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Log lines that a local program can provoke at will (refused clients, clients coming and
// going), kept to one line per kind per interval; the next line says how many were left out.
class ThrottledLog
{
public:
    explicit ThrottledLog(qint64 aIntervalMs);

    // Writes the line at information or warning level unless a line of this kind was written
    // less than an interval ago.
    void info(const QString& aKind, const QString& aLine);
    void warning(const QString& aKind, const QString& aLine);

private:
    // The line to write now, with the count left out since the last one, or an empty text.
    QString admit(const QString& aKind, const QString& aLine);

    struct Kind
    {
        qint64 lastLoggedMs = 0;
        int suppressed = 0;
    };
    QHash<QString, Kind> m_kinds;
    QElapsedTimer m_clock;
    qint64 m_intervalMs;
};
