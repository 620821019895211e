#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class PortDiscovery;
class serial_port;

// Keeps looking for a device lost while a run is on, once the link's own recoveries have given
// up: while its port is absent the port list is checked twice a second and a port that appears is
// reopened at once; while the port is present but the device silent, the link restarts it in
// place at a bounded cadence. While a run is on the link also looks for a lost port at least
// every two seconds. Without a run nothing here acts and the link keeps its own limits.
// Main thread only, beside the link.
class DeviceSeeker : public QObject
{
    Q_OBJECT

public:
    DeviceSeeker(serial_port& link, const PortDiscovery& discovery, QObject* parent = nullptr);

    // A run is on: a give-up of the link starts the search instead of ending the session.
    void setRunOn(bool on);
    bool isRunOn() const { return m_runOn; }

    // The link gave up on the device. With a run on, the search starts (true); without, false.
    bool linkGaveUp();
    // Data flowed again, or the user ended the session: the search is over.
    void stop();

    bool isSeeking() const { return m_seeking; }
    // The port was absent at the last look.
    bool isPortAbsent() const { return m_portAbsent; }
    int restartCount() const { return m_restarts; }

signals:
    void seekingChanged();

private:
    void check();
    void restart(const QString& reason);

    serial_port& m_link;
    const PortDiscovery& m_discovery;
    QTimer m_timer;
    QElapsedTimer m_sinceRestart;
    bool m_runOn = false;
    bool m_seeking = false;
    bool m_portAbsent = false;
    int m_restarts = 0;
};
