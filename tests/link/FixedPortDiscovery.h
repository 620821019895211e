/*
 * Answers port queries from a list held in memory, so link tests decide which ports exist. Queries
 * and changes share one mutex, and setListed() goes through setPorts() to reach it.
 */
#pragma once

#include "link/PortDiscovery.h"

#include <QMutex>
#include <QMutexLocker>

// Port discovery with a list the test sets; safe to change while the link thread asks.
class FixedPortDiscovery : public PortDiscovery
{
public:
    void setPorts(const QList<DevicePortInfo>& ports)
    {
        QMutexLocker lock(&m_mutex);
        m_ports = ports;
    }
    void setListed(const QString& path, bool listed)
    {
        // Replaces the whole list, so earlier ports are gone. No lock is taken here because
        // setPorts() locks the non-recursive mutex itself.
        setPorts(listed ? QList<DevicePortInfo>{{path, path, 0x0403, 0x6015, QStringLiteral("TEST0001")}}
                        : QList<DevicePortInfo>{});
    }

    QList<DevicePortInfo> candidates() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_ports;
    }
    bool isListed(const QString& portName) const override
    {
        QMutexLocker lock(&m_mutex);
        for (const DevicePortInfo& p : m_ports) {
            if (sameName(p.portName, portName) || sameName(p.systemLocation, portName))
                return true;
        }
        return false;
    }

private:
    mutable QMutex m_mutex;
    QList<DevicePortInfo> m_ports;
};
