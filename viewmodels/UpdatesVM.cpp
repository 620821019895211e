#include "viewmodels/UpdatesVM.h"

#include "session/MainWindow.h"

#include <QDebug>

UpdatesVM::UpdatesVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &UpdatesVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::updatesPageMessage, this, &UpdatesVM::updatesPageMessage);
}

UpdatesVM::~UpdatesVM()
{
    qDebug() << "UpdatesVM DTOR!";
}

bool UpdatesVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}
