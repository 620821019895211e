#pragma once

#include <QString>

// Asks the FTDI USB-serial driver to hand over received bytes after 1 ms instead of its
// default of 16 ms. Best effort: a refusal (no rights, another driver) changes nothing else.
namespace FtdiLatency {

inline constexpr int kLatencyMs = 1;

// Linux: the latency file of a "ttyUSB<n>" port (given bare or under /dev); empty for every
// other name, so nothing outside that driver's folder can be addressed.
QString sysfsLatencyPath(const QString& portName);

// Windows: the driver's registry key of the bridge with this USB serial number; empty when
// the serial number has characters a device instance name does not.
QString registryKey(const QString& serialNumber);

// Writes the setting for the port; returns whether it was written.
bool setLowLatency(const QString& portName, const QString& systemLocation, const QString& serialNumber);

} // namespace FtdiLatency
