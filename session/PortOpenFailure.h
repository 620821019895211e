#pragma once

#include <QString>

// What the user is told when the device port cannot be opened: the port, the system's reason
// and, where the system refused access, the group whose members may open it.
namespace PortOpenFailure {

QString message(const QString& portName, const QString& reason, const QString& groupToJoin);

// The group that owns the device file, when access to it was refused on a system where
// membership of that group grants it (Linux); empty otherwise.
QString groupToJoin(const QString& devicePath, bool permissionDenied);

} // namespace PortOpenFailure
