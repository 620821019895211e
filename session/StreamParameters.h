#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// What the stream decoder needs to know about the session for one batch. The
// controller fills it from its own state and the settings store.
struct StreamParameters
{
    quint16 rateHz = 20;                      // current sampling rate
    int significantDigits = 4;                // decimals of the formatted values
    std::array<bool, 4> channelEnabled{};     // ain_enable_1 .. ain_enable_4
    std::array<QString, 4> units;             // an_in1_unit .. an_in4_unit
    bool shouldRefreshPlot = true;            // false while the user holds the plot
    bool sessionInitialised = false;          // the device configuration has been processed
};
