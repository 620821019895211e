/*
 * Gives the view models their common access to the session controller, which must not be null
 * because the methods here dereference it directly.
 */
#include "viewmodels/ViewModelBase.h"

#include "session/MainWindow.h"
#include "platform/DialogPath.h"
#include "settings/SettingsManager.h"

#include <QDebug>
#include <QDir>

// No QObject parent is set, so deletion has to come from elsewhere.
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

void ViewModelBase::reportGraphSaved(const QString& aFile) const
{
    const QString path = QDir::toNativeSeparators(DialogPath::toLocalPath(aFile));
    qInfo().noquote() << "GUI: graph saved to" << path;
    emit m_mainWindow->showNotice(tr("Graph saved to %1").arg(path));
}
