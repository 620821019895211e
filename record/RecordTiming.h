#pragma once

// Timings of the console recorder.
namespace RecordTiming {

inline constexpr int kProgressIntervalMs = 1000;   // one progress line a second
// A port that failed to open may be followed by a report of the reason; wait that long for it.
inline constexpr int kOpenFailureGraceMs = 300;

} // namespace RecordTiming
