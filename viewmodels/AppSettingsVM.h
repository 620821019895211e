#pragma once

#include "viewmodels/ViewModelBase.h"

// View model of its page; the page-specific members arrive with the page.
class AppSettingsVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    explicit AppSettingsVM(MainWindow* aMainWindow);
    ~AppSettingsVM() override;

    bool isDeviceConnected() const;

signals:
    void isDeviceConnectedChanged();
    void flashWriteCompleted();
};
