/*
 * Compares port names and searches the candidates a subclass supplies, each search asking for a
 * fresh list.
 */
#include "link/PortDiscovery.h"

bool PortDiscovery::sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString PortDiscovery::serialNumberOf(const QString& portName) const
{
    // Stays empty without a match; with several matches the last one wins, since the loop runs to
    // the end.
    QString serialNumber;
    for (const DevicePortInfo& port : candidates()) {
        if (sameName(port.portName, portName) || sameName(port.systemLocation, portName))
            serialNumber = port.serialNumber;
    }
    return serialNumber;
}

std::optional<DevicePortInfo> PortDiscovery::firstWithProductId(quint16 productId) const
{
    for (const DevicePortInfo& port : candidates()) {
        if (port.productId == productId)
            return port;
    }
    return std::nullopt;
}
