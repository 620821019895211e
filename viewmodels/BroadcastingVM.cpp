/*
 * Passes the controller's connection state, version texts and plug-in lookups on to QML. It keeps
 * no copies: each read asks the controller again, and the forwarded signals tell bindings when to
 * do so.
 */
#include "viewmodels/BroadcastingVM.h"

#include "session/MainWindow.h"

#include <QDebug>

BroadcastingVM::BroadcastingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &BroadcastingVM::isDeviceConnectedChanged);
    // A connection change and a processed configuration can both alter the known firmware version,
    // so either one makes bindings read it again.
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &BroadcastingVM::firmwareVersionChanged);
    connect(aMainWindow, &MainWindow::configurationProcessingCompleted, this, &BroadcastingVM::firmwareVersionChanged);
}

BroadcastingVM::~BroadcastingVM()
{
    qInfo() << "DTOR --> BroadcastingVM, COMPLETED";
}

bool BroadcastingVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

QString BroadcastingVM::firmwareVersion() const
{
    return mainWindow()->knownFirmwareVersionText();
}

QString BroadcastingVM::programVersion() const
{
    return mainWindow()->getGUIVersion();
}

QStringList BroadcastingVM::getPluginNames() const
{
    return mainWindow()->pluginNames();
}

QString BroadcastingVM::getPluginEntryComponentByName(QString aPluginName) const
{
    return mainWindow()->entryComponentByName(aPluginName);
}
