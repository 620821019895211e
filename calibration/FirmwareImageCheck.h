#pragma once

#include <QString>

// Whether a file can be a firmware image for the device, checked before the device is sent
// into its boot loader: it exists, can be read, is not empty and fits the device's flash.
namespace FirmwareImageCheck {

// The largest image the device holds when it is written at the loader tool's default address.
qint64 maximumImageBytes();

// Why the file cannot be the image, as a sentence for the user; empty when it can.
QString problem(const QString& path);

} // namespace FirmwareImageCheck
