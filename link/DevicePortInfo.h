#pragma once

#include <QString>

// One serial port that may lead to a KORVEX-4.
struct DevicePortInfo
{
    QString portName;        // what QSerialPort::setPortName takes
    QString systemLocation;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;    // USB serial number of the bridge
};
