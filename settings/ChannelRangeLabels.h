#pragma once

#include <QString>
#include <QStringList>

class SettingsManager;

// Texts of a channel's range list: the index of a label is the range code the device gets.
// The labels only show the ranges to the user, the device does the arithmetic itself.
class ChannelRangeLabels
{
public:
    // What the labels of one channel depend on, as the store holds it. Defaults are those
    // of a new store.
    struct Channel
    {
        int subtype = 0;     // rtd_type_n
        int bridgeMode = 0;  // bridge_type_n
        int strainType = 0;  // strain_type_n
        QString xmin = QStringLiteral("0");
        QString xmax = QStringLiteral("1");
        QString ymin = QStringLiteral("0");
        QString ymax = QStringLiteral("1");
        QString unit = QStringLiteral("V");
        QString resistor = QStringLiteral("100");
        QString gauge = QStringLiteral("1");
        QString poisson = QStringLiteral("1");  // traverse_n
    };

    static constexpr int firstChannel = 1;
    static constexpr int lastChannel = 4;
    static constexpr int lastDataType = 4;

    // The settings of channel 1 to 4 from the store.
    static Channel channelFromStore(const SettingsManager &store, int channel);

    // Labels for a channel as if its input type were dataType (0 DC voltage, 1 current,
    // 2 bridge, 3 thermocouple, 4 RTD or resistor); another data type gives no labels.
    static QStringList labels(const Channel &channel, int dataType);

    // Labels of channel 1 to 4 of the store; other channels and data types give no labels.
    static QStringList labelsForChannel(const SettingsManager &store, int channel, int dataType);
};
