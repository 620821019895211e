#pragma once

#include <QtGlobal>

// Fixed numbers of the stream decoder (the packet layout is the link's protocol module).
namespace StreamConstants {

// A value of this magnitude or above is not a measurement.
inline constexpr float kPlausibleMagnitudeLimit = 1000000.0f;

// Time base: a step above this many nominal periods is a jump that the next packet must confirm.
inline constexpr double kJumpPeriods = 10.0;
// Per packet the time axis moves at most this share of a period away from the nominal step.
inline constexpr double kMaxPeriodCorrection = 0.1;
// A confirmed jump at or below this many milliseconds is a real pause of the device;
// anything larger (or a counter that went backwards) is a reset of the device clock.
inline constexpr quint32 kMaxRealPauseMs = 3599999;
// After a silence, a device clock that moved this much less than the computer's clock stood
// still with its stream: the time axis moves forward to the computer's clock.
inline constexpr double kClockStandstillMs = 1000.0;

// Statistics texts are emitted once the display decimation counter passes this value.
inline constexpr int kStatisticsRefreshThreshold = 39;
// Idle values are emitted every this many idle batches.
inline constexpr int kIdleRefreshBatches = 20;

} // namespace StreamConstants
