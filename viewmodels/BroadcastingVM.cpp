/*
 * Answers questions about plug-ins by asking the controller on each call, so no name or entry
 * component is cached here; the connection state is the one thing announced by a signal.
 */
#include "viewmodels/BroadcastingVM.h"

#include "session/MainWindow.h"

#include <QDebug>

BroadcastingVM::BroadcastingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &BroadcastingVM::isDeviceConnectedChanged);
}

BroadcastingVM::~BroadcastingVM()
{
    qInfo() << "DTOR --> BroadcastingVM, COMPLETED";
}

bool BroadcastingVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

QStringList BroadcastingVM::getPluginNames() const
{
    return mainWindow()->pluginNames();
}

QString BroadcastingVM::getPluginEntryComponentByName(QString aPluginName) const
{
    return mainWindow()->entryComponentByName(aPluginName);
}
