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

// Copies built test plug-ins into a temporary folder, lets a PluginManager load it and compares
// the names, the log lines and what the plug-in objects received. PluginFolder prepares the
// folder, sample() makes the data to feed, and pluginObject() fetches an object through the QML
// context. Files, links and permissions must be in place before loadPlugins(), and
// registerPluginObjects() must run before an object is looked up by name. The table-driven tests
// take their cases from the function of the same name ending in _data. The trust test touches no
// files and passes owner and permissions as plain values.
QString builtPlugin(const QString& aTarget)
{
    return QStringLiteral(TEST_PLUGIN_DIR "/lib%1.so").arg(aTarget);
}

// A plug-in folder made of built test plug-ins and other files.
class PluginFolder
{
public:
    // The plug-in folder is one level below the temporary root, so that siblingFolder() can make a
    // place outside it that is still removed with the root.
    PluginFolder() : m_folder(m_root.filePath(QStringLiteral("plugins_NOX"))) { QDir().mkpath(m_folder); }

    QString path() const { return m_folder; }
    QString filePath(const QString& aName) const { return m_folder + QLatin1Char('/') + aName; }

    // QFile::copy does not overwrite, so adding the same target twice returns false. The copy
    // keeps the name lib<target>.so, which the expected log lines quote.
    bool addPlugin(const QString& aTarget)
    {
        return QFile::copy(builtPlugin(aTarget), filePath(QStringLiteral("lib%1.so").arg(aTarget)));
    }
    // True only if the whole content was accepted. The file is closed when the local QFile goes
    // out of scope, so it is complete before the folder is loaded.
    bool addFile(const QString& aName, const QByteArray& aContents)
    {
        QFile file(filePath(aName));
        return file.open(QIODevice::WriteOnly) && file.write(aContents) == aContents.size();
    }
    // Adds to the permissions already there instead of replacing them, so the owner can still read
    // the file or enter the folder. The path may name a folder as well as a file.
    static bool addPermission(const QString& aPath, QFileDevice::Permission aPermission)
    {
        QFile file(aPath);
        return file.setPermissions(file.permissions() | aPermission);
    }
    // A folder beside the plug-in folder.
    QString siblingFolder(const QString& aName) const
    {
        const QString path = m_root.filePath(aName);
        QDir().mkpath(path);
        return path;
    }

private:
    // Must stay declared before m_folder: members are initialised in the order of declaration, and
    // m_folder is computed from m_root. Its destructor removes the folder and what was put in it.
    QTemporaryDir m_root;
    QString m_folder;
};

// The four channel values are fixed and only the time varies, so a test can tell from the time
// which sample arrived last.
DeviceStreamData sample(double aTime)
{
    DeviceStreamData data;
    data.timeOfMeasurement = aTime;
    data.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
    return data;
}

// Gives null when the context has no property of that name or the property holds no QObject, so a
// null result means that the plug-in was not registered.
QObject* pluginObject(QQmlEngine& aEngine, const QString& aName)
{
    return aEngine.rootContext()->contextProperty(aName).value<QObject*>();
}

} // namespace

class TestPluginManager : public QObject
{
    Q_OBJECT

private slots:
    // The values of a row are streamed in the order of the columns, and loading() fetches them by
    // column name and type. A new column therefore needs a value in each row and a matching
    // QFETCH. An empty logLine means that no particular line is checked.
    void loading_data()
    {
        QTest::addColumn<QStringList>("plugins");      // test plug-in targets in the folder
        QTest::addColumn<QStringList>("otherFiles");   // further files that are no plug-ins
        QTest::addColumn<QString>("loosened");         // "", "folder" or a file name
        QTest::addColumn<int>("permission");           // what is added to it
        QTest::addColumn<bool>("removeFolder");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("logLine");          // a line the loading must write

        // The permissions travel through the table as int, and loading() turns them back into a
        // QFileDevice::Permission. Zero adds nothing.
        const int none = 0;
        const int other = int(QFileDevice::WriteOther);
        const int group = int(QFileDevice::WriteGroup);
        // PluginFolder creates the folder, so the row has it removed again before loading. A
        // missing folder must give an empty list, just as an empty one does.
        QTest::newRow("missing folder") << QStringList() << QStringList() << QString() << none << true
                                        << QStringList() << QString();
        QTest::newRow("empty folder") << QStringList() << QStringList() << QString() << none << false
                                      << QStringList() << QString();
        QTest::newRow("files that are no plug-ins")
            << QStringList{"tplugin_alpha"} << QStringList{"readme.txt", "libbroken.so"} << QString() << none << false
            << QStringList{"Alpha"} << QStringLiteral("Loaded plugin: \"Alpha\"");
        QTest::newRow("library that does not load is named with the reason")
            << QStringList{"tplugin_alpha"} << QStringList{"libbroken.so"} << QString() << none << false
            << QStringList{"Alpha"} << QStringLiteral("Could not load plugin: \"libbroken.so\" - ");
        // The library loads but does not offer the expected interface. Zeta in the same folder
        // must still load, so one refusal does not end the run.
        QTest::newRow("plug-in of another interface")
            << QStringList{"tplugin_other", "tplugin_zeta"} << QStringList() << QString() << none << false
            << QStringList{"Zeta"} << QStringLiteral("Failed to cast plugin interface: \"libtplugin_other.so\"");
        // The order goes by character code: 'A' is 65, 'Z' is 90 and 'b' is 98, so "beta" comes
        // after "Zeta". An order that ignores case would give Alpha, beta, Zeta.
        QTest::newRow("names in order, upper case first")
            << QStringList{"tplugin_beta", "tplugin_zeta", "tplugin_alpha"} << QStringList() << QString() << none
            << false << QStringList{"Alpha", "Zeta", "beta"} << QString();
        // Plug-in objects are published as QML context properties, and setting a property under a
        // name in use replaces the earlier object. The name is therefore refused, and Alpha still
        // loads.
        QTest::newRow("name of the program's own QML object refused")
            << QStringList{"tplugin_provider", "tplugin_alpha"} << QStringList() << QString() << none << false
            << QStringList{"Alpha"}
            << QStringLiteral("Refused plugin: \"libtplugin_provider.so\" - its name \"appVMProvider\"");
#ifdef Q_OS_UNIX
        // Only this one file is loosened, so only this plug-in is refused and Alpha stays. The
        // rows from here on rest on Unix permission bits.
        QTest::newRow("world-writable file refused")
            << QStringList{"tplugin_alpha", "tplugin_zeta"} << QStringList() << QStringLiteral("libtplugin_zeta.so")
            << other << false << QStringList{"Alpha"}
            << QStringLiteral("Refused plugin: \"libtplugin_zeta.so\" - writable by other users");
        // A loosened folder rules out what is in it, even though the library keeps its own
        // permissions: whoever may write to the folder can exchange the files in it.
        QTest::newRow("world-writable folder refused")
            << QStringList{"tplugin_alpha"} << QStringList() << QStringLiteral("folder") << other << false
            << QStringList() << QStringLiteral("Refused plugin folder:");
        QTest::newRow("group-writable file refused")
            << QStringList{"tplugin_alpha", "tplugin_zeta"} << QStringList() << QStringLiteral("libtplugin_zeta.so")
            << group << false << QStringList{"Alpha"}
            << QStringLiteral("Refused plugin: \"libtplugin_zeta.so\" - writable by its group");
        QTest::newRow("group-writable folder refused")
            << QStringList{"tplugin_alpha"} << QStringList() << QStringLiteral("folder") << group << false
            << QStringList() << QStringLiteral("writable by its group");
#endif
    }

    void loading()
    {
        QFETCH(QStringList, plugins);
        QFETCH(QStringList, otherFiles);
        QFETCH(QString, loosened);
        QFETCH(int, permission);
        QFETCH(bool, removeFolder);
        QFETCH(QStringList, names);
        QFETCH(QString, logLine);

        PluginFolder folder;
        for (const QString& target : plugins)
            QVERIFY2(folder.addPlugin(target), qPrintable(target));
        // The literal is split after \x7f because the E of ELF is a hexadecimal digit and would be
        // read as part of the escape. The length 25 is that one byte plus the 24 characters of the
        // text. The bytes begin like an ELF library but are none.
        for (const QString& name : otherFiles)
            QVERIFY(folder.addFile(name, QByteArray("\x7f" "ELF not really a library", 25)));
        const auto added = QFileDevice::Permission(permission);
        // Runs after the files are written, because the name in "loosened" may be one of them.
        if (loosened == QLatin1String("folder"))
            QVERIFY(PluginFolder::addPermission(folder.path(), added));
        else if (!loosened.isEmpty())
            QVERIFY(PluginFolder::addPermission(folder.filePath(loosened), added));
        if (removeFolder)
            QVERIFY(QDir(folder.path()).removeRecursively());

        // Set up before the manager, so that the lines written while loading are there to be
        // counted.
        LogCapture log;
        PluginManager manager;
        manager.loadPlugins(folder.path());
        QCOMPARE(manager.pluginNames(), names);
        // Exactly one match is required, so a line written twice fails as well as a missing one.
        // On failure the captured log is printed.
        if (!logLine.isEmpty())
            QVERIFY2(log.count(logLine) == 1, qPrintable(log.lines().join(QLatin1Char('\n'))));
        // Ties the log to the result: a plug-in reported as loaded but absent from the names, or
        // the other way round, shows up here even in rows without a logLine.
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
            // ignoreMessage() also demands the message: the test fails if the warning does not
            // appear. It has to be set before the load, and it stands for the connection that
            // "NoSlot" cannot accept.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such slot.*onMessageReceived")));
            manager.loadPlugins(folder.path());
        }
        QCOMPARE(manager.pluginNames(), (QStringList{"Alpha", "NoSlot"}));
        manager.registerPluginObjects(&engine);
        QObject* alpha = pluginObject(engine, QStringLiteral("Alpha"));
        QObject* noSlot = pluginObject(engine, QStringLiteral("NoSlot"));
        QVERIFY(alpha);
        QVERIFY(noSlot);

        // Sends the times 1001, 1002 and 1003, hence the count 3 and the last time 1003. The
        // results are read right after the emits without running the event loop, so delivery has
        // to be direct.
        for (int i = 1; i <= 3; ++i)
            emit manager.sendMessageToPlugin(sample(1000.0 + i));
        QCOMPARE(alpha->property("received").toInt(), 3);
        QCOMPARE(alpha->property("lastTime").toDouble(), 1003.0);
        QCOMPARE(noSlot->property("received").toInt(), 0);

        // Events and the raised alarms reach the objects that have the slots, and only those.
        emit manager.sendEventToPlugin({1004.0, 1, AlarmEvent::Kind::AlarmRaised, 2.0, QStringLiteral("1 > 1")});
        // The outer braces make the list and the inner ones its single event, hence one raised
        // alarm below.
        emit manager.sendAlarmsToPlugin({{1004.0, 1, AlarmEvent::Kind::AlarmRaised, 2.0, QStringLiteral("1 > 1")}});
        QCOMPARE(alpha->property("lastEvent").toString(), QStringLiteral("alarm raised"));
        QCOMPARE(alpha->property("raisedAlarms").toInt(), 1);

        // An empty string stands both for a plug-in without a page and for an unknown name. The
        // lookup minds upper and lower case, so "alpha" does not find "Alpha".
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
        // Both plug-ins report the name "Alpha", so only the page address tells which of them
        // holds it: here the one from tplugin_alpha2.
        QCOMPARE(manager.entryComponentByName(QStringLiteral("Alpha")), QStringLiteral("qrc:/alpha2/Entry.qml"));
        manager.registerPluginObjects(&engine);
        QObject* later = pluginObject(engine, QStringLiteral("Alpha"));
        QVERIFY(later);
        // The earlier object can no longer be reached through its name, so its count is read from
        // a property on the application object, keyed by its page address. That object outlives a
        // single test, so the count is set to 0 before feeding.
        const char* earlierCount = "received qrc:/alpha/Entry.qml";
        qApp->setProperty(earlierCount, 0);
        emit manager.sendMessageToPlugin(sample(1.0));
        emit manager.sendMessageToPlugin(sample(2.0));
        QCOMPARE(later->property("received").toInt(), 2);
        QCOMPARE(qApp->property(earlierCount).toInt(), 2);
    }

#ifdef Q_OS_UNIX
    // A link in the plug-in folder to a library elsewhere is judged by the folder it leads into.
    void linkOutOfTheFolder_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("into a safe folder") << 0 << QStringList{"Alpha"} << QStringLiteral("Loaded plugin: \"Alpha\"");
        // The log names the link in the plug-in folder, not the library it points to.
        QTest::newRow("into a world-writable folder")
            << int(QFileDevice::WriteOther) << QStringList()
            << QStringLiteral("Refused plugin: \"liblinked.so\" - links into a folder writable by other users");
        QTest::newRow("into a group-writable folder")
            << int(QFileDevice::WriteGroup) << QStringList()
            << QStringLiteral("Refused plugin: \"liblinked.so\" - links into a folder writable by its group");
    }

    void linkOutOfTheFolder()
    {
        QFETCH(int, permission);
        QFETCH(QStringList, names);
        QFETCH(QString, logLine);
        PluginFolder folder;
        const QString elsewhere = folder.siblingFolder(QStringLiteral("elsewhere"));
        const QString target = elsewhere + QStringLiteral("/libtplugin_alpha.so");
        QVERIFY(QFile::copy(builtPlugin(QStringLiteral("tplugin_alpha")), target));
        // Only the folder around the target is loosened, not the library itself, so a refusal can
        // come only from judging that folder.
        if (permission != 0)
            QVERIFY(PluginFolder::addPermission(elsewhere, QFileDevice::Permission(permission)));
        // QFile::link takes the existing file first and the name of the new link second.
        QVERIFY(QFile::link(target, folder.filePath(QStringLiteral("liblinked.so"))));

        LogCapture log;
        PluginManager manager;
        manager.loadPlugins(folder.path());
        QCOMPARE(manager.pluginNames(), names);
        QVERIFY2(log.count(logLine) == 1, qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
#endif

    // A link to a library already loaded is the same plug-in: it is fed once.
    void linkToLoadedLibrary()
    {
        PluginFolder folder;
        QVERIFY(folder.addPlugin(QStringLiteral("tplugin_alpha")));
        // The "zz" sorts the link behind the library in name order. If the link counted as a
        // plug-in of its own, the shared object would be connected twice and one sample would be
        // counted as 2.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("libtplugin_alpha.so")),
                            folder.filePath(QStringLiteral("libzz_alpha_link.so"))));
        QQmlEngine engine;
        PluginManager manager;
        manager.loadPlugins(folder.path());
        manager.registerPluginObjects(&engine);
        emit manager.sendMessageToPlugin(sample(1.0));
        QCOMPARE(pluginObject(engine, QStringLiteral("Alpha"))->property("received").toInt(), 1);
    }

    // Owner and permissions are given as values, so files of root or of another user can be tested
    // without changing the owner of a real file. An empty reason means that the file is accepted.
    void trust_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("reason");

        const int ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Differs from the accepted "group may read" row in the write bit, which is what brings
        // the refusal.
        const int groupWrite = ownerOnly | int(QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        QTest::newRow("own file") << 1000u << ownerOnly << QString();
        QTest::newRow("group may read") << 1000u << (ownerOnly | int(QFileDevice::ReadGroup)) << QString();
        QTest::newRow("root's file") << 0u << ownerOnly << QString();
        QTest::newRow("group may write") << 1000u << groupWrite << QStringLiteral("writable by its group");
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
        // The last argument is the id of the user running the program, 1000 in all rows. Owner
        // 1000 is thus the user's own file, 0 is root, and 1001 is a stranger whose id must appear
        // in the reason.
        QCOMPARE(PluginFolderPolicy::untrustedReason(owner, QFileDevice::Permissions(permissions), 1000u), reason);
    }
};

// Runs with a QCoreApplication and needs no display. sameNameTwice() relies on this object, as it
// keeps a count on qApp.
QTEST_GUILESS_MAIN(TestPluginManager)
#include "tst_plugin_manager.moc"
