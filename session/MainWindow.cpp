#include "session/MainWindow.h"

#include "platform/AppPaths.h"
#include "platform/ProcessRestart.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QQmlEngine>

MainWindow::MainWindow(QObject* parent)
    : QObject(parent)
    , m_guiVersion(QStringLiteral("4.00"))
{
    createDataFolders();
    qInfo() << "GUI: KORVEX-4 started - version" << m_guiVersion << "- build" << __DATE__ << __TIME__;
}

MainWindow::~MainWindow()
{
    qInfo() << "DTOR --> MainWindow, COMPLETED";
}

QString MainWindow::buildStamp()
{
    return QStringLiteral(__DATE__ " " __TIME__);
}

void MainWindow::createDataFolders()
{
    const struct {
        QString path;
        const char* warning;
    } folders[] = {
        {AppPaths::baseFolder(), "Failed to create base directory:"},
        {AppPaths::dataFolder(), "Failed to create data directory:"},
        {AppPaths::configurationFolder(), "Failed to create configuration directory:"},
        {AppPaths::graphFolder(), "Failed to create graph directory:"},
    };
    for (const auto& folder : folders) {
        if (!QDir(folder.path).exists() && !QDir().mkpath(folder.path))
            qWarning() << folder.warning << folder.path;
    }
}

void MainWindow::setQmlEngine(QQmlEngine* engine)
{
    m_qmlEngine = engine;
}

void MainWindow::onRequestToChangeLanguage()
{
    if (m_appLanguage == 1) {
        if (m_translator.load(QStringLiteral("turkish.qm"), QStringLiteral(":/i18n/"))) {
            QCoreApplication::installTranslator(&m_translator);
            m_translatorInstalled = true;
            qInfo() << "Turkish language loaded.";
        } else {
            qWarning() << "Failed to load language package!";
        }
    } else if (m_appLanguage == 0) {
        QCoreApplication::removeTranslator(&m_translator);
        m_translatorInstalled = false;
    }

    if (m_qmlEngine)
        m_qmlEngine->retranslate();
    else
        qCritical() << "Translation update failed due to qml engine being null.";
}

// The closing work shared by the window's close request and closeEvent.
void MainWindow::shutDownSession()
{
}

void MainWindow::onExitGUIHandler()
{
    qInfo() << "Starting onExitGUIHandler...";
    shutDownSession();
    qInfo() << "Completed onExitGUIHandler.";
}

void MainWindow::finalizeClosing()
{
    qInfo() << "Finalizing the closing process...";
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    qInfo() << "MainWindow::closeEvent";
    shutDownSession();
    if (event)
        event->accept();
}

void MainWindow::restartApplication()
{
    emit shutDownRunGuard();
    onExitGUIHandler();
    QCoreApplication::quit();
    if (m_executableName.isEmpty())
        qFatal("Application executable name could not be obtained!");
    qInfo() << "Restarting the app...";
    if (!ProcessRestart::startNewCopy())
        qWarning() << "Could not re-launch the application.";
}
