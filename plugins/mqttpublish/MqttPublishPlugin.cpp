/*
 * Creates the control object as a child of the plug-in, so Qt deletes it with its parent, and
 * hands it out without giving up ownership.
 */
#include "MqttPublishPlugin.h"

#include "MqttPublishControl.h"
#include "MqttConstants.h"

MqttPublishPlugin::MqttPublishPlugin(QObject* parent)
    : QObject(parent)
    , m_control(new MqttPublishControl(this))
{
}

MqttPublishPlugin::~MqttPublishPlugin() = default;

QString MqttPublishPlugin::pluginName() const
{
    return QString::fromLatin1(MqttConstants::kPluginName);
}

QObject* MqttPublishPlugin::pluginObject()
{
    return m_control;
}

QString MqttPublishPlugin::entryComponent() const
{
    return QString::fromLatin1(MqttConstants::kEntryPage);
}
