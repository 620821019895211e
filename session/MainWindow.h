#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>

class QCloseEvent;
class QQmlEngine;

// The session controller: owns the device link and the settings store, runs connections and
// measurements, and reports to the user interface through its signals.
class MainWindow : public QObject
{
    Q_OBJECT
public:
    explicit MainWindow(QObject* parent = nullptr);
    ~MainWindow() override;

    static QString buildStamp();

    QString getGUIVersion() const { return m_guiVersion; }
    void setExecutableName(const QString& name) { m_executableName = name; }
    QString executableName() const { return m_executableName; }
    void setQmlEngine(QQmlEngine* engine);

    // Language held by the settings store: 0 English, 1 Turkish.
    int appLanguage() const { return m_appLanguage; }
    void setAppLanguage(int language) { m_appLanguage = language; }

signals:
    void shutDownRunGuard();

public slots:
    void onExitGUIHandler();
    void finalizeClosing();
    void closeEvent(QCloseEvent* event);
    void restartApplication();
    void onRequestToChangeLanguage();

private:
    void createDataFolders();
    void shutDownSession();

    QString m_guiVersion;
    QString m_executableName;
    QTranslator m_translator;
    QPointer<QQmlEngine> m_qmlEngine;
    int m_appLanguage = 0;
    bool m_translatorInstalled = false;
    bool m_isSessionInitialised = false;
};
