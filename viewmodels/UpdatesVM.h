#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>

// View model of its page; the page-specific members arrive with the page.
class UpdatesVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    explicit UpdatesVM(MainWindow* aMainWindow);
    ~UpdatesVM() override;

    bool isDeviceConnected() const;

signals:
    void isDeviceConnectedChanged();
    void updatesPageMessage(QString aTitle, QString aMessage);
};
