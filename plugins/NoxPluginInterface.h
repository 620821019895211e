#pragma once

// The whole contract between the program and a plug-in. A plug-in builds against this header
// and "session/DeviceStreamData.h" with Qt Core alone; it links nothing of the program.
//
// A plug-in is a Qt plug-in library in the folder "plugins_NOX" beside the executable whose
// root object implements this interface. The object returned by pluginObject() receives every
// sample of the live measurement through a slot
//     void onMessageReceived(const DeviceStreamData& aMessage);
// and is visible to every QML document under the plug-in's name. An object that also has the
// slots
//     void onEventReceived(const AlarmEvent& aEvent);          // every event of the record
//     void onAlarmsChanged(const QList<AlarmEvent>& aRaised);  // the alarms raised now
// (type in "alarms/AlarmEvent.h", a header of its own) receives those too.

#include "session/DeviceStreamData.h"

#include <QObject>
#include <QString>
#include <QtPlugin>

class NoxPluginInterface
{
public:
    virtual ~NoxPluginInterface() = default;

    // Unique name: key of the program's registry and the QML context property name, so it
    // should be a valid QML identifier starting with a lower-case letter.
    virtual QString pluginName() const = 0;
    // Receives the samples; owned by the plug-in.
    virtual QObject* pluginObject() = 0;
    // URL of the QML document that is the plug-in's entry page; empty when it has none.
    virtual QString entryComponent() const = 0;
};

#define NoxPluginInterface_iid "com.telmora.korvex4.NoxPluginInterface"
Q_DECLARE_INTERFACE(NoxPluginInterface, NoxPluginInterface_iid)
