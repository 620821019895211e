// Renders the plug-ins page with the live stream plug-in's page, stopped and streaming with a
// client, in the dark and the light theme, and the whole window on that page in English and
// Turkish, as PNG files for a visual check.
// Usage: plugin_page_screenshots <output folder>
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.absolutePath());

    PageHarness harness;
    harness.controller().setQmlEngine(&harness.engine());
    QObject* stream =
        harness.engine().rootContext()->contextProperty(QStringLiteral("webSocketStream")).value<QObject*>();
    if (!stream) {
        std::printf("FAILED: the live stream plug-in is not loaded\n");
        return 1;
    }
    QQuickItem* page = harness.loadPage(QStringLiteral("plugins.qml"));
    if (!page)
        return 1;

    bool ok = true;
    auto save = [&](const QString& aName) {
        QTest::qWait(300);
        const QString path = out.filePath(aName);
        const bool saved = harness.window().grabWindow().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        ok = ok && saved;
    };

    QWebSocket client;
    for (int theme = 0; theme <= 1; ++theme) {
        harness.settings().setUi_themeIndex(theme);
        const QString prefix = theme == 0 ? QStringLiteral("dark") : QStringLiteral("light");
        save(prefix + QStringLiteral("_plugins_stream_off.png"));

        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        stream->setProperty("port", port);
        QMetaObject::invokeMethod(stream, "setRunning", Q_ARG(bool, true));
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        if (!QTest::qWaitFor([&] { return stream->property("clientCount").toInt() == 1; }, 5000))
            std::printf("the client did not connect\n");
        // Two and a half seconds of a 1000/s stream, so the rate has been counted.
        QTimer feed;
        double time = 1.765e9;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            for (int i = 0; i < 10; ++i) {
                DeviceStreamData sample;
                time += 0.001;
                sample.timeOfMeasurement = time;
                sample.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
                emit harness.controller().newValueReceived(sample);
            }
        });
        feed.start(10);
        QTest::qWait(2500);
        save(prefix + QStringLiteral("_plugins_stream_on.png"));
        feed.stop();
        client.close();
        QMetaObject::invokeMethod(stream, "setRunning", Q_ARG(bool, false));
    }

    // The whole window: the menu entry of the plug-ins and their page.
    QQuickWindow* root = harness.loadMainWindow();
    if (!root || !harness.navigateTo(QStringLiteral("plugins.qml")))
        return 1;
    QTest::qWait(500);
    const QString path = out.filePath(QStringLiteral("window_plugins.png"));
    const bool saved = root->grabWindow().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));

    harness.controller().setAppLanguage(1);
    harness.controller().onRequestToChangeLanguage();
    QTest::qWait(300);
    const QString turkishPath = out.filePath(QStringLiteral("window_plugins_tr.png"));
    const bool turkishSaved = root->grabWindow().save(turkishPath);
    std::printf("%s %s\n", turkishSaved ? "wrote" : "FAILED", qPrintable(turkishPath));
    return ok && saved && turkishSaved ? 0 : 1;
}
