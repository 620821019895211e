#pragma once

// Every time the simulated device waits for, in one place (milliseconds unless noted).
namespace SimTiming {

constexpr int TickMs = 2;                   // device loop period: read, answer, emit due packets
constexpr int StaleFrameMs = 100;           // an incomplete command frame older than this is dropped
constexpr int StaleBlockMs = 3000;          // a bulk block that stops arriving is dropped after this
constexpr int StaleBootPacketMs = 250;      // an incomplete boot-loader packet is dropped after this
constexpr int CalibrationOffsetGainMs = 10000;  // busy time of an ADC offset or gain run
constexpr int CalibrationCurrentMs = 3000;      // busy time of a current-source run
constexpr int MaxBurstPackets = 1000;       // catch-up limit after the thread was held up
constexpr int OutputLimitBytes = 64 * 1024; // output held back for a slow reader before packets drop
constexpr int TrickleDefaultMs = 3000;      // default duration of a slow-trickle configuration block

} // namespace SimTiming
