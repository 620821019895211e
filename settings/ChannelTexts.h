#pragma once

#include <QCoreApplication>
#include <QStringList>

// Names of the channel codes as the selectors show them; the index in each list is the
// code stored in the settings. Translated where the pages show translated texts.
class ChannelTexts
{
    Q_DECLARE_TR_FUNCTIONS(ChannelTexts)

public:
    // ain_type_n: 0 DC voltage, 1 current, 2 bridge, 3 thermocouple, 4 RTD or resistor.
    static QStringList inputTypes();
    // rtd_type_n of a thermocouple: E, J, K, T.
    static QStringList thermocoupleTypes();
    // rtd_type_n of an RTD input: PT 100, PT 1000, plain resistor.
    static QStringList rtdTypes();
    // rtd_type_n for the given input type; empty for types without a subtype.
    static QStringList subtypes(int inputType);
    // bridge_type_n: ratiometric or strain gauge.
    static QStringList bridgeModes();
    // strain_type_n: the eleven strain-gauge connection types.
    static QStringList strainTypes();
    // digital_filter_n.
    static QStringList digitalFilters();
};
