#pragma once

#include <QMetaType>
#include <QStringList>

// Running statistics of the four channels as ready-made texts, one entry per
// channel (index 0 = channel 1). A disabled channel has empty texts.
struct StatisticsData
{
    QStringList channelValues;
    QStringList channelMaxs;
    QStringList channelMins;
    QStringList channelMeans;

    friend bool operator==(const StatisticsData&, const StatisticsData&) = default;
};

Q_DECLARE_METATYPE(StatisticsData)
