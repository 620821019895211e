/*
 * Holds two optional times that fill in index order; grab yields the index that move takes while
 * dragging.
 */
#include "plot/RecordingCursors.h"

#include <cmath>

void RecordingCursors::click(double aTime)
{
    for (auto& time : m_times) {
        if (!time) {
            time = aTime;
            return;
        }
    }
    // Both slots are filled here. A tie moves cursor 0: at 2 and 6, a click at 4 compares 2 <= 2.
    const int nearer = std::abs(*m_times[0] - aTime) <= std::abs(*m_times[1] - aTime) ? 0 : 1;
    m_times[nearer] = aTime;
}

int RecordingCursors::grab(double aTime, double aTolerance) const
{
    int found = -1;
    double best = aTolerance;
    for (int i = 0; i < count; ++i) {
        // A cursor exactly at the tolerance still counts.
        if (m_times[i] && std::abs(*m_times[i] - aTime) <= best) {
            best = std::abs(*m_times[i] - aTime);
            found = i;
        }
    }
    return found;
}

void RecordingCursors::move(int aCursor, double aTime)
{
    if (aCursor >= 0 && aCursor < count && m_times[aCursor])
        m_times[aCursor] = aTime;
}

void RecordingCursors::clear()
{
    m_times = {};
}
