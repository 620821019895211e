/*
 * Supplies port entries for the device and answers whether a given port is present now, using Qt's
 * serial port list or a path read from the environment. The environment is read anew on each call,
 * so both methods follow its current value.
 */
#include "link/SystemPortDiscovery.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QString SystemPortDiscovery::overridePath()
{
    return qEnvironmentVariable(kPortVariable).trimmed();
}

QList<DevicePortInfo> SystemPortDiscovery::candidates() const
{
    QList<DevicePortInfo> result;
    const QString path = overridePath();
    if (!path.isEmpty()) {
        if (QFileInfo::exists(path))
            result.append({path, path, kVendorId, kProductId, QString::fromLatin1(kOverrideSerialNumber)});
        return result;
    }
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        if (info.hasVendorIdentifier() && info.hasProductIdentifier() && info.vendorIdentifier() == kVendorId
            && info.productIdentifier() == kProductId) {
            result.append({info.portName(), info.systemLocation(), info.vendorIdentifier(),
                           info.productIdentifier(), info.serialNumber()});
        }
    }
    return result;
}

bool SystemPortDiscovery::isListed(const QString& portName) const
{
    const QString path = overridePath();
    // With an override set, a different name still falls through to the system list, so a port
    // opened earlier under its own name can be found.
    if (!path.isEmpty() && sameName(path, portName))
        return QFileInfo::exists(path);
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        if (sameName(info.portName(), portName) || sameName(info.systemLocation(), portName))
            return true;
    }
    return false;
}
