/*
 * Turns alarm levels and events into straight-line items of one chart and keeps the pointers, so
 * that the lines can be removed again. New levels replace the old set, while events queue up
 * oldest first and lose their front beyond the limit. No method here redraws the chart.
 */
#include "plot/PlotMarkers.h"

#include <qcustomplot.h>

PlotMarkers::PlotMarkers(QCustomPlot* chart)
    : m_chart(chart)
{
}

QColor PlotMarkers::levelColour()
{
    return QColor(0xD3, 0x2F, 0x2F);
}

QColor PlotMarkers::colourOf(const QString& kind)
{
    if (kind == QLatin1String("alarm raised"))
        return QColor(0xD3, 0x2F, 0x2F);
    if (kind == QLatin1String("alarm cleared"))
        return QColor(0x38, 0x8E, 0x3C);
    if (kind == QLatin1String("trigger"))
        return QColor(0xF5, 0x7C, 0x00);
    if (kind == QLatin1String("note"))
        return QColor(0x19, 0x76, 0xD2);
    return QColor(0x9E, 0x9E, 0x9E);   // no data, data back
}

void PlotMarkers::setLevels(const QList<double>& levels)
{
    for (QCPItemStraightLine* line : m_levels)
        m_chart->removeItem(line);
    m_levels.clear();
    for (double level : levels) {
        auto* line = new QCPItemStraightLine(m_chart);
        line->setPen(QPen(levelColour(), 1, Qt::DashDotLine));
        line->setSelectable(false);
        // A straight line runs on past both points, so 0 and 1 only give its direction: level 5
        // goes through (0, 5) and (1, 5).
        line->point1->setCoords(0.0, level);
        line->point2->setCoords(1.0, level);
        m_levels.append(line);
    }
}

void PlotMarkers::addEvent(const Event& event)
{
    auto* line = new QCPItemStraightLine(m_chart);
    line->setPen(QPen(colourOf(event.kind), 1, Qt::SolidLine));
    line->setSelectable(false);
    line->point1->setCoords(event.time, 0.0);
    line->point2->setCoords(event.time, 1.0);
    m_events.push_back(line);
    while (int(m_events.size()) > kMaximumEvents) {
        // removeItem deletes the line, so its pointer must leave the queue at once.
        m_chart->removeItem(m_events.front());
        m_events.pop_front();
    }
}

void PlotMarkers::setEvents(const QList<Event>& events)
{
    clearEvents();
    for (const Event& event : events)
        addEvent(event);
}

void PlotMarkers::clearEvents()
{
    for (QCPItemStraightLine* line : m_events)
        m_chart->removeItem(line);
    m_events.clear();
}
