#pragma once

// Timings of the console recorder.
namespace RecordTiming {

inline constexpr int kProgressIntervalMs = 1000;   // one progress line a second
// A port that failed to open may be followed by a report of the reason; wait that long for it.
inline constexpr int kOpenFailureGraceMs = 300;
// A step between two samples longer than this is a gap (the device lost): --seconds counts
// measured time only.
inline constexpr double kGapSeconds = 1.0;

} // namespace RecordTiming
