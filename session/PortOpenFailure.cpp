/*
 * Builds the warning for a port that could not be opened, with the advice on group membership
 * added only when the caller passes a non-empty group.
 */
#include "session/PortOpenFailure.h"

#include <QCoreApplication>
#include <QFileInfo>

QString PortOpenFailure::message(const QString& portName, const QString& reason, const QString& groupToJoin)
{
    // Both values go into one arg call, so a "%2" inside the port name is not replaced by the
    // reason.
    QString text = QCoreApplication::translate("MainWindow", "The device port %1 could not be opened:\n%2")
                       .arg(portName, reason.isEmpty() ? QCoreApplication::translate("MainWindow", "unknown error")
                                                       : reason);
    if (!groupToJoin.isEmpty()) {
        text += QLatin1String("\n\n")
            + QCoreApplication::translate("MainWindow",
                                          "Your user may not use this port. Add it to the group \"%1\" that owns "
                                          "the port (for example: sudo usermod -aG %1 $USER), then log out and in "
                                          "again.")
                  .arg(groupToJoin);
    }
    return text;
}

QString PortOpenFailure::groupToJoin(const QString& devicePath, bool permissionDenied)
{
#ifdef Q_OS_LINUX
    if (!permissionDenied || devicePath.isEmpty())
        return {};
    const QFileInfo info(devicePath);
    // A link is resolved to the device file behind it; a dangling one resolves to an empty path,
    // fails exists() and gives no group.
    const QFileInfo device(info.isSymLink() ? info.canonicalFilePath() : devicePath);
    return device.exists() ? device.group() : QString();
#else
    Q_UNUSED(devicePath);
    Q_UNUSED(permissionDenied);
    return {};
#endif
}
