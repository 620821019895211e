#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <memory>

class AppVMProvider;
class MainWindow;
class MainWindowVM;
class QObject;
class QQmlApplicationEngine;
class QQuickItem;
class SettingsManager;

// The program's interface as start-up builds it: the real controller, the view-model provider
// and the engine on the root document, shown off-screen. Items are found by objectName and
// driven with real mouse events.
class UiHarness
{
public:
    UiHarness();
    ~UiHarness();

    // Loads the root document and waits until its window is exposed.
    bool start();

    MainWindow* controller() const { return m_controller.get(); }
    AppVMProvider* provider() const { return m_provider.get(); }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    QQuickWindow* window() const { return m_window; }
    MainWindowVM* viewModel() const;
    SettingsManager* settings() const;

    // The first object below the window with that objectName (pages and popups included).
    QObject* find(const QString& aObjectName) const;
    QQuickItem* item(const QString& aObjectName) const;
    // The same below one item, for names that several pages use.
    QQuickItem* itemIn(QQuickItem* aScope, const QString& aObjectName) const;
    // A mouse click in the middle of the item, if it is visible and on screen.
    bool click(const QString& aObjectName);
    bool clickItem(QQuickItem* aItem);

    // Types the calibration page's first-use password and confirms it, as a user unlocks the page.
    bool unlockCalibration();

    QString currentPage() const;
    bool isWindowEnabled() const;
    // Switches the language the way the settings page does.
    void setLanguage(int aLanguage);

private:
    std::unique_ptr<MainWindow> m_controller;
    std::unique_ptr<AppVMProvider> m_provider;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};
