#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The newest samples of the stream, kept so that a capture can begin before its trigger. The
// room is taken once, when the ring is sized, and never grows: at 1000 samples a second 60 s
// take 60001 samples of 24 bytes, 1.4 MB.
class SampleRing
{
public:
    struct Sample
    {
        double time = 0.0;
        std::array<float, 4> values{};
    };

    // Longest pre-trigger time a capture may ask for.
    static constexpr double kMaximumSeconds = 600.0;

    // Room for the given seconds at the given rate (and one sample more: both ends count).
    void reserveFor(double seconds, int rateHz);
    std::size_t capacity() const { return m_samples.size(); }
    std::size_t size() const { return m_count; }
    std::size_t memoryBytes() const { return m_samples.capacity() * sizeof(Sample); }

    void push(double time, const std::array<float, 4>& values);
    void clear() { m_count = 0; m_next = 0; }

    // The samples from the time given (allowing half a period of rounding), oldest first.
    template<class F>
    void forEachSince(double from, F&& f) const
    {
        const std::size_t n = m_samples.size();
        for (std::size_t i = 0; i < m_count; ++i) {
            const Sample& s = m_samples[(m_next + n - m_count + i) % n];
            if (s.time >= from)
                f(s);
        }
    }

private:
    std::vector<Sample> m_samples;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};
