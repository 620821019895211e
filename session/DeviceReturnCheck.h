#pragma once

#include "session/ConfigurationBlock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

// A device that returns after its port was lost may be another one, or the same one powered up
// with another configuration: a recording goes on only when the device is the one it started
// with (its USB serial number, where the port gives one) and measures as it did (the channel
// codes of its configuration block). Holds what is expected while the block is read back.
class DeviceReturnCheck : public QObject
{
    Q_OBJECT

public:
    explicit DeviceReturnCheck(QObject* parent = nullptr);

    // Rows are held back from now until the answer; without a block within the deadline the
    // check times out (and is asked again).
    // askedDevice: the block was requested by the check itself; otherwise it is the one the
    // link's start-up sequence makes the device send.
    void begin(const ConfigurationBlock& expected, const QString& serialNumber, int deadlineMs, bool askedDevice);
    bool askedDevice() const { return m_askedDevice; }
    void end();
    bool isPending() const { return m_pending; }

    // Why the device on the port is not the one expected; empty when it is, or when either
    // serial number is unknown.
    QString serialDifference(const QString& serialNumber) const;
    // Why the returned block does not measure as expected; empty when it does.
    QString blockDifference(const QByteArray& block) const;

signals:
    void timedOut();

private:
    QTimer m_deadline;
    ConfigurationBlock m_expected;
    QString m_serialNumber;
    bool m_pending = false;
    bool m_askedDevice = false;
};
