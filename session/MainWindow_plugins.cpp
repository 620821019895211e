// The controller's plug-in part: loading at start, the sample feed and QML registration.
#include "session/MainWindow.h"

#include "plugins/PluginManager.h"
#include "session/AlarmMonitor.h"
#include "session/MeasurementRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>

namespace {
constexpr char kPluginFolderName[] = "plugins_NOX";
} // namespace

void MainWindow::loadPlugins(Plugins plugins)
{
    // The manager is created even when nothing is to be loaded: the methods below use the pointer
    // directly, so this has to run before them.
    m_pluginManager = new PluginManager(this);
    if (plugins == Plugins::Load)
        m_pluginManager->loadPlugins(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                     + QLatin1String(kPluginFolderName));
}

void MainWindow::connectPluginFeed()
{
    connect(this, &MainWindow::newValueReceived, m_pluginManager, &PluginManager::sendMessageToPlugin);
    connect(m_alarms, &AlarmMonitor::eventOccurred, m_pluginManager, &PluginManager::sendEventToPlugin);
    // Ignores whatever the signal carries and reads the alarms raised at that moment; the manager
    // is the context object, so the connection ends with it.
    connect(m_alarms, &AlarmMonitor::activeAlarmsChanged, m_pluginManager,
            [this] { emit m_pluginManager->sendAlarmsToPlugin(m_alarms->raisedAlarms()); });
}

void MainWindow::connectPublicationState()
{
    // The object list is read once, so plug-ins must be loaded before this call; watchPublisher()
    // skips those without a "running" property.
    for (QObject* object : m_pluginManager->pluginObjects())
        m_run->watchPublisher(object);
}

void MainWindow::registerPluginObjects()
{
    m_pluginManager->registerPluginObjects(m_qmlEngine);
}

QStringList MainWindow::pluginNames() const
{
    return m_pluginManager->pluginNames();
}

QString MainWindow::entryComponentByName(const QString& aPluginName) const
{
    return m_pluginManager->entryComponentByName(aPluginName);
}
