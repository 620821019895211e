/*
 * Gives the host program the plug-in's name, its QML entry page and its control object, which is
 * created with the plug-in and deleted by it as its QObject child.
 */
#include "InfluxWritePlugin.h"

#include "InfluxWriteControl.h"
#include "InfluxConstants.h"

InfluxWritePlugin::InfluxWritePlugin(QObject* parent)
    : QObject(parent)
    , m_control(new InfluxWriteControl(this))
{
}

InfluxWritePlugin::~InfluxWritePlugin() = default;

QString InfluxWritePlugin::pluginName() const
{
    return QString::fromLatin1(InfluxConstants::kPluginName);
}

QObject* InfluxWritePlugin::pluginObject()
{
    return m_control;
}

QString InfluxWritePlugin::entryComponent() const
{
    return QString::fromLatin1(InfluxConstants::kEntryPage);
}
