#pragma once

#include <QList>

#include <array>
#include <optional>

// Finds the gaps in a series of sample times where a drawn line must break: two consecutive
// samples further apart than a few of the recent sample periods have no measurement between
// them, and a line joining them would show one. The period is learnt from the series itself
// (the median of the latest intervals), so the same rule serves every sample rate and a rate
// that changes.
class LineGapDetector
{
public:
    // A gap is an interval longer than this many sample periods.
    static constexpr double kGapPeriods = 4.0;
    // Intervals the period is learnt from, and how many are needed before any gap is seen.
    static constexpr int kHistory = 16;
    static constexpr int kMinHistory = 4;

    // Takes the next sample time. When the line must break before it, returns the time of the
    // break point, halfway into the gap (where a chart drawing one point per pixel keeps it).
    std::optional<double> next(double aKey);

    void reset();

private:
    double period() const;

    std::array<double, kHistory> m_intervals{};
    int m_count = 0;
    int m_nextSlot = 0;
    double m_lastKey = 0.0;
    bool m_hasLastKey = false;
};

namespace LineGaps {
// Puts a break point (value NaN) into every gap of a series whose keys never decrease; a series
// without gaps is left as it is.
void insertBreaks(QList<double>& aKeys, QList<double>& aValues);
} // namespace LineGaps
