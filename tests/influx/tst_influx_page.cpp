// The InfluxDB plug-in's page in the program's window: it hands the channel names and the
// recording's channel choice to the plug-in, its box switches writing on and off, and its
// status line says what the writer sees: waiting while the server is down, connected once it
// is up, with the points reaching the server. Off at every start; the token for the user alone.
#include "InfluxTestServer.h"
#include "pages/PageHarness.h"
#include "plugins/influxwrite/InfluxWriteControl.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDateTime>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Drives the plug-in at three levels: through the real window and its page, through its control
// object alone, and through the writer underneath. The window test follows one batch of 300 points
// from the moment it is handed to the plug-in, through a wait in the spool, to the server, and
// reads the status line at each stage. The other tests need no server: they hold the spool's
// folder, overfill the spool or look at the token file. Settings made through one control are read
// back by another, so they are shared state between them.
class TestInfluxPage : public QObject
{
    Q_OBJECT

private slots:
    void statusLineFollowsTheServer()
    {
        QTemporaryDir dir;
        InfluxTestServer server(dir.filePath(QStringLiteral("influx")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        // The database is created first and the server ended afterwards, so that the page starts
        // out facing a refused connection and the later restart finds the database there.
        server.kill();

        PageHarness harness;
        harness.controller().setQmlEngine(&harness.engine());
        SettingsManager& settings = harness.settings();
        settings.setAn_in1_name(QStringLiteral("Load"));
        settings.setAn_in3_name(QStringLiteral("Strain"));
        for (int ch = 1; ch <= 4; ++ch) {
            // All four channels are switched on but only 1 and 3 are chosen for recording. Were
            // the fields taken from the enabled channels, the text below would list four names.
            settings.setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(ch)), true);
            settings.setSave_ain_enable(ch, ch == 1 || ch == 3);
        }
        QObject* influx = harness.engine().rootContext()->contextProperty(QStringLiteral("influxWrite")).value<QObject*>();
        QVERIFY(influx);
        QVERIFY(!influx->property("running").toBool());
        const QString url = server.writeUrl(QStringLiteral("lab"));
        // setProperty() returns false when the object has no such property, so the check also
        // catches a renamed one. Both are set before the window is loaded, and the page has to
        // show the URL from the start.
        QVERIFY(influx->setProperty("url", url));
        QVERIFY(influx->setProperty("deviceName", QStringLiteral("bench-7")));

        QQuickWindow* root = harness.loadMainWindow();
        QVERIFY(root);
        // The clicks and the grabbed pictures below need a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QVERIFY(harness.navigateTo(QStringLiteral("plugins.qml")));
        QQuickItem* plugins = harness.mainWindowPage(QStringLiteral("plugins.qml"));
        QVERIFY(plugins);
        QQuickItem* page = nullptr;
        // The assignment is repeated until the item exists, since the page may be created some
        // time after the navigation. The inner parentheses mark it as meant.
        QTRY_VERIFY((page = PageHarness::item(plugins, QStringLiteral("influxWritePage"))));
        // The recording's choice of channels makes the fields.
        QCOMPARE(PageHarness::item(page, QStringLiteral("influxFieldsText"))->property("text").toString(),
                 QStringLiteral("Load, Strain"));

        QQuickItem* box = PageHarness::item(page, QStringLiteral("influxRunningBox"));
        QQuickItem* status = PageHarness::item(page, QStringLiteral("influxStatusText"));
        QQuickItem* urlField = PageHarness::item(page, QStringLiteral("influxUrlField"));
        QVERIFY(box && status && urlField);
        QCOMPARE(urlField->property("text").toString(), url);
        QCOMPARE(status->property("text").toString(), QStringLiteral("Off; 0 points waiting"));
        // The click goes 12 pixels in from the left edge at half height, translated to the
        // window's coordinates, so it passes through the page as a user's would instead of setting
        // the property.
        QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier, box->mapToScene(QPointF(12, box->height() / 2)).toPoint());
        QVERIFY(influx->property("running").toBool());
        // The target cannot be edited while the writer is using it.
        QVERIFY(!urlField->isEnabled());

        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        // The samples lie 1 ms apart because InfluxDB keeps one point for a tag set and time. With
        // equal times they would overwrite one another and the count of 300 below could not be
        // reached.
        for (int i = 0; i < 300; ++i) {
            DeviceStreamData sample;
            sample.timeOfMeasurement = now + i / 1000.0;
            sample.analogData = {1.0f + i, 2.0f, 3.0f, 4.0f};
            QMetaObject::invokeMethod(influx, "onMessageReceived", Q_ARG(DeviceStreamData, sample));
        }
        // Only the beginning is compared, since the age of the oldest point follows and changes as
        // time passes.
        QTRY_VERIFY_WITH_TIMEOUT(status->property("text").toString().startsWith(
                                     QStringLiteral("Waiting: Connection refused; 300 points waiting, oldest ")),
                                 10000);
        QVERIFY(root->grabWindow().save(QStringLiteral("influx_page_waiting.png")));

        QVERIFY2(server.start(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(status->property("text").toString().startsWith(QStringLiteral("Connected, ")), 15000);
        // Polled separately from the status, which can say connected while part of the points are
        // still on their way.
        QTRY_COMPARE_WITH_TIMEOUT(server.count(QStringLiteral("lab"), QStringLiteral("bench-7")), qint64(300), 10000);
        QTRY_VERIFY(status->property("text").toString().endsWith(QStringLiteral("; 0 points waiting")));
        const InfluxTestServer::Points points = server.points(QStringLiteral("lab"), QStringLiteral("bench-7"));
        QVERIFY(points.columns.contains(QStringLiteral("Load")) && points.columns.contains(QStringLiteral("Strain")));
        // The second channel had a value in each sample, yet it must not appear, as it was not
        // chosen for recording.
        QVERIFY(!points.columns.contains(QStringLiteral("Channel 2")));
        QVERIFY(root->grabWindow().save(QStringLiteral("influx_page_connected.png")));

        QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier, box->mapToScene(QPointF(12, box->height() / 2)).toPoint());
        QVERIFY(!influx->property("running").toBool());
        QVERIFY(urlField->isEnabled());
        QTRY_VERIFY(status->property("text").toString().startsWith(QStringLiteral("Off")));

        // The next start keeps the settings and is off until switched on.
        InfluxWriteControl fresh;
        // A new control object stands in for the next start of the program: it reads the stored
        // URL and device name, while the running state must not come back with them.
        QVERIFY(!fresh.isRunning());
        QCOMPARE(fresh.url(), url);
        QCOMPARE(fresh.deviceName(), QStringLiteral("bench-7"));
    }

    // A spool that another writer holds (a recorder of the same device and database) is said
    // as such, and nothing starts.
    void spoolInUseIsSaidAndNothingStarts()
    {
        InfluxWriteControl control;
        // No server is needed, because the refusal has to come from the spool before a connection
        // matters.
        control.setUrl(QStringLiteral("http://127.0.0.1:9/write?db=lab"));
        control.setDeviceName(QStringLiteral("rig-busy"));
        InfluxTarget target;
        QString error;
        QVERIFY(InfluxTarget::parseUrl(control.url(), &target, &error));
        // Has to be set before the folder is asked for. The name is part of the spool's name, so
        // without it this test would hold a different folder and the control would start.
        target.deviceName = control.deviceName();
        // Stands in for the other program and keeps the folder held until the end of the test.
        MqttSpool other(InfluxWriter::spoolFolderFor(target), InfluxWriter::defaultLimits());
        QVERIFY2(other.open(&error), qPrintable(error));
        // The call returns no result; the failure shows in isRunning() and the reason in the
        // status text.
        control.setRunning(true);
        QVERIFY(!control.isRunning());
        QVERIFY2(control.statusText().startsWith(QStringLiteral("Not started: the spool folder")),
                 qPrintable(control.statusText()));
        QVERIFY2(control.statusText().contains(QStringLiteral("is in use by another program")),
                 qPrintable(control.statusText()));
    }

    // At its bound the spool drops its oldest points, and the loss is counted and told.
    void spoolBoundDropsTheOldestCounted()
    {
        QTemporaryDir dir;
        InfluxTarget target;
        QString error;
        // Nothing listens there: every point waits.
        QVERIFY(InfluxTarget::parseUrl(QStringLiteral("http://127.0.0.1:9/write?db=lab"), &target, &error));
        target.deviceName = QStringLiteral("rig-full");
        InfluxWriter writer;
        InfluxLines::Fields fields;
        fields.recorded = {true, true, true, true};
        writer.setFields(fields);
        QStringList losses;
        connect(&writer, &InfluxWriter::lossEvent, this, [&](const QString& aLine) { losses.append(aLine); });
        // The first limit, 64 * 1024 = 65536, is kept small so that the 2000 points made below
        // exceed it within a moment.
        QVERIFY2(writer.start(target, dir.filePath(QStringLiteral("spool")), &error, {64 * 1024, 3600.0, 20, 0}),
                 qPrintable(error));
        const double start = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        for (int batch = 0; batch < 40; ++batch) {
            for (int i = 0; i < 50; ++i) {
                DeviceStreamData sample;
                // Times run on across the batches: sample 3 of batch 2 lies 2 * 50 + 3 = 103 ms
                // after the start, so no two points share one.
                sample.timeOfMeasurement = start + (batch * 50 + i) / 1000.0;
                sample.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
                writer.onMessageReceived(sample);
            }
            // A new field choice hands over what was gathered: one record of the spool each.
            writer.setFields(fields);
        }
        QTRY_VERIFY_WITH_TIMEOUT(writer.status().droppedPoints > 0, 5000);
        // 40 batches of 50 points make 2000. A larger sum would mean that a dropped point is still
        // being counted as waiting.
        QVERIFY(writer.status().waitingPoints + writer.status().droppedPoints <= 2000);
        QVERIFY2(InfluxWriter::statusText(writer.status()).contains(QStringLiteral("points dropped")),
                 qPrintable(InfluxWriter::statusText(writer.status())));
        // Stopped before the messages are read, so that a loss told only at the end is among them.
        writer.stop();
        QVERIFY2(losses.join(QLatin1Char('\n')).contains(QStringLiteral("points were lost: dropped at the spool's bound")),
                 qPrintable(losses.join(QLatin1Char('\n'))));
    }

    // The token is stored for the user alone, whatever the process's file mode mask.
    void storedTokenIsTheUsersAlone()
    {
        InfluxWriteControl control;
        // With a mask of 0 nothing is taken away from the mode a file is created with, so the
        // check below passes only if the control restricts the file itself.
        const mode_t previousMask = ::umask(0);
        // A failing QVERIFY returns from the function at once, and the mask belongs to the whole
        // process; the guard puts it back on that path too.
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        QVERIFY(control.setToken(QStringLiteral("s3cret-token")));
        QVERIFY(control.hasToken());
        QFile file(InfluxWriteControl::tokenPath());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as a whole: the token is stored without a newline or anything else added.
        QCOMPARE(file.readAll(), QByteArray("s3cret-token"));
        // An empty token means forgetting the stored one, and hasToken() has to follow.
        QVERIFY(control.setToken(QString()));
        QVERIFY(!control.hasToken());
    }
};

// This one needs a full GUI application, as the first test opens a window.
QTEST_MAIN(TestInfluxPage)
#include "tst_influx_page.moc"
