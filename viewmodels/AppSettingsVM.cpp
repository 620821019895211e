#include "viewmodels/AppSettingsVM.h"

#include "session/MainWindow.h"

#include <QDebug>

AppSettingsVM::AppSettingsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &AppSettingsVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::flashWriteCompleted, this, &AppSettingsVM::flashWriteCompleted);
}

AppSettingsVM::~AppSettingsVM()
{
    qInfo() << "DTOR --> AppSettingsVM, COMPLETED";
}

bool AppSettingsVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}
