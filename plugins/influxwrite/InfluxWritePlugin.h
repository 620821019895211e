#pragma once

#include "plugins/NoxPluginInterface.h"

#include <QObject>

class InfluxWriteControl;

// Root object of the InfluxDB plug-in library: writes every sample to an InfluxDB server, spooled
// on disk while the server is away.
class InfluxWritePlugin : public QObject, public NoxPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NoxPluginInterface_iid)
    Q_INTERFACES(NoxPluginInterface)

public:
    explicit InfluxWritePlugin(QObject* parent = nullptr);
    ~InfluxWritePlugin() override;

    QString pluginName() const override;
    QObject* pluginObject() override;
    QString entryComponent() const override;

private:
    InfluxWriteControl* m_control;
};
