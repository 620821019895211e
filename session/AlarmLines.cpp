/*
 * Matches events to lines by channel and rule text together. A raising adds a line or renews the
 * existing one; a clearing and an acknowledgement each mark it, and whichever comes second removes
 * it. Between events, updateWorst() keeps the values of raised lines current.
 */
#include "session/AlarmLines.h"

AlarmLines::AlarmLines(QObject* parent)
    : QObject(parent)
{
}

std::array<bool, 4> AlarmLines::raisedChannels() const
{
    std::array<bool, 4> raised{};
    for (const Line& line : m_lines) {
        if (!line.cleared && line.channel >= 1 && line.channel <= 4)
            raised[size_t(line.channel - 1)] = true;
    }
    return raised;
}

void AlarmLines::onEvent(const AlarmEvent& event)
{
    if (event.kind == AlarmEvent::Kind::AlarmRaised) {
        // Cleared and acknowledged lines are searched too. A line raised twice and acknowledged
        // starts over on its third raising: count 3, unacknowledged, worst value from the new
        // event.
        for (Line& line : m_lines) {
            if (line.channel == event.channel && line.rule == event.text) {
                line.raisedAt = event.time;
                line.worst = event.value;
                line.cleared = false;
                line.acknowledged = false;
                ++line.raisedCount;
                emit changed();
                return;
            }
        }
        m_lines.append({event.channel, event.text, event.time, event.value, false, false, 1});
        emit changed();
        return;
    }
    if (event.kind != AlarmEvent::Kind::AlarmCleared)
        return;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.cleared || line.channel != event.channel || line.rule != event.text)
            continue;
        // After removeAt() the reference `line` is dangling, so the function must return without
        // using it or continuing the loop.
        if (line.acknowledged) {
            m_lines.removeAt(i);
        } else {
            line.cleared = true;
            line.worst = event.value;
        }
        emit changed();
        return;
    }
}

void AlarmLines::updateWorst(const QList<AlarmEvent>& raised)
{
    bool any = false;
    for (Line& line : m_lines) {
        // A cleared line keeps the value its clearing event brought.
        if (line.cleared)
            continue;
        for (const AlarmEvent& alarm : raised) {
            if (alarm.channel == line.channel && alarm.text == line.rule && alarm.value != line.worst) {
                line.worst = alarm.value;
                any = true;
            }
        }
    }
    if (any)
        emit changed();
}

void AlarmLines::acknowledge(int index)
{
    // Indexes are current list positions; a removal shifts the later ones.
    if (index < 0 || index >= m_lines.size())
        return;
    if (m_lines[index].cleared)
        m_lines.removeAt(index);
    else
        m_lines[index].acknowledged = true;
    emit changed();
}
