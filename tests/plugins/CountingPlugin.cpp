// A test plug-in that counts the samples it receives. Its name and entry page come from the
// build (TEST_PLUGIN_NAME, TEST_PLUGIN_ENTRY), so one source makes several plug-ins.
#include "alarms/AlarmEvent.h"
#include "plugins/NoxPluginInterface.h"

#include <QCoreApplication>
#include <QObject>

class SampleCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int received MEMBER m_received)
    Q_PROPERTY(double lastTime MEMBER m_lastTime)
    Q_PROPERTY(QString lastEvent MEMBER m_lastEvent)
    Q_PROPERTY(int raisedAlarms MEMBER m_raisedAlarms)

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage)
    {
        ++m_received;
        m_lastTime = aMessage.timeOfMeasurement;
        // Also where a test finds it for a plug-in that is no longer in the registry.
        QCoreApplication::instance()->setProperty("received " TEST_PLUGIN_ENTRY, m_received);
    }

    void onEventReceived(const AlarmEvent& aEvent) { m_lastEvent = QLatin1String(AlarmEvent::kindName(aEvent.kind)); }
    void onAlarmsChanged(const QList<AlarmEvent>& aRaised) { m_raisedAlarms = int(aRaised.size()); }

private:
    int m_received = 0;
    double m_lastTime = 0.0;
    QString m_lastEvent;
    int m_raisedAlarms = 0;
};

class CountingPlugin : public QObject, public NoxPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NoxPluginInterface_iid)
    Q_INTERFACES(NoxPluginInterface)

public:
    QString pluginName() const override { return QStringLiteral(TEST_PLUGIN_NAME); }
    QObject* pluginObject() override { return &m_counter; }
    QString entryComponent() const override { return QStringLiteral(TEST_PLUGIN_ENTRY); }

private:
    SampleCounter m_counter;
};

#include "CountingPlugin.moc"
