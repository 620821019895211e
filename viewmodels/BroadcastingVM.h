#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QStringList>

// View model of the plug-ins: their names and entry pages, for the plug-ins page and the
// plug-ins' own pages.
class BroadcastingVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)
    // For the plug-ins: the device's firmware ("4.04", empty while unknown) and the program's version.
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString programVersion READ programVersion CONSTANT)

public:
    explicit BroadcastingVM(MainWindow* aMainWindow);
    ~BroadcastingVM() override;

    bool isDeviceConnected() const;
    QString firmwareVersion() const;
    QString programVersion() const;

    Q_INVOKABLE QStringList getPluginNames() const;
    // Empty for an unknown name or a plug-in without a page.
    Q_INVOKABLE QString getPluginEntryComponentByName(QString aPluginName) const;

signals:
    void isDeviceConnectedChanged();
    void firmwareVersionChanged();
};
