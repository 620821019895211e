// Loading plug-ins from a folder: what is loaded, skipped and refused, in which order, and
// which objects receive the samples.
#include "LogCapture.h"
#include "plugins/PluginFolderPolicy.h"
#include "plugins/PluginManager.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString builtPlugin(const QString& aTarget)
{
    return QStringLiteral(TEST_PLUGIN_DIR "/lib%1.so").arg(aTarget);
}

// A plug-in folder made of built test plug-ins and other files.
class PluginFolder
{
public:
    PluginFolder() : m_folder(m_root.filePath(QStringLiteral("plugins_NOX"))) { QDir().mkpath(m_folder); }

    QString path() const { return m_folder; }
    QString filePath(const QString& aName) const { return m_folder + QLatin1Char('/') + aName; }

    bool addPlugin(const QString& aTarget)
    {
        return QFile::copy(builtPlugin(aTarget), filePath(QStringLiteral("lib%1.so").arg(aTarget)));
    }
    bool addFile(const QString& aName, const QByteArray& aContents)
    {
        QFile file(filePath(aName));
        return file.open(QIODevice::WriteOnly) && file.write(aContents) == aContents.size();
    }
    static bool makeWorldWritable(const QString& aPath)
    {
        QFile file(aPath);
        return file.setPermissions(file.permissions() | QFileDevice::WriteOther);
    }

private:
    QTemporaryDir m_root;
    QString m_folder;
};

DeviceStreamData sample(double aTime)
{
    DeviceStreamData data;
    data.timeOfMeasurement = aTime;
    data.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
    return data;
}

QObject* pluginObject(QQmlEngine& aEngine, const QString& aName)
{
    return aEngine.rootContext()->contextProperty(aName).value<QObject*>();
}

} // namespace

class TestPluginManager : public QObject
{
    Q_OBJECT

private slots:
    void loading_data()
    {
        QTest::addColumn<QStringList>("plugins");      // test plug-in targets in the folder
        QTest::addColumn<QStringList>("otherFiles");   // further files that are no plug-ins
        QTest::addColumn<QString>("worldWritable");    // "", "folder" or a file name
        QTest::addColumn<bool>("removeFolder");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("logLine");          // a line the loading must write

        QTest::newRow("missing folder") << QStringList() << QStringList() << QString() << true << QStringList()
                                        << QString();
        QTest::newRow("empty folder") << QStringList() << QStringList() << QString() << false << QStringList()
                                      << QString();
        QTest::newRow("files that are no plug-ins")
            << QStringList{"tplugin_alpha"} << QStringList{"readme.txt", "libbroken.so"} << QString() << false
            << QStringList{"Alpha"} << QStringLiteral("Loaded plugin: \"Alpha\"");
        QTest::newRow("plug-in of another interface")
            << QStringList{"tplugin_other", "tplugin_zeta"} << QStringList() << QString() << false
            << QStringList{"Zeta"} << QStringLiteral("Failed to cast plugin interface: \"libtplugin_other.so\"");
        QTest::newRow("names in order, upper case first")
            << QStringList{"tplugin_beta", "tplugin_zeta", "tplugin_alpha"} << QStringList() << QString() << false
            << QStringList{"Alpha", "Zeta", "beta"} << QString();
#ifdef Q_OS_UNIX
        QTest::newRow("world-writable file refused")
            << QStringList{"tplugin_alpha", "tplugin_zeta"} << QStringList() << QStringLiteral("libtplugin_zeta.so")
            << false << QStringList{"Alpha"}
            << QStringLiteral("Refused plugin: \"libtplugin_zeta.so\" - writable by other users");
        QTest::newRow("world-writable folder refused")
            << QStringList{"tplugin_alpha"} << QStringList() << QStringLiteral("folder") << false << QStringList()
            << QStringLiteral("Refused plugin folder:");
#endif
    }

    void loading()
    {
        QFETCH(QStringList, plugins);
        QFETCH(QStringList, otherFiles);
        QFETCH(QString, worldWritable);
        QFETCH(bool, removeFolder);
        QFETCH(QStringList, names);
        QFETCH(QString, logLine);

        PluginFolder folder;
        for (const QString& target : plugins)
            QVERIFY2(folder.addPlugin(target), qPrintable(target));
        for (const QString& name : otherFiles)
            QVERIFY(folder.addFile(name, QByteArray("\x7f" "ELF not really a library", 25)));
        if (worldWritable == QLatin1String("folder"))
            QVERIFY(PluginFolder::makeWorldWritable(folder.path()));
        else if (!worldWritable.isEmpty())
            QVERIFY(PluginFolder::makeWorldWritable(folder.filePath(worldWritable)));
        if (removeFolder)
            QVERIFY(QDir(folder.path()).removeRecursively());

        LogCapture log;
        PluginManager manager;
        manager.loadPlugins(folder.path());
        QCOMPARE(manager.pluginNames(), names);
        if (!logLine.isEmpty())
            QVERIFY2(log.count(logLine) == 1, qPrintable(log.lines().join(QLatin1Char('\n'))));
        QCOMPARE(log.count(QStringLiteral("Loaded plugin:")), int(names.size()));
    }

    // Every sample reaches every plug-in object with the slot; one without it is still
    // registered and shown to QML, and receives nothing.
    void feedAndRegistration()
    {
        PluginFolder folder;
        QVERIFY(folder.addPlugin(QStringLiteral("tplugin_alpha")));
        QVERIFY(folder.addPlugin(QStringLiteral("tplugin_noslot")));

        QQmlEngine engine;
        PluginManager manager;
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such slot.*onMessageReceived")));
            manager.loadPlugins(folder.path());
        }
        QCOMPARE(manager.pluginNames(), (QStringList{"Alpha", "NoSlot"}));
        manager.registerPluginObjects(&engine);
        QObject* alpha = pluginObject(engine, QStringLiteral("Alpha"));
        QObject* noSlot = pluginObject(engine, QStringLiteral("NoSlot"));
        QVERIFY(alpha);
        QVERIFY(noSlot);

        for (int i = 1; i <= 3; ++i)
            emit manager.sendMessageToPlugin(sample(1000.0 + i));
        QCOMPARE(alpha->property("received").toInt(), 3);
        QCOMPARE(alpha->property("lastTime").toDouble(), 1003.0);
        QCOMPARE(noSlot->property("received").toInt(), 0);

        QCOMPARE(manager.entryComponentByName(QStringLiteral("Alpha")), QStringLiteral("qrc:/alpha/Entry.qml"));
        QCOMPARE(manager.entryComponentByName(QStringLiteral("NoSlot")), QString());
        QCOMPARE(manager.entryComponentByName(QStringLiteral("alpha")), QString());
    }

    // The later of two plug-ins with one name takes the name; both keep receiving samples.
    void sameNameTwice()
    {
        PluginFolder folder;
        QVERIFY(folder.addPlugin(QStringLiteral("tplugin_alpha")));
        QVERIFY(folder.addPlugin(QStringLiteral("tplugin_alpha2")));

        QQmlEngine engine;
        PluginManager manager;
        manager.loadPlugins(folder.path());
        QCOMPARE(manager.pluginNames(), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(manager.entryComponentByName(QStringLiteral("Alpha")), QStringLiteral("qrc:/alpha2/Entry.qml"));
        manager.registerPluginObjects(&engine);
        QObject* later = pluginObject(engine, QStringLiteral("Alpha"));
        QVERIFY(later);
        emit manager.sendMessageToPlugin(sample(1.0));
        QCOMPARE(later->property("received").toInt(), 1);
    }

    // A link to a library already loaded is the same plug-in: it is fed once.
    void linkToLoadedLibrary()
    {
        PluginFolder folder;
        QVERIFY(folder.addPlugin(QStringLiteral("tplugin_alpha")));
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("libtplugin_alpha.so")),
                            folder.filePath(QStringLiteral("libzz_alpha_link.so"))));
        QQmlEngine engine;
        PluginManager manager;
        manager.loadPlugins(folder.path());
        manager.registerPluginObjects(&engine);
        emit manager.sendMessageToPlugin(sample(1.0));
        QCOMPARE(pluginObject(engine, QStringLiteral("Alpha"))->property("received").toInt(), 1);
    }

    void trust_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("reason");

        const int ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const int groupWrite = ownerOnly | int(QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        QTest::newRow("own file") << 1000u << ownerOnly << QString();
        QTest::newRow("root's file") << 0u << ownerOnly << QString();
        QTest::newRow("group may write") << 1000u << groupWrite << QString();
        QTest::newRow("someone else's file") << 1001u << ownerOnly
                                             << QStringLiteral("owned by user id 1001, neither root nor the user running the program");
        QTest::newRow("others may write") << 1000u << (ownerOnly | int(QFileDevice::WriteOther))
                                          << QStringLiteral("writable by other users");
    }

    void trust()
    {
        QFETCH(uint, owner);
        QFETCH(int, permissions);
        QFETCH(QString, reason);
        QCOMPARE(PluginFolderPolicy::untrustedReason(owner, QFileDevice::Permissions(permissions), 1000u), reason);
    }
};

QTEST_GUILESS_MAIN(TestPluginManager)
#include "tst_plugin_manager.moc"
