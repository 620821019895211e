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

public:
    explicit BroadcastingVM(MainWindow* aMainWindow);
    ~BroadcastingVM() override;

    bool isDeviceConnected() const;

    Q_INVOKABLE QStringList getPluginNames() const;
    // Empty for an unknown name or a plug-in without a page.
    Q_INVOKABLE QString getPluginEntryComponentByName(QString aPluginName) const;

signals:
    void isDeviceConnectedChanged();
};
