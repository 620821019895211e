/*
 * Copies a channel's settings into a Channel and lets the data type pick the builder of its range
 * labels. Most builders walk a range table in code order, which makes a label's position its range
 * code; thermocouples and temperature RTDs use fixed lists completed by the degree sign. Numeric
 * settings are parsed from text on each call and nothing is cached, so the labels match the
 * settings passed in. A text that is not a number counts as 0, which can turn scaling off or make
 * the shunt count as absent.
 */
#include "settings/ChannelRangeLabels.h"

#include "settings/ChannelRangeTables.h"
#include "settings/NumberText.h"
#include "settings/SettingsManager.h"

#include <QChar>

#include <algorithm>
#include <cmath>

using namespace ChannelRangeTables;

namespace {

// These globals are built at program start, so initialisers of globals in other files must not ask
// for labels.
const QString plusMinus(QChar(0x00B1));
const QChar degreeCelsius(0x2103);
// This is the ohm sign, not the Greek capital omega U+03A9; a text compared with these labels has
// to use the same character.
const QChar ohm(0x2126);

// Each entry ends with a blank, so the degree sign stands apart from the bracket.
const QStringList thermocoupleE{
    QStringLiteral("[-270 ... -100] "), QStringLiteral("[-100 ... 10] "), QStringLiteral("[10 ... 350] "),
    QStringLiteral("[350 ... 700] "), QStringLiteral("[700 ... 1000] "), QStringLiteral("Full [-270 ... 1000] "),
};
const QStringList thermocoupleJ{
    QStringLiteral("[-210 ... 0] "), QStringLiteral("[0 ... 400] "), QStringLiteral("[400 ... 800] "),
    QStringLiteral("[800 ... 1000] "), QStringLiteral("[1000 ... 1200] "), QStringLiteral("Full [-210 ... 1200] "),
};
const QStringList thermocoupleK{
    QStringLiteral("[-250 ... -100] "), QStringLiteral("[-100 ... 100] "), QStringLiteral("[100 ... 400] "),
    QStringLiteral("[400 ... 800] "), QStringLiteral("[800 ... 1200] "), QStringLiteral("Full [-250 ... 1200] "),
};
const QStringList thermocoupleT{
    QStringLiteral("[-250 ... -150] "), QStringLiteral("[-150 ... 0] "), QStringLiteral("[0 ... 200] "),
    QStringLiteral("[200 ... 400] "), QStringLiteral("Full [-250 ... 400] "),
};
const QStringList rtdTemperatures{
    QStringLiteral("[-200 ... -130] "), QStringLiteral("[-200 ... 700] "), QStringLiteral("[-200 ... 850] "),
};

// Six significant digits hide the single-precision tail, so 0.015f shows as 0.015.
QString g6(float value)
{
    return NumberText::toText(double(value), 'g', 6);
}

QString fixed(float value, int decimals)
{
    return NumberText::toText(double(value), 'f', decimals);
}

// The straight line through (xmin, ymin) and (xmax, ymax), in single precision.
struct Scaling
{
    float xmin;
    float xmax;
    float ymin;
    float ymax;

    explicit Scaling(const ChannelRangeLabels::Channel &channel)
        : xmin(NumberText::toFloat(channel.xmin))
        , xmax(NumberText::toFloat(channel.xmax))
        , ymin(NumberText::toFloat(channel.ymin))
        , ymax(NumberText::toFloat(channel.ymax))
    {
    }

    // Has to hold before operator() is used, which divides by this span. The default points 0 and
    // 1 have a span of 1, so scaling is on with default settings.
    bool isOn() const { return std::fabs(xmax - xmin) > scalingOffSpan; }

    // With x from 0 to 10 mapped to y from 0 to 100, 5 gives 50. Inputs outside the two points are
    // extrapolated: -10 gives -100.
    float operator()(float x) const { return (x - xmin) / (xmax - xmin) * (ymax - ymin) + ymin; }
};

// The ends are not sorted, so a falling line puts the larger number first.
QString scaledInterval(const Scaling &y, float low, float high, const QString &unit)
{
    return QLatin1Char('[') + fixed(y(low), 3) + QLatin1String(" ... ") + fixed(y(high), 3)
           + QLatin1String("] ") + unit;
}

// For the last range the default points give "[-10.000 ... 10.000] V"; with scaling off the label
// is "± 10 V".
QStringList voltageLabels(const ChannelRangeLabels::Channel &channel)
{
    const Scaling y(channel);
    QStringList labels;
    for (const RangePair &range : voltagePairs) {
        if (y.isOn())
            labels << scaledInterval(y, range.low, range.high, channel.unit);
        else
            labels << plusMinus + QLatin1Char(' ') + g6(range.high) + QLatin1String(" V");
    }
    return labels;
}

QStringList currentLabels(const ChannelRangeLabels::Channel &channel)
{
    const Scaling y(channel);
    const float ohms = NumberText::toFloat(channel.resistor);
    QStringList labels;
    for (const RangePair &millivolts : currentPairs) {
        // This test comes first because both other branches divide by the resistance. Millivolts
        // over ohms give milliamperes, so 5000 mV across 100 ohms is 50 mA, and the scaling points
        // are then taken in mA.
        if (std::fabs(ohms) <= shuntAbsentOhms)
            labels << plusMinus + QLatin1Char(' ') + g6(millivolts.high) + QLatin1String(" mV");
        else if (!y.isOn())
            labels << plusMinus + QLatin1Char(' ') + g6(millivolts.high / ohms) + QLatin1String(" mA");
        else
            labels << scaledInterval(y, millivolts.low / ohms, millivolts.high / ohms, channel.unit);
    }
    return labels;
}

// Gives the label value per volt of range. With gauge 2 and poisson 0.25, type 0 gives 400000,
// type 1 gives 320000 and type 4 gives 160000. The gauge must not be 0, nor poisson -1 where it is
// used, or the divisor becomes zero.
float strainFactor(const ChannelRangeLabels::Channel &channel)
{
    const float gf = NumberText::toFloat(channel.gauge);
    const float nu = NumberText::toFloat(channel.poisson);
    switch (channel.strainType) {
    case 0:
    case 3:
        return strainFactorNumerator / gf;
    case 1:
        return strainFactorNumerator / ((nu + 1.0f) * gf);
    case 2:
        return strainFactorNumerator / (2.0f * gf);
    case 4:
    case 5:
        return strainFactorNumerator / (2.0f * gf * (nu + 1.0f));
    case 6:
        return strainFactorNumerator / (4.0f * gf);
    // Types 7 and above end here as well, so gauge and poisson have no effect on their labels.
    default:
        return strainFactorNumerator;
    }
}

// The scaling points play no part here. Large products switch to exponent form: 10 V times 800000
// is shown as 8e+06.
QStringList strainLabels(const ChannelRangeLabels::Channel &channel)
{
    const float factor = strainFactor(channel);
    QStringList labels;
    for (const float volts : voltageMagnitudes)
        labels << plusMinus + QLatin1Char(' ') + g6(volts * factor) + QLatin1Char(' ') + channel.unit;
    return labels;
}

// Decimals of a scaled bridge interval: fewer the larger its bigger end.
int bridgeDecimals(float low, float high)
{
    // The sign is ignored and both ends share one precision: -12.5 and 4 are both shown with one
    // decimal.
    const float largest = std::max(std::fabs(low), std::fabs(high));
    if (largest >= 100.0f)
        return 0;
    if (largest >= 10.0f)
        return 1;
    if (largest >= 1.0f)
        return 2;
    return 3;
}

QStringList ratiometricLabels(const ChannelRangeLabels::Channel &channel)
{
    const Scaling y(channel);
    QStringList labels;
    for (const float g : bridgeMagnitudes) {
        QString label = plusMinus + fixed(g, g < 1.0f ? 1 : 0) + QLatin1String(" mV/V");
        // With 0 to 1 mapped to 0 to 50, the 3 mV/V range runs from -150 to 150 and gets no
        // decimals. With scaling off the label stays the bare range.
        if (y.isOn()) {
            const float low = y(-g);
            const float high = y(g);
            const int decimals = bridgeDecimals(low, high);
            label += QLatin1String(" [") + fixed(low, decimals) + QLatin1String(" ... ")
                     + fixed(high, decimals) + QLatin1String("] ") + channel.unit;
        }
        labels << label;
    }
    return labels;
}

QStringList withSuffix(const QStringList &entries, QChar sign)
{
    QStringList labels;
    for (const QString &entry : entries)
        labels << entry + sign;
    return labels;
}

// Type T has five entries and the others six, so callers must not assume one common list length.
QStringList thermocoupleLabels(int subtype)
{
    switch (subtype) {
    case 0:
        return withSuffix(thermocoupleE, degreeCelsius);
    case 1:
        return withSuffix(thermocoupleJ, degreeCelsius);
    case 2:
        return withSuffix(thermocoupleK, degreeCelsius);
    case 3:
        return withSuffix(thermocoupleT, degreeCelsius);
    default:
        return {};
    }
}

constexpr int resistorSubtype = 2;

QStringList rtdLabels(int subtype)
{
    // Any subtype but 2 gets the temperature list, unknown ones included.
    if (subtype != resistorSubtype)
        return withSuffix(rtdTemperatures, degreeCelsius);
    QStringList labels;
    // The nine ranges run from 10 ohms (0.001 V) to 100000 ohms (10 V), which six digits still
    // show without an exponent.
    for (const float volts : voltageMagnitudes)
        labels << g6(volts * resistorOhmsPerVolt) + QLatin1Char(' ') + ohm;
    return labels;
}

} // namespace

// The channel number goes to the store unchecked; labelsForChannel tests it first, and other
// callers must do the same.
ChannelRangeLabels::Channel ChannelRangeLabels::channelFromStore(const SettingsManager &store, int channel)
{
    Channel c;
    c.subtype = store.rtd_type(channel);
    c.bridgeMode = store.bridge_type(channel);
    c.strainType = store.strain_type(channel);
    c.xmin = store.xmin_range(channel);
    c.xmax = store.xmax_range(channel);
    c.ymin = store.ymin_range(channel);
    c.ymax = store.ymax_range(channel);
    c.unit = store.an_in_unit(channel);
    c.resistor = store.resistor(channel);
    c.gauge = store.gauge(channel);
    c.poisson = store.traverse(channel);
    return c;
}

QStringList ChannelRangeLabels::labels(const Channel &channel, int dataType)
{
    switch (dataType) {
    case 0:
        return voltageLabels(channel);
    case 1:
        return currentLabels(channel);
    case 2:
        // Any bridge mode other than 1 is treated as ratiometric.
        return channel.bridgeMode == 1 ? strainLabels(channel) : ratiometricLabels(channel);
    case 3:
        return thermocoupleLabels(channel.subtype);
    case 4:
        return rtdLabels(channel.subtype);
    default:
        return {};
    }
}

QStringList ChannelRangeLabels::labelsForChannel(const SettingsManager &store, int channel, int dataType)
{
    if (channel < firstChannel || channel > lastChannel || dataType < 0 || dataType > lastDataType)
        return {};
    return labels(channelFromStore(store, channel), dataType);
}
