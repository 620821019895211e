#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <deque>

class QCPItemStraightLine;
class QCustomPlot;

// What a plot draws over its data for the alarms: a horizontal line at each rule's level and
// a vertical line at each event, coloured by the event's kind. The lines are items of the chart,
// which owns them; this class only places and removes them. Events beyond the newest
// kMaximumEvents are dropped, so a long run costs the drawing no more.
class PlotMarkers
{
public:
    struct Event
    {
        double time = 0.0;
        QString kind;   // the events file's word: "alarm raised", "trigger", ...
    };

    static constexpr int kMaximumEvents = 500;

    explicit PlotMarkers(QCustomPlot* chart);

    void setLevels(const QList<double>& levels);
    void addEvent(const Event& event);
    void setEvents(const QList<Event>& events);
    void clearEvents();

    int levelCount() const { return int(m_levels.size()); }
    int eventCount() const { return int(m_events.size()); }
    // The colour an event of this kind is drawn in.
    static QColor colourOf(const QString& kind);
    static QColor levelColour();

private:
    QCustomPlot* m_chart;
    QList<QCPItemStraightLine*> m_levels;
    std::deque<QCPItemStraightLine*> m_events;
};
