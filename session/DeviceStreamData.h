#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>

// One decoded sample of the measurement stream. A gadget so that it can travel
// through queued signals and be read from QML and by the plug-ins.
struct DeviceStreamData
{
    Q_GADGET
    Q_PROPERTY(double timeOfMeasurement MEMBER timeOfMeasurement)
    Q_PROPERTY(QList<float> analogData MEMBER analogData)

public:
    // Seconds since the Unix epoch with fraction: the rebuilt time of the sample.
    double timeOfMeasurement = 0.0;
    // Always four values, channels 1 to 4, as the device sent them.
    QList<float> analogData;

    friend bool operator==(const DeviceStreamData&, const DeviceStreamData&) = default;
};

Q_DECLARE_METATYPE(DeviceStreamData)
