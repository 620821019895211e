// The plug-ins' pages in the program's window: the menu entry appears with a plug-in that has a
// page, leads to the plug-in's own page, and the page's controls drive the plug-in.
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QtTest>

class TestPluginPages : public QObject
{
    Q_OBJECT

private slots:
    void menuEntryLeadsToTheStreamPage()
    {
        PageHarness harness;
        harness.controller().setQmlEngine(&harness.engine());
        harness.settings().setAn_in2_name(QStringLiteral("Load"));
        QObject* stream = harness.engine().rootContext()->contextProperty(QStringLiteral("webSocketStream"))
                              .value<QObject*>();
        QVERIFY(stream);

        QQuickWindow* root = harness.loadMainWindow();
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(root));
        // The menu lives in a drawer, whose items hang below the window's root item.
        QQuickItem* windowRoot = root->contentItem()->parentItem() ? root->contentItem()->parentItem()
                                                                  : root->contentItem();
        QTRY_VERIFY(PageHarness::item(windowRoot, QStringLiteral("menu_plugins.qml")));
        QCOMPARE(PageHarness::item(windowRoot, QStringLiteral("menu_plugins.qml_text"))->property("text").toString(),
                 QStringLiteral("Plug-ins"));
        QVERIFY(harness.navigateTo(QStringLiteral("plugins.qml")));
        QQuickItem* page = harness.mainWindowPage(QStringLiteral("plugins.qml"));
        QVERIFY(page);
        // One plug-in with a page: no tabs, its page fills the area.
        QQuickItem* tabs = PageHarness::item(page, QStringLiteral("pluginTabs"));
        QVERIFY(tabs && !tabs->isVisible());
        QQuickItem* streamPage = nullptr;
        QTRY_VERIFY((streamPage = PageHarness::item(page, QStringLiteral("webSocketStreamPage"))));
        // The page hands the channel names to the stream.
        QCOMPARE(stream->property("channelNames").toStringList().value(1), QStringLiteral("Load"));

        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const int port = probe.serverPort();
        probe.close();
        QVERIFY(stream->setProperty("port", port));
        QQuickItem* address = PageHarness::item(streamPage, QStringLiteral("streamAddressText"));
        QVERIFY(address);
        QCOMPARE(address->property("text").toString(), QStringLiteral("ws://127.0.0.1:%1").arg(port));

        // The box switches the stream on and off, and shows what the stream reports.
        QQuickItem* box = PageHarness::item(streamPage, QStringLiteral("streamRunningBox"));
        QVERIFY(box);
        QVERIFY(!box->property("checked").toBool());
        const auto clickBox = [&] {
            QTest::mouseClick(root, Qt::LeftButton, Qt::NoModifier,
                              box->mapToScene(QPointF(12, box->height() / 2)).toPoint());
        };
        clickBox();
        QVERIFY(stream->property("running").toBool());
        QVERIFY(box->property("checked").toBool());
        QQuickItem* portField = PageHarness::item(streamPage, QStringLiteral("streamPortField"));
        QVERIFY(portField && !portField->isEnabled());
        clickBox();
        QVERIFY(!stream->property("running").toBool());
        QVERIFY(!box->property("checked").toBool());
        QVERIFY(portField->isEnabled());
        // Switched on from elsewhere, the box follows.
        QVERIFY(QMetaObject::invokeMethod(stream, "setRunning", Q_ARG(bool, true)));
        QVERIFY(box->property("checked").toBool());
        QVERIFY(QMetaObject::invokeMethod(stream, "setRunning", Q_ARG(bool, false)));
    }
};

QTEST_MAIN(TestPluginPages)
#include "tst_plugin_pages.moc"
