#include "viewmodels/ViewModelBase.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

ViewModelBase::ViewModelBase(MainWindow* aMainWindow)
    : QObject(nullptr)
    , m_mainWindow(aMainWindow)
{
}

SettingsManager* ViewModelBase::settingsManager() const
{
    return m_mainWindow->settingsManager();
}

bool ViewModelBase::controllerReportsConnected() const
{
    return m_mainWindow->isDeviceConnected();
}
