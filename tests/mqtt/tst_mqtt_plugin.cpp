// The MQTT plug-in as the program loads it from its "plugins_NOX" folder, fed by the
// simulated device at 1000 samples a second for 20 seconds: a persistent subscriber gets
// every sample once and in order, the retained meta and status say what the page set, and
// switching the plug-in off leaves "offline".
#include "MqttTestBroker.h"
#include "SimSession.h"

#include "settings/SettingsManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Serves both as the name in the window's plug-in list and as the name of the QML context
// property.
constexpr char kPluginName[] = "mqttPublish";
// Also sets the expected number of samples: at 1000 a second, one for each millisecond.
constexpr int kRunMs = 20000;

} // namespace

class TestMqttPlugin : public QObject
{
    Q_OBJECT

private slots:
    // The order makes the two sides comparable: the subscriber and the fed list are ready before
    // publishing is switched on, and publishing is on before the measurement starts. A sample
    // missing on one side is then a real loss.
    void twentySecondsFromTheSimulatorReachTheSubscriber()
    {
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));

        SimSession session;
        QVERIFY(session.start());
        MainWindow& window = session.window();
        QVERIFY(window.pluginNames().contains(QString::fromLatin1(kPluginName)));
        QCOMPARE(window.entryComponentByName(QString::fromLatin1(kPluginName)),
                 QStringLiteral("qrc:/korvex4/mqttpublish/MqttPage.qml"));
        QQmlEngine engine;
        // The plug-in's object is looked up in this engine's root context, so the window gets the
        // engine first.
        window.setQmlEngine(&engine);
        QObject* mqtt = engine.rootContext()->contextProperty(QString::fromLatin1(kPluginName)).value<QObject*>();
        QVERIFY(mqtt);
        QVERIFY(!mqtt->property("running").toBool());

        // As the page sets it: broker, device name (so the default prefix), channels.
        QVERIFY(mqtt->setProperty("host", QStringLiteral("127.0.0.1")));
        QVERIFY(mqtt->setProperty("port", int(broker.port())));
        // With an empty prefix the effective one follows from the device name: "bench 7" becomes
        // korvex4/bench_7, with the space replaced.
        QVERIFY(mqtt->setProperty("topicPrefix", QString()));
        QVERIFY(mqtt->setProperty("deviceName", QStringLiteral("bench 7")));
        const QString prefix = QStringLiteral("korvex4/bench_7");
        QCOMPARE(mqtt->property("effectivePrefix").toString(), prefix);
        const QStringList names{"Supply", "Load", "Bridge", "Loop"};
        mqtt->setProperty("channelNames", names);
        mqtt->setProperty("channelUnits", QStringList{"V", "kN", "mV/V", "mA"});
        mqtt->setProperty("rateHz", 1000);
        mqtt->setProperty("decimals", 4);

        MqttTestSubscriber subscriber(QStringLiteral("plugin-run"), prefix, broker.port());
        QVERIFY(subscriber.start());
        // Waits for the broker to confirm the subscription, so that samples published from here on
        // are routed to this client.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);

        QList<double> fed;
        // Records each sample's time while publishing is on. The times, and not just a count, are
        // needed for the comparison one by one at the end.
        connect(&window, &MainWindow::newValueReceived, this, [&](const DeviceStreamData& sample) {
            if (mqtt->property("running").toBool())
                fed.append(sample.timeOfMeasurement);
        });
        QVERIFY(session.connectAndWait(1));
        window.settingsManager()->setFreq_sel(0); // 1000/s
        QVERIFY(QMetaObject::invokeMethod(mqtt, "setRunning", Q_ARG(bool, true)));
        QVERIFY(mqtt->property("running").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(mqtt->property("connected").toBool(), 10000);
        QVERIFY2(mqtt->property("statusText").toString().startsWith(QStringLiteral("Connected, ")),
                 qPrintable(mqtt->property("statusText").toString()));
        window.on_start_pushbutton_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMeasurementRunning(), 5000);
        // More than a second's worth of samples has arrived by now, so the absence of meta checked
        // next is not just a slow start.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() > 1000, 10000);
        // No retained meta while the device's firmware is not known to the plug-in; then, as
        // the page hands them over, the firmware and the program's version.
        QVERIFY(subscriber.messages(prefix + QStringLiteral("/meta")).isEmpty());
        QCOMPARE(window.knownFirmwareVersionText(), QStringLiteral("4.04"));
        mqtt->setProperty("firmware", window.knownFirmwareVersionText());
        mqtt->setProperty("programVersion", window.getGUIVersion());
        // qWait() keeps the event loop running; a plain sleep would hold up the timers and signals
        // of this thread.
        QTest::qWait(kRunMs);
        // Samples travel in batches: 15 messages a second at 1000 samples a second means about 67
        // samples in each.
        QVERIFY(mqtt->property("messagesPerSecond").toInt() >= 15);
        window.on_stop_pushbutton_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMeasurementRunning(), 5000);
        // At least 19000 samples must have been fed. Without this check, two empty lists would
        // pass the comparisons below.
        QVERIFY(fed.size() >= kRunMs - 1000);
        // The last messages may still be on their way after the stop. Waiting for "at least" lets
        // a surplus through to the exact size check further down.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= fed.size(), 10000);

        const MqttTestSubscriber::Samples got = subscriber.samples();
        QVERIFY2(got.problem.isEmpty(), qPrintable(got.problem));
        QCOMPARE(got.duplicates, 0);
        // samples() has already sorted by sequence, so this finds gaps and not a wrong order of
        // arrival: 5 followed by 7 fails, because 6 was expected.
        for (qsizetype i = 1; i < got.sequences.size(); ++i)
            QCOMPARE(got.sequences[i], got.sequences[i - 1] + 1);
        QCOMPARE(got.times.size(), fed.size());
        // The times went through JSON text, so a small difference is allowed. 2 microseconds is
        // 500 times less than the 1 ms between samples, so a neighbouring sample cannot pass for
        // the right one.
        for (qsizetype i = 0; i < fed.size(); ++i)
            QVERIFY2(std::abs(fed[i] - got.times[i]) < 2e-6, qPrintable(QString::number(i)));
        // Nothing may be left waiting in the plug-in once the subscriber has everything.
        QCOMPARE(mqtt->property("waitingSamples").toULongLong(), 0ULL);
        QCOMPARE(session.sim().counters().packetsDropped, quint64(0));

        const QList<MqttTestSubscriber::Message> meta = subscriber.messages(prefix + QStringLiteral("/meta"));
        QVERIFY(!meta.isEmpty());
        // Meta can be published more than once, for instance as the firmware and then the version
        // are set, so only the last message holds the current values.
        const QJsonObject metaObject = QJsonDocument::fromJson(meta.last().payload).object();
        QCOMPARE(metaObject.value(QStringLiteral("rate")).toInt(), 1000);
        QCOMPARE(metaObject.value(QStringLiteral("decimals")).toInt(), 4);
        QCOMPARE(metaObject.value(QStringLiteral("firmware")).toString(), QStringLiteral("4.04"));
        QCOMPARE(metaObject.value(QStringLiteral("version")).toString(), window.getGUIVersion());
        QCOMPARE(metaObject.value(QStringLiteral("channels")).toArray()[2].toObject().value("name").toString(), names[2]);
        QCOMPARE(subscriber.messages(prefix + QStringLiteral("/status")).last().payload, QByteArray("online"));

        // A changed channel name is republished at once.
        mqtt->setProperty("channelNames", QStringList{"Supply", "Load", "Strain", "Loop"});
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.messages(prefix + QStringLiteral("/meta")).last().payload.contains("Strain"),
                                 5000);

        QVERIFY(QMetaObject::invokeMethod(mqtt, "setRunning", Q_ARG(bool, false)));
        QVERIFY(!mqtt->property("running").toBool());
        // The list still holds the earlier "online", so the check waits for the newest status to
        // change.
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(prefix + QStringLiteral("/status")).last().payload,
                                  QByteArray("offline"), 5000);
    }
};

// Only the page's address is checked here and the page is never loaded, so an application without
// a GUI is enough.
QTEST_GUILESS_MAIN(TestMqttPlugin)
#include "tst_mqtt_plugin.moc"
