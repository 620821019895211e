#pragma once

#include "plugins/NoxPluginInterface.h"

#include <QObject>

class StreamBroadcaster;

// Root object of the live stream plug-in library: republishes every sample over a WebSocket
// on this computer, for other tools to read.
class WebSocketStreamPlugin : public QObject, public NoxPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NoxPluginInterface_iid)
    Q_INTERFACES(NoxPluginInterface)

public:
    explicit WebSocketStreamPlugin(QObject* parent = nullptr);
    ~WebSocketStreamPlugin() override;

    QString pluginName() const override;
    QObject* pluginObject() override;
    QString entryComponent() const override;

private:
    StreamBroadcaster* m_broadcaster;
};
