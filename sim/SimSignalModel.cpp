/*
 * Computes what each channel would read at a given time from its configuration, as a slow waveform
 * plus noise. value() is the outer step: it handles disabled channels and fixed levels, then takes
 * untaredValue(), which scales the result of rawValue(), and subtracts the tare. The noise state
 * is shared by all channels and advances with each draw, so the same seed repeats the same
 * readings only for the same sequence of calls.
 */
#include "sim/SimSignalModel.h"

#include "sim/SimProtocol.h"

#include <cmath>

using namespace SimProtocol;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float VoltageRanges[9] = {0.001f, 0.015f, 0.035f, 0.075f, 0.15f, 0.5f, 1.5f, 5.0f, 10.0f};
constexpr double BridgeMvPerVPerVolt = 200.0;   // +-0.001 V range is +-0.2 mV/V
constexpr double RoomTemperature = 23.0;

// Temperature spans (degrees C) of the thermocouple range lists, subtype E, J, K, T.
struct Span { double lo, hi; };
// Indexed by subtype, then range code. The last row repeats its final span so that code 5 is valid
// there too.
constexpr Span ThermoSpans[4][6] = {
    {{-270, -100}, {-100, 10}, {10, 350}, {350, 700}, {700, 1000}, {-270, 1000}},
    {{-210, 0}, {0, 400}, {400, 800}, {800, 1000}, {1000, 1200}, {-210, 1200}},
    {{-250, -100}, {-100, 100}, {100, 400}, {400, 800}, {800, 1200}, {-250, 1200}},
    {{-250, -150}, {-150, 0}, {0, 200}, {200, 400}, {-250, 400}, {-250, 400}},
};
constexpr Span RtdSpans[3] = {{-200, -130}, {-200, 700}, {-200, 850}};

// Room temperature where the span includes it, otherwise the middle: -270 to -100 gives -185.
double inSpan(Span s) { return (RoomTemperature >= s.lo && RoomTemperature <= s.hi) ? RoomTemperature : (s.lo + s.hi) / 2; }

} // namespace

// A zero state would stay zero through every shift and XOR, leaving noise() stuck at -1, so seed 0
// is replaced.
SimSignalModel::SimSignalModel(quint32 seed) : m_state(seed ? seed : 0x9E3779B9u) {}

// Codes outside the table are clamped: 12 gives 10 V and -3 gives 0.001 V.
float SimSignalModel::voltageFullScale(int rangeCode)
{
    return VoltageRanges[qBound(0, rangeCode, 8)];
}

// A xorshift step; the state is never zero, so the result lies strictly between -1 and 1.
double SimSignalModel::noise()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return double(m_state) / 2147483648.0 - 1.0;
}

double SimSignalModel::rawValue(const SimConfigBlock &config, int ch, double t)
{
    const int range = config.rangeCode(ch);
    const double fs = voltageFullScale(range);
    // The period differs per channel, 8 s for channel 0 up to 14 s for channel 3, which keeps the
    // traces apart.
    const double phase = 2 * Pi * t / (8.0 + 2.0 * ch);
    switch (config.inputType(ch)) {
    case TypeCurrent: {
        const double mv = 1000.0 * (0.6 * fs * std::sin(phase) + 0.002 * fs * noise());
        // Millivolts over ohms give milliamperes: a 6000 mV peak on the 10 V range across 50 ohms
        // reads 120 mA.
        const double r = config.floatSlot(SlotResistor + ch);
        return std::fabs(r) > 1e-5 ? mv / r : mv;   // mA through the shunt, or mV without one
    }
    case TypeBridge: {
        const double ramp = std::fabs(std::fmod(t / 20.0, 2.0) - 1.0);   // triangle 1..0..1
        if (config.intSlot(SlotBridgeType + ch) == BridgeStrainGauge) {
            const double gf = config.floatSlot(SlotGauge + ch);
            // A gauge factor near zero would blow up the division, so 2.0 stands in. On the 0.001
            // V range that peaks at 0.5 * 0.001 * 400000 = 200 microstrain.
            const double x = 800000.0 / (std::fabs(gf) > 0.1 ? gf : 2.0);
            return (1.0 - ramp) * 0.5 * fs * x + 0.5 * noise();   // microstrain
        }
        // In V/V: 0.001 V * 200 / 1000 = 0.0002.
        const double vPerV = fs * BridgeMvPerVPerVolt / 1000.0;
        return (1.0 - ramp) * 0.8 * vPerV + 0.001 * vPerV * noise();
    }
    case TypeThermocouple: {
        const int subtype = qBound(0, config.intSlot(SlotSensorType + ch), 3);
        const double centre = inSpan(ThermoSpans[subtype][qBound(0, range, 5)]);
        // The drift term grows without limit, 7.2 degrees per hour, so a long run can leave the
        // span.
        return centre + 1.5 * std::sin(2 * Pi * t / 600.0) + 0.002 * t + 0.05 * noise();
    }
    case TypeRtd: {
        if (config.intSlot(SlotSensorType + ch) == RtdSubtypeResistor) {
            const double ohms = fs * 10000.0;
            return 0.4 * ohms * (1.0 + 0.001 * noise());
        }
        const double centre = inSpan(RtdSpans[qBound(0, range, 2)]);
        return centre + 0.8 * std::sin(2 * Pi * t / 900.0) + 0.001 * t + 0.02 * noise();
    }
    case TypeVoltage:
    default:
        return 0.6 * fs * std::sin(phase) + 0.002 * fs * noise();
    }
}

float SimSignalModel::untaredValue(const SimConfigBlock &config, int ch, double seconds)
{
    double x = rawValue(config, ch, seconds);
    const int type = config.inputType(ch);
    const bool temperature = type == TypeThermocouple
        || (type == TypeRtd && config.intSlot(SlotSensorType + ch) != RtdSubtypeResistor);
    const bool strain = type == TypeBridge && config.intSlot(SlotBridgeType + ch) == BridgeStrainGauge;
    // Temperatures and strain skip the user scaling, being in their final unit already.
    if (!temperature && !strain) {
        const float xmin = config.floatSlot(SlotXMin + ch);
        const float xmax = config.floatSlot(SlotXMax + ch);
        // Equal X limits mean no scaling and would divide by zero. With X 0..10 and Y 0..100, 6
        // becomes 60; inputs beyond the limits are extrapolated, not clamped.
        if (std::fabs(xmax - xmin) > 1e-5f) {
            const double ymin = config.floatSlot(SlotYMin + ch);
            const double ymax = config.floatSlot(SlotYMax + ch);
            x = (x - xmin) / (double(xmax) - xmin) * (ymax - ymin) + ymin;
        }
    }
    return float(x);
}

float SimSignalModel::value(const SimConfigBlock &config, int ch, double seconds)
{
    if (!config.enabled(ch))
        return 0.0f;
    // A fixed level bypasses scaling and tare and draws no noise, which changes the noise the
    // other channels get.
    if (m_levels[size_t(ch)])
        return *m_levels[size_t(ch)];
    float v = untaredValue(config, ch, seconds);
    if (config.tared(ch))
        v -= config.floatSlot(SlotTareOffset + ch);
    return v;
}

void SimSignalModel::setLevel(int ch, std::optional<float> level)
{
    m_levels[size_t(qBound(0, ch, 3))] = level;
}
