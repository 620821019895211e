/*
 * Creates the broadcaster together with the plug-in and hands it out with the name and page
 * address; it is the plug-in's child, so callers must not delete it.
 */
#include "WebSocketStreamPlugin.h"

#include "StreamBroadcaster.h"
#include "StreamConstants.h"

WebSocketStreamPlugin::WebSocketStreamPlugin(QObject* parent)
    : QObject(parent)
    , m_broadcaster(new StreamBroadcaster(this))
{
}

WebSocketStreamPlugin::~WebSocketStreamPlugin() = default;

QString WebSocketStreamPlugin::pluginName() const
{
    return QString::fromLatin1(StreamConstants::kPluginName);
}

QObject* WebSocketStreamPlugin::pluginObject()
{
    return m_broadcaster;
}

QString WebSocketStreamPlugin::entryComponent() const
{
    return QString::fromLatin1(StreamConstants::kEntryPage);
}
