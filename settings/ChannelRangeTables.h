#pragma once

#include <array>

// The device's input ranges, indexed by range code 0 to 8. Kept in single precision,
// because the range labels are computed in single precision.
namespace ChannelRangeTables {

inline constexpr int rangeCount = 9;

struct RangePair
{
    float low;
    float high;
};

// Full scale of each range in volts.
inline constexpr std::array<RangePair, rangeCount> voltagePairs{{
    {-0.001f, 0.001f}, {-0.015f, 0.015f}, {-0.035f, 0.035f}, {-0.075f, 0.075f}, {-0.15f, 0.15f},
    {-0.5f, 0.5f}, {-1.5f, 1.5f}, {-5.0f, 5.0f}, {-10.0f, 10.0f},
}};

inline constexpr std::array<float, rangeCount> voltageMagnitudes{
    0.001f, 0.015f, 0.035f, 0.075f, 0.15f, 0.5f, 1.5f, 5.0f, 10.0f,
};

// Full scale of each range for a ratiometric bridge, in mV/V.
inline constexpr std::array<float, rangeCount> bridgeMagnitudes{
    0.2f, 3.0f, 7.0f, 15.0f, 30.0f, 100.0f, 300.0f, 1000.0f, 2000.0f,
};

// Voltage across a current shunt at full scale, in mV.
inline constexpr std::array<RangePair, rangeCount> currentPairs{{
    {-1.0f, 1.0f}, {-15.0f, 15.0f}, {-35.0f, 35.0f}, {-75.0f, 75.0f}, {-150.0f, 150.0f},
    {-500.0f, 500.0f}, {-1500.0f, 1500.0f}, {-5000.0f, 5000.0f}, {-10000.0f, 10000.0f},
}};

// Strain labels: range factor numerator, and the factor used by the full bridges and by
// unknown connection types.
inline constexpr float strainFactorNumerator = 800000.0f;

// Resistor subtype: ohms per volt of input range.
inline constexpr float resistorOhmsPerVolt = 10000.0f;

// Below this span of the two input points the linear scaling counts as off.
inline constexpr float scalingOffSpan = 1e-5f;

// Below this magnitude a shunt resistor counts as absent.
inline constexpr float shuntAbsentOhms = 1e-5f;

} // namespace ChannelRangeTables
