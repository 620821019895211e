#pragma once

#include "plugins/NoxPluginInterface.h"

#include <QObject>

class MqttPublishControl;

// Root object of the MQTT plug-in library: publishes every sample to an MQTT broker, spooled
// on disk while the broker is away.
class MqttPublishPlugin : public QObject, public NoxPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NoxPluginInterface_iid)
    Q_INTERFACES(NoxPluginInterface)

public:
    explicit MqttPublishPlugin(QObject* parent = nullptr);
    ~MqttPublishPlugin() override;

    QString pluginName() const override;
    QObject* pluginObject() override;
    QString entryComponent() const override;

private:
    MqttPublishControl* m_control;
};
