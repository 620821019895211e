// The MQTT plug-in's page in the program's window: it hands the channels and rate to the
// plug-in, its box switches publishing on and off, and its status line says what the
// publisher sees: refused while the broker is down, connected once it is up.
#include "MqttTestBroker.h"
#include "pages/PageHarness.h"
#include "plugins/mqttpublish/MqttPublishControl.h"
#include "plugins/mqttpublish/MqttSampleFeed.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

// Both tests reach the plug-in only as a QObject, by property and method names, so a renamed
// property shows up when the test runs and not when it is built.
class TestMqttPage : public QObject
{
    Q_OBJECT

private slots:
    void statusLineFollowsTheBroker()
    {
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        // Only fixes the port and writes the configuration. The broker itself stays down until the
        // page has shown the refused connection.
        QVERIFY2(broker.prepare(&error), qPrintable(error));

        PageHarness harness;
        harness.controller().setQmlEngine(&harness.engine());
        // The third input is index 2 in channelNames, which is checked once the page is loaded.
        harness.settings().setAn_in3_name(QStringLiteral("Strain"));
        QObject* mqtt = harness.engine().rootContext()->contextProperty(QStringLiteral("mqttPublish")).value<QObject*>();
        QVERIFY(mqtt);
        // setProperty() returns true only for a declared property; for an unknown name it would
        // add a dynamic one and return false, so the result is checked.
        QVERIFY(mqtt->setProperty("host", QStringLiteral("127.0.0.1")));
        QVERIFY(mqtt->setProperty("port", int(broker.port())));
        QVERIFY(mqtt->setProperty("deviceName", QStringLiteral("bench-7")));

        QQuickWindow* root = harness.loadMainWindow();
        QVERIFY(root);
        // The clicks and window grabs below need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QVERIFY(harness.navigateTo(QStringLiteral("plugins.qml")));
        QQuickItem* plugins = harness.mainWindowPage(QStringLiteral("plugins.qml"));
        QVERIFY(plugins);
        QQuickItem* page = nullptr;
        // The page may appear some time after the navigation, so the lookup is repeated until it
        // gives an item; the assignment inside the condition is intended.
        QTRY_VERIFY((page = PageHarness::item(plugins, QStringLiteral("mqttPublishPage"))));
        // value(2) gives an empty string for a list that is too short, so the comparison fails
        // cleanly where operator[] would assert.
        QCOMPARE(mqtt->property("channelNames").toStringList().value(2), QStringLiteral("Strain"));
        QVERIFY(mqtt->property("rateHz").toInt() > 0);
        // The meta's program version comes from the window; no device, no firmware (and no meta).
        QCOMPARE(mqtt->property("programVersion").toString(), harness.controller().getGUIVersion());
        QCOMPARE(mqtt->property("firmware").toString(), QString());
        QCOMPARE(PageHarness::item(page, QStringLiteral("mqttTopicsText"))->property("text").toString(),
                 QStringLiteral("korvex4/bench-7/samples, /meta, /status"));

        QQuickItem* box = PageHarness::item(page, QStringLiteral("mqttRunningBox"));
        QQuickItem* status = PageHarness::item(page, QStringLiteral("mqttStatusText"));
        QQuickItem* host = PageHarness::item(page, QStringLiteral("mqttHostField"));
        QVERIFY(box && status && host);
        QCOMPARE(status->property("text").toString(), QStringLiteral("Off; 0 samples waiting"));
        // mapToScene() turns a point of the box, 12 pixels from its left edge and at half its
        // height, into the window coordinates that mouseClick() expects.
        QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier, box->mapToScene(QPointF(12, box->height() / 2)).toPoint());
        QVERIFY(mqtt->property("running").toBool());
        // The host cannot be edited while publishing runs; it is checked again as enabled after
        // switching off.
        QVERIFY(!host->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(status->property("text").toString().startsWith(
                                     QStringLiteral("Reconnecting: Connection refused")),
                                 10000);
        QVERIFY(root->grabWindow().save(QStringLiteral("mqtt_page_reconnecting.png")));

        // Starts on the port the page already has, so the publisher has to get through by its own
        // retry; the longer limit leaves time for that.
        QVERIFY2(broker.start(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(status->property("text").toString().startsWith(QStringLiteral("Connected, ")), 15000);
        QVERIFY(root->grabWindow().save(QStringLiteral("mqtt_page_connected.png")));

        QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier, box->mapToScene(QPointF(12, box->height() / 2)).toPoint());
        QVERIFY(!mqtt->property("running").toBool());
        QVERIFY(host->isEnabled());
        QTRY_VERIFY(status->property("text").toString().startsWith(QStringLiteral("Off")));

        // Another program has this prefix's spool: publishing does not start, and the line says why.
        MqttTarget target;
        // Has to equal the prefix that the device name "bench-7" gives, because the spool folder
        // is worked out from the target. Any other prefix could lead to another folder and no
        // conflict.
        target.topicPrefix = QStringLiteral("korvex4/bench-7");
        MqttSpool other(MqttSampleFeed::spoolFolderFor(target), MqttPublisher::defaultLimits());
        // The open spool lives until the end of the test, so the folder is still taken when the
        // click below tries to start publishing.
        QVERIFY2(other.open(&error), qPrintable(error));
        QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier, box->mapToScene(QPointF(12, box->height() / 2)).toPoint());
        QVERIFY(!mqtt->property("running").toBool());
        // The click may check the box before the refusal reaches it, so this waits for it to
        // clear.
        QTRY_VERIFY(!box->property("checked").toBool());
        QVERIFY2(status->property("text").toString().startsWith(QStringLiteral("Off: the spool folder "))
                     && status->property("text").toString().contains(QStringLiteral("is in use by another program")),
                 qPrintable(status->property("text").toString()));
        QVERIFY(root->grabWindow().save(QStringLiteral("mqtt_page_spool_in_use.png")));
    }

    // The broker password is stored for the user alone, whatever the process's file mode mask
    // and whatever mode a file left there had.
    void storedPasswordIsTheUsersAlone()
    {
        PageHarness harness;
        harness.controller().setQmlEngine(&harness.engine());
        QObject* mqtt = harness.engine().rootContext()->contextProperty(QStringLiteral("mqttPublish")).value<QObject*>();
        QVERIFY(mqtt);
        // With mask 0 nothing is taken from a new file's mode: one asked for as 0666 stays 0666,
        // while a common mask of 022 would make it 0644. The result then depends on the stored
        // file's own handling alone.
        const mode_t previousMask = ::umask(0);
        // The mask belongs to the whole process, and a failing QVERIFY returns early; the guard
        // restores it on that path too.
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // The first round stores the password directly. The second first stores an empty one, then
        // puts a file readable and writable by all (0666) in its place, and stores the password
        // again over that.
        for (bool leftOpen : {false, true}) {
            bool stored = false;
            if (leftOpen) {
                QVERIFY(QMetaObject::invokeMethod(mqtt, "setPassword", Q_RETURN_ARG(bool, stored),
                                                  Q_ARG(QString, QString())));
                QFile left(passwordFile());
                QVERIFY(left.open(QIODevice::WriteOnly));
                QVERIFY(left.setPermissions(ownerOnly | others));
            }
            // invokeMethod() only tells whether the call was made; stored holds the method's own
            // answer, so both are checked.
            QVERIFY(QMetaObject::invokeMethod(mqtt, "setPassword", Q_RETURN_ARG(bool, stored),
                                              Q_ARG(QString, QStringLiteral("s3cret"))));
            QVERIFY(stored);
            QFile file(passwordFile());
            QVERIFY2(file.exists(), qPrintable(passwordFile()));
            // Keeps only the group and other bits: mode 0600 leaves none and passes, while 0644
            // leaves two read bits and fails.
            QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("s3cret"));
        }
    }

private:
    // Asks the plug-in for the path, so the test looks at the file the plug-in itself uses.
    static QString passwordFile() { return MqttPublishControl::passwordPath(); }
};

// The page test opens windows, so it needs the GUI application this macro creates.
QTEST_MAIN(TestMqttPage)
#include "tst_mqtt_page.moc"
