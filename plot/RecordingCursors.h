#pragma once

#include <array>
#include <optional>

// The two measurement cursors of a still plot, as times. A click places the first cursor, then
// the second, then moves the nearer one; a press close to a cursor grabs it for dragging.
class RecordingCursors
{
public:
    static constexpr int count = 2;

    // A click at aTime: places or moves a cursor.
    void click(double aTime);
    // The cursor within aTolerance of aTime (the nearest), or -1.
    int grab(double aTime, double aTolerance) const;
    void move(int aCursor, double aTime);
    void clear();

    const std::optional<double>& at(int aCursor) const { return m_times.at(aCursor); }
    bool isComplete() const { return m_times[0] && m_times[1]; }
    bool isEmpty() const { return !m_times[0] && !m_times[1]; }

private:
    std::array<std::optional<double>, count> m_times;
};
