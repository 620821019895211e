#pragma once

#include "viewmodels/ViewModelBase.h"

// View model of the plug-in broadcasting; it serves no page of the menu.
class BroadcastingVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    explicit BroadcastingVM(MainWindow* aMainWindow);
    ~BroadcastingVM() override;

    bool isDeviceConnected() const;

signals:
    void isDeviceConnectedChanged();
};
