#pragma once

#include <QObject>

class MainWindow;
class SettingsManager;
Q_MOC_INCLUDE("settings/SettingsManager.h")

// Shape shared by every view model: a non-owning link to the session controller and access
// to its settings store, which the pages bind to directly.
class ViewModelBase : public QObject
{
    Q_OBJECT

public:
    // The store stays owned by the controller.
    Q_INVOKABLE SettingsManager* settingsManager() const;
    // Tells the user where a saved plot picture went; takes a file URL text or a plain path.
    Q_INVOKABLE void reportGraphSaved(const QString& aFile) const;

protected:
    explicit ViewModelBase(MainWindow* aMainWindow);

    MainWindow* mainWindow() const { return m_mainWindow; }
    bool controllerReportsConnected() const;

private:
    // Not owned: the controller outlives every view model, since the engine that owns them
    // is destroyed first.
    MainWindow* m_mainWindow;
};
