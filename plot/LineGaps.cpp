/*
 * Learns the usual sample spacing from a ring of recent intervals and finds where a line through
 * the samples must break. insertBreaks feeds its keys to one detector in order, notes the breaks,
 * then rebuilds both lists with a NaN point at each. The detector remembers earlier keys, so a new
 * series needs a reset or a new detector.
 */
#include "plot/LineGaps.h"

#include <algorithm>
#include <limits>

std::optional<double> LineGapDetector::next(double aKey)
{
    if (!m_hasLastKey) {
        m_lastKey = aKey;
        m_hasLastKey = true;
        return std::nullopt;
    }
    const double interval = aKey - m_lastKey;
    const double previousKey = m_lastKey;
    m_lastKey = aKey;
    // Equal or earlier times say nothing about the period and are never a gap.
    if (!(interval > 0.0))
        return std::nullopt;
    // Judged before the interval joins the history, so it cannot raise the median it is compared
    // with: at a period of 0.1 s, 0.5 s is a gap and 0.3 s is not. The count test also keeps
    // period() off an empty history.
    const bool gap = m_count >= kMinHistory && interval > kGapPeriods * period();
    // Gaps are stored too, so after a lasting change of rate the median follows and the breaks
    // stop.
    m_intervals.at(m_nextSlot) = interval;
    m_nextSlot = (m_nextSlot + 1) % kHistory;
    m_count = std::min(m_count + 1, kHistory);
    if (!gap)
        return std::nullopt;
    return previousKey + interval / 2.0;
}

void LineGapDetector::reset()
{
    m_count = 0;
    m_nextSlot = 0;
    m_hasLastKey = false;
}

double LineGapDetector::period() const
{
    std::array<double, kHistory> sorted{};
    std::copy_n(m_intervals.begin(), m_count, sorted.begin());
    const auto middle = sorted.begin() + m_count / 2;
    std::nth_element(sorted.begin(), middle, sorted.begin() + m_count);
    return *middle;
}

void LineGaps::insertBreaks(QList<double>& aKeys, QList<double>& aValues)
{
    const qsizetype count = std::min(aKeys.size(), aValues.size());
    QList<qsizetype> before;
    QList<double> breakKeys;
    LineGapDetector detector;
    for (qsizetype i = 0; i < count; ++i) {
        if (const std::optional<double> breakKey = detector.next(aKeys.at(i))) {
            before << i;
            breakKeys << *breakKey;
        }
    }
    if (before.isEmpty())
        return;
    QList<double> keys;
    QList<double> values;
    keys.reserve(count + before.size());
    values.reserve(count + before.size());
    qsizetype from = 0;
    for (qsizetype b = 0; b < before.size(); ++b) {
        const qsizetype to = before.at(b);
        keys.append(aKeys.mid(from, to - from));
        values.append(aValues.mid(from, to - from));
        keys << breakKeys.at(b);
        values << std::numeric_limits<double>::quiet_NaN();
        from = to;
    }
    keys.append(aKeys.mid(from, count - from));
    values.append(aValues.mid(from, count - from));
    aKeys = std::move(keys);
    aValues = std::move(values);
}
