/*
 * Keeps the newest samples in one fixed circular buffer: reserveFor sizes and empties it, push
 * overwrites the oldest once it is full.
 */
#include "alarms/SampleRing.h"

#include <algorithm>
#include <cmath>

void SampleRing::reserveFor(double seconds, int rateHz)
{
    const double s = std::clamp(seconds, 0.0, kMaximumSeconds);
    const std::size_t wanted = std::size_t(std::ceil(s * std::max(rateHz, 1))) + 1;
    if (wanted != m_samples.size()) {
        m_samples.assign(wanted, Sample());
        m_samples.shrink_to_fit();
    }
    clear();
}

void SampleRing::push(double time, const std::array<float, 4>& values)
{
    // Before reserveFor there is no room, and the modulo below would divide by zero.
    if (m_samples.empty())
        return;
    m_samples[m_next] = {time, values};
    m_next = (m_next + 1) % m_samples.size();
    m_count = std::min(m_count + 1, m_samples.size());
}
