#include "link/DeviceSeeker.h"

#include "link/LinkTiming.h"
#include "link/PortDiscovery.h"
#include "link/serial_port.h"

#include <QDebug>

DeviceSeeker::DeviceSeeker(serial_port& link, const PortDiscovery& discovery, QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_discovery(discovery)
{
    m_timer.setInterval(LinkTiming::current().seekCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &DeviceSeeker::check);
    connect(&m_link, &serial_port::serial_read_data, this, &DeviceSeeker::stop);
}

void DeviceSeeker::setRunOn(bool on)
{
    if (m_runOn == on)
        return;
    m_runOn = on;
    // A replug must be seen within seconds, not after the link's long back-off.
    m_link.setReopenBackoffMaxMs(on ? LinkTiming::current().seekBackoffMaxMs : 0);
    if (!on)
        stop();
}

bool DeviceSeeker::linkGaveUp()
{
    if (!m_runOn)
        return false;
    if (!m_seeking) {
        m_seeking = true;
        m_restarts = 0;
        m_sinceRestart.start();
        m_timer.start();
        qInfo() << "GUI: device lost during a run - looking for it until it returns";
        emit seekingChanged();
    }
    return true;
}

void DeviceSeeker::stop()
{
    if (!m_seeking)
        return;
    m_seeking = false;
    m_portAbsent = false;
    m_timer.stop();
    qInfo() << "GUI: search for the device ended after" << m_restarts << "restarts";
    emit seekingChanged();
}

void DeviceSeeker::check()
{
    // A recovery under way has its own steps; the search waits for its end.
    if (!m_seeking || m_link.recoveryInProgress())
        return;
    const bool absent = !m_discovery.isListed(m_link.portName());
    const bool wasAbsent = m_portAbsent;
    if (absent != m_portAbsent) {
        m_portAbsent = absent;
        emit seekingChanged();
    }
    if (absent)
        return;
    // A port that has just appeared is opened at once; a device that stays silent on a
    // present port is restarted no more often than the cadence allows.
    if (wasAbsent)
        restart(QStringLiteral("port listed again"));
    else if (m_sinceRestart.elapsed() >= LinkTiming::current().seekRestartMs)
        restart(QStringLiteral("device silent"));
}

void DeviceSeeker::restart(const QString& reason)
{
    ++m_restarts;
    m_sinceRestart.start();
    qInfo().noquote() << QStringLiteral("GUI: seeking the device - restart %1 (%2)").arg(m_restarts).arg(reason);
    m_link.seekAgain();
}
