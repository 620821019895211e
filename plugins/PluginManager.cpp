/*
 * Finds plug-ins in a folder, loads them and connects their objects to the program. Each file
 * passes the ownership check, the interface cast, the duplicate test and the name test before it
 * enters the registry, which maps a name to its plug-in. Signals of this class then carry samples,
 * events and alarms to the plug-in objects. loadPlugins() has to run before
 * registerPluginObjects(), which exposes just what the registry holds at that moment.
 */
#include "plugins/PluginManager.h"

#include "plugins/NoxPluginInterface.h"
#include "plugins/PluginFolderPolicy.h"

#include <QDebug>
#include <QDir>
#include <QPluginLoader>
#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>

namespace {

// Root-context properties the program sets itself: a plug-in of that name would replace
// them for every page.
const QStringList& programContextProperties()
{
    // A context property the program adds for its own pages must be listed here too, or a plug-in
    // could take its name.
    static const QStringList names{QStringLiteral("appVMProvider")};
    return names;
}

} // namespace

PluginManager::PluginManager(QObject* parent)
    : QObject(parent)
{
}

PluginManager::~PluginManager()
{
    // The plug-ins are owned here. The duplicate test in loadPluginFile() keeps a pointer from
    // being stored twice, so none is deleted twice.
    qDeleteAll(m_registry);
    m_registry.clear();
    qDeleteAll(m_replaced);
    m_replaced.clear();
    qInfo() << "DTOR --> PluginManager, COMPLETED";
}

void PluginManager::loadPlugins(const QString& aFolderPath)
{
    const QDir folder(aFolderPath);
    if (!folder.exists())
        return;
    const QString folderReason = PluginFolderPolicy::untrustedPathReason(folder.absolutePath());
    if (!folderReason.isEmpty()) {
        qWarning() << "Refused plugin folder:" << folder.absolutePath() << "-" << qUtf8Printable(folderReason);
        return;
    }
    // Name order decides between plug-ins of the same name: if a.so and b.so both call themselves
    // "probe", b.so is loaded later and stays in the registry.
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        loadPluginFile(file.absoluteFilePath(), file.fileName());
}

void PluginManager::loadPluginFile(const QString& aFilePath, const QString& aFileName)
{
    // Must come before instance(), which loads the library and thereby already runs code from it.
    const QString reason = PluginFolderPolicy::untrustedPathReason(aFilePath);
    if (!reason.isEmpty()) {
        qWarning() << "Refused plugin:" << aFileName << "-" << qUtf8Printable(reason);
        return;
    }

    // The loader is not kept: the library stays loaded for the whole run.
    QPluginLoader loader(aFilePath);
    QObject* instance = loader.instance();
    if (!instance) {
        // A library that does not load is a broken install the user should hear about.
        qWarning() << "Could not load plugin:" << aFileName << "-" << qUtf8Printable(loader.errorString());
        return;
    }
    // The cast compares the interface id string, so a plug-in built with a different id is turned
    // away here.
    auto* plugin = qobject_cast<NoxPluginInterface*>(instance);
    if (!plugin) {
        qDebug() << "Failed to cast plugin interface:" << aFileName;
        return;
    }

    // A second link to a library already loaded yields the same object: feeding it twice
    // would double every sample.
    if (m_replaced.contains(plugin) || std::find(m_registry.cbegin(), m_registry.cend(), plugin) != m_registry.cend())
        return;

    const QString name = plugin->pluginName();
    if (name.isEmpty() || programContextProperties().contains(name)) {
        qWarning() << "Refused plugin:" << aFileName << "- its name" << name
                   << "is empty or one the program uses for its own pages";
        // Unloading can delete the root object, so plugin must not be used after this.
        loader.unload();
        return;
    }
    qInfo() << "Loaded plugin:" << name;
    // The earlier plug-in leaves the registry but stays alive, with its connections, until the
    // destructor.
    if (NoxPluginInterface* earlier = m_registry.value(name, nullptr))
        m_replaced.append(earlier);
    m_registry.insert(name, plugin);
    if (QObject* target = plugin->pluginObject()) {
        // Connected by signature text because the program knows the object only as a QObject; the
        // slot is looked up at run time.
        connect(this, SIGNAL(sendMessageToPlugin(const DeviceStreamData&)), target,
                SLOT(onMessageReceived(const DeviceStreamData&)));
        // Events and alarms only for the plug-ins that take them.
        const QMetaObject* meta = target->metaObject();
        // indexOfSlot() needs the normalized signature, without const and reference, and gives -1
        // when the slot is missing.
        if (meta->indexOfSlot("onEventReceived(AlarmEvent)") >= 0)
            connect(this, SIGNAL(sendEventToPlugin(AlarmEvent)), target, SLOT(onEventReceived(AlarmEvent)));
        if (meta->indexOfSlot("onAlarmsChanged(QList<AlarmEvent>)") >= 0)
            connect(this, SIGNAL(sendAlarmsToPlugin(QList<AlarmEvent>)), target,
                    SLOT(onAlarmsChanged(QList<AlarmEvent>)));
    }
}

void PluginManager::registerPluginObjects(QQmlEngine* aEngine) const
{
    if (!aEngine)
        return;
    for (auto it = m_registry.cbegin(); it != m_registry.cend(); ++it)
        aEngine->rootContext()->setContextProperty(it.key(), it.value()->pluginObject());
}

QStringList PluginManager::pluginNames() const
{
    return m_registry.keys();
}

QString PluginManager::entryComponentByName(const QString& aPluginName) const
{
    const NoxPluginInterface* plugin = m_registry.value(aPluginName, nullptr);
    // An unknown name and a plug-in without a page both give an empty string.
    return plugin ? plugin->entryComponent() : QString();
}

QList<QObject*> PluginManager::pluginObjects() const
{
    QList<QObject*> objects;
    for (NoxPluginInterface* plugin : m_registry) {
        // A plug-in may have no object; it is left out here but still listed by pluginNames().
        if (QObject* object = plugin->pluginObject())
            objects.append(object);
    }
    return objects;
}
