#pragma once

#include "session/DeviceStreamData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Samples as InfluxDB line protocol: one point per sample, measurement "korvex4", the tag
// "device", one field per recorded channel named after the channel, and the sample's own time
// in milliseconds (rounded as the recording rounds it), so a sample written twice lands on
// the same point. Pure code.
class InfluxLines
{
public:
    // Which channels become fields, and under which names.
    struct Fields
    {
        std::array<bool, 4> recorded{};
        QStringList names;   // the channels' names; an empty one is called "channel N"
    };

    InfluxLines() = default;
    InfluxLines(const QString& aDevice, const Fields& aFields);

    bool hasFields() const { return !m_fieldKeys.isEmpty(); }
    // Appends one line per sample that has a finite value in a recorded channel.
    void append(QByteArray& aOut, const QList<DeviceStreamData>& aSamples) const;

    static qint64 timestampMs(double aTimeOfMeasurement);
    // Escaping of the line protocol: measurement, tag keys and values, field keys.
    static QByteArray escapeKey(const QString& aText);
    // The field names of a channel choice: duplicates get the channel's number.
    static QStringList fieldNames(const Fields& aFields);

private:
    QByteArray m_prefix;                  // "korvex4,device=NAME "
    QList<int> m_channels;                // recorded channels, 0-based
    QList<QByteArray> m_fieldKeys;        // "name=" of each recorded channel
};
