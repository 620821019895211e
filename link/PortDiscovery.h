#pragma once

#include "link/DevicePortInfo.h"

#include <QList>
#include <QString>

#include <optional>

// Which serial ports lead to a device, and whether a named port is present right now.
// The connection takes the first candidate; recovery and diagnostics ask about a known name.
class PortDiscovery
{
public:
    virtual ~PortDiscovery() = default;

    virtual QList<DevicePortInfo> candidates() const = 0;
    // Names are trimmed and compared without regard to case, against the port name and the
    // system location.
    virtual bool isListed(const QString& portName) const = 0;

    static bool sameName(const QString& a, const QString& b);
    // The USB serial number of the listed port with this name or system location; empty when
    // the port is not listed or gives none.
    QString serialNumberOf(const QString& portName) const;
    // The first candidate of this USB product.
    std::optional<DevicePortInfo> firstWithProductId(quint16 productId) const;
};
