#pragma once

#include "link/PortDiscovery.h"

// The ports the system lists, narrowed to the device's USB bridge. When the environment
// variable KORVEX4_PORT names a device path, that path is the only candidate, present while
// the path exists (the simulator, or a bridge that does not enumerate as USB).
class SystemPortDiscovery : public PortDiscovery
{
public:
    static constexpr quint16 kVendorId = 0x0403;
    static constexpr quint16 kProductId = 0x6015;
    static constexpr char kPortVariable[] = "KORVEX4_PORT";
    static constexpr char kOverrideSerialNumber[] = "SIM00001";

    QList<DevicePortInfo> candidates() const override;
    bool isListed(const QString& portName) const override;

private:
    static QString overridePath();
};
