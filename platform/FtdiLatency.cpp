/*
 * Works out where the driver keeps the latency setting of a port and writes kLatencyMs there: a
 * registry value on Windows, a sysfs file elsewhere. setLowLatency uses one of the two path
 * builders, and an empty result from it ends the attempt before anything is written.
 */
#include "platform/FtdiLatency.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace FtdiLatency {

QString sysfsLatencyPath(const QString& portName)
{
    // "ttyUSB0" and "/dev/ttyUSB0" both capture "ttyUSB0"; "ttyACM0" and "ttyUSB1234" do not
    // match.
    static const QRegularExpression ttyUsb(QStringLiteral("^(?:/dev/)?(ttyUSB[0-9]{1,3})$"));
    const QRegularExpressionMatch match = ttyUsb.match(portName);
    if (!match.hasMatch())
        return QString();
    return QStringLiteral("/sys/bus/usb-serial/devices/%1/latency_timer").arg(match.captured(1));
}

QString registryKey(const QString& serialNumber)
{
    // The serial number becomes part of the key path, where a backslash would lead to a different
    // key.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    if (!plain.match(serialNumber).hasMatch())
        return QString();
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6015+%1"
                          "\\0000\\Device Parameters")
        .arg(serialNumber);
}

bool setLowLatency(const QString& portName, const QString& systemLocation, const QString& serialNumber)
{
#ifdef Q_OS_WIN
    Q_UNUSED(portName);
    Q_UNUSED(systemLocation);
    const QString key = registryKey(serialNumber);
    if (key.isEmpty())
        return false;
    QSettings registry(key, QSettings::NativeFormat);
    registry.setValue(QStringLiteral("LatencyTimer"), kLatencyMs);
    // setValue reports nothing itself; sync writes the value out so that status() can tell whether
    // it succeeded.
    registry.sync();
    return registry.status() == QSettings::NoError;
#else
    Q_UNUSED(serialNumber);
    QString path = sysfsLatencyPath(portName);
    // The system location is tried only when the port name is not of the ttyUSB form.
    if (path.isEmpty())
        path = sysfsLatencyPath(systemLocation);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QByteArray::number(kLatencyMs)) > 0;
#endif
}

} // namespace FtdiLatency
