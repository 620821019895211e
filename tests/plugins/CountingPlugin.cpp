// A test plug-in that counts the samples it receives. Its name and entry page come from the
// build (TEST_PLUGIN_NAME, TEST_PLUGIN_ENTRY), so one source makes several plug-ins.
#include "plugins/NoxPluginInterface.h"

#include <QCoreApplication>
#include <QObject>

class SampleCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int received MEMBER m_received)
    Q_PROPERTY(double lastTime MEMBER m_lastTime)

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage)
    {
        ++m_received;
        m_lastTime = aMessage.timeOfMeasurement;
        // Also where a test finds it for a plug-in that is no longer in the registry.
        QCoreApplication::instance()->setProperty("received " TEST_PLUGIN_ENTRY, m_received);
    }

private:
    int m_received = 0;
    double m_lastTime = 0.0;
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
