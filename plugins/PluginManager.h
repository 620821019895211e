#pragma once

#include "alarms/AlarmEvent.h"
#include "session/DeviceStreamData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class NoxPluginInterface;
class QQmlEngine;

// Loads the plug-in libraries of one folder, keeps them by name, feeds every sample to their
// objects and shows those objects to QML under the plug-ins' names.
class PluginManager : public QObject
{
    Q_OBJECT

public:
    explicit PluginManager(QObject* parent = nullptr);
    ~PluginManager() override;

    // Loads every trusted plug-in of the folder; a missing folder loads nothing.
    void loadPlugins(const QString& aFolderPath);
    // Sets a root-context property named after each plug-in to its object.
    void registerPluginObjects(QQmlEngine* aEngine) const;

    // Names in ascending order (case-sensitive: upper-case initials first).
    QStringList pluginNames() const;
    // The plug-in's entry page URL; empty for an unknown name.
    QString entryComponentByName(const QString& aPluginName) const;
    // The objects of the plug-ins in use, in the order of their names.
    QList<QObject*> pluginObjects() const;

signals:
    void sendMessageToPlugin(DeviceStreamData aMessage);
    void sendEventToPlugin(AlarmEvent aEvent);
    void sendAlarmsToPlugin(QList<AlarmEvent> aRaised);

private:
    void loadPluginFile(const QString& aFilePath, const QString& aFileName);

    QMap<QString, NoxPluginInterface*> m_registry;
    // Plug-ins that lost their name to a later one: still fed, and deleted with the rest.
    QList<NoxPluginInterface*> m_replaced;
};
