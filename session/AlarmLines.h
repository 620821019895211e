#pragma once

#include "alarms/AlarmEvent.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>

// The alarm lines of the measurements page: a line appears when an alarm is raised and stays,
// with its rule, the time it was raised and the worst value, until the alarm has cleared and
// the user has acknowledged it, in either order. A rule has one line at most: raised again
// before that, its line shows the new raising and counts it, so an alarm that comes and goes
// quickly neither piles up lines nor moves the page. Fed by the alarm monitor's events.
class AlarmLines : public QObject
{
    Q_OBJECT

public:
    struct Line
    {
        int channel = 0;
        QString rule;
        double raisedAt = 0.0;
        double worst = 0.0;
        bool cleared = false;
        bool acknowledged = false;
        int raisedCount = 1;   // raisings since the line appeared
    };

    explicit AlarmLines(QObject* parent = nullptr);

    QList<Line> lines() const { return m_lines; }
    // Channels 1 to 4 with an alarm raised now.
    std::array<bool, 4> raisedChannels() const;

    void onEvent(const AlarmEvent& event);
    // The alarms raised now, with their worst values so far.
    void updateWorst(const QList<AlarmEvent>& raised);
    void acknowledge(int index);

signals:
    void changed();

private:
    QList<Line> m_lines;
};
