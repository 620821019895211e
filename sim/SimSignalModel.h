#pragma once

#include "sim/SimConfigBlock.h"

#include <QtGlobal>

#include <array>
#include <optional>

// What the simulated inputs "measure": a slow sine with noise for voltage and current, a
// drifting temperature for thermocouples and RTDs, a load ramp for bridges, a steady
// resistance for the resistor input; then the channel's linear scaling and its tare. A channel
// given a level measures exactly that instead, so tests can cross an alarm's level at will.
class SimSignalModel
{
public:
    explicit SimSignalModel(quint32 seed = 1);

    // The value before tare, in the channel's output unit (after scaling), channel 0..3.
    float untaredValue(const SimConfigBlock &config, int ch, double seconds);
    // What the packet carries: untared value minus the tare offset, 0 for a disabled channel.
    float value(const SimConfigBlock &config, int ch, double seconds);

    static float voltageFullScale(int rangeCode);  // volts, code clamped to 0..8

    // What an enabled channel (0..3) carries from now on, unscaled and untared; nullopt: its signal.
    void setLevel(int ch, std::optional<float> level);
    std::optional<float> level(int ch) const { return m_levels[size_t(ch)]; }

private:
    double rawValue(const SimConfigBlock &config, int ch, double seconds);
    double noise();   // uniform in [-1, 1)

    quint32 m_state;
    std::array<std::optional<float>, 4> m_levels;
};
