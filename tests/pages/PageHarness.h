#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

class AppVMProvider;
class MainWindow;
class QQmlEngine;
class SettingsManager;

// The program's interface objects without the main window document: the real controller,
// the view-model provider and a QML engine set up as at start-up, with one offscreen window
// into which pages from the resources are loaded. Destroys them in the program's order
// (pages and engine, provider, controller).
class PageHarness
{
public:
    PageHarness();
    ~PageHarness();

    MainWindow& controller() { return *m_controller; }
    SettingsManager& settings();
    QQmlEngine& engine() { return *m_engine; }
    QQuickWindow& window() { return *m_window; }

    // Creates the page document (for example "measurements.qml") in the window, sized to it.
    // Returns null and records a test failure when the document does not load.
    QQuickItem* loadPage(const QString& aDocumentName);

    // The program's root document "qrc:/mainWindow.qml" (its own window), as start-up loads
    // it; null and a test failure when it does not load.
    QQuickWindow* loadMainWindow();
    // Asks the root document to show a page, as a menu click does.
    bool navigateTo(const QString& aDocumentName);
    // The page object the root document created for aDocumentName, if any.
    QQuickItem* mainWindowPage(const QString& aDocumentName);

    // The Theme singleton, with the settings store injected as the main window does.
    QObject* theme();

    // The first object named aObjectName below aRoot, looked up through both the object
    // tree and the visual item tree (items made by a Repeater hang only in the latter).
    static QObject* find(QObject* aRoot, const QString& aObjectName);
    static QQuickItem* item(QObject* aRoot, const QString& aObjectName)
    {
        return qobject_cast<QQuickItem*>(find(aRoot, aObjectName));
    }

private:
    std::unique_ptr<MainWindow> m_controller;
    std::unique_ptr<AppVMProvider> m_provider;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<QPointer<QQuickItem>> m_pages;
    QPointer<QQuickWindow> m_root;
};
