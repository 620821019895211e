/*
 * Builds each list anew on every call, so translated names follow the translator installed at that
 * moment. Because the position of an entry is its stored code, new entries belong at the end:
 * inserting or reordering would change what saved settings mean. Thermocouples and RTDs share one
 * subtype setting, and the input type decides which list explains it.
 */
#include "settings/ChannelTexts.h"

QStringList ChannelTexts::inputTypes()
{
    return {tr("DC Voltage"), tr("Current"), tr("Bridge"), tr("Thermocouple"), tr("RTD - Resistor")};
}

QStringList ChannelTexts::thermocoupleTypes()
{
    return {QStringLiteral("E"), QStringLiteral("J"), QStringLiteral("K"), QStringLiteral("T")};
}

QStringList ChannelTexts::rtdTypes()
{
    return {QStringLiteral("PT 100"), QStringLiteral("PT 1000"), tr("Resistor")};
}

// The same code reads differently by input type: 1 is J for type 3 but PT 1000 for type 4.
QStringList ChannelTexts::subtypes(int inputType)
{
    switch (inputType) {
    case 3:
        return thermocoupleTypes();
    case 4:
        return rtdTypes();
    default:
        return {};
    }
}

QStringList ChannelTexts::bridgeModes()
{
    return {tr("Ratiometric"), tr("Strain Gage")};
}

QStringList ChannelTexts::strainTypes()
{
    // En dashes and hyphens are mixed on purpose: these are the names users know.
    return {
        tr("Quarter Bridge \u2013 Axial & Bending"),
        tr("Quarter Bridge - With Dummy Gauge - Axial & Bending"),
        tr("Half Bridge \u2013 Poisson \u2013 Axial & Bending"),
        tr("Half Bridge - Bending"),
        tr("Half Bridge - Axial"),
        tr("Half Bridge - With Dummy Gauges - Axial"),
        tr("Full Bridge \u2013 Poisson \u2013 Axial & Bending"),
        tr("Full Bridge - Bending"),
        tr("Full Bridge - Poisson - Axial"),
        tr("Full Bridge \u2013 Poisson \u2013 Bending"),
        tr("Full Bridge - Torsion"),
    };
}

QStringList ChannelTexts::digitalFilters()
{
    return {tr("Disable"), tr("50 Hz Rejection"), tr("FIR Low Pass"), tr("Moving Average")};
}
