/*
 * Starts a single instance of the program, builds the main window object, the view models and the
 * QML engine as locals of main(), and runs the event loop. The order of construction is also the
 * order of dependence: the engine is destroyed before the view models and the main window that its
 * documents reach, and the run guard goes last. An outside request to end is routed to the main
 * window, which closes once a firmware update has ended.
 */
#include "AppFont.h"
#include "MessageHandlerNOX.h"
#include "RootDocumentGuard.h"
#include "RunGuard.h"
#include "platform/KeepAwake.h"
#include "qml/SceneGraphStartup.h"
#include "platform/TerminationRequest.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/AppVMProvider.h"
#include "viewmodels/QmlModules.h"

#include <QApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QUrl>

#include <cstdio>

namespace {
constexpr char kOrganisationName[] = "Telmora_Measurement_Technologies";
constexpr char kApplicationName[] = "KORVEX-4";
constexpr char kExecutableName[] = "KORVEX-4";
constexpr char kRootDocument[] = "qrc:/mainWindow.qml";

} // namespace

int main(int argc, char* argv[])
{
    // Taken before QApplication exists, so a refused second start ends without building a GUI.
    RunGuard guard(RunGuard::keyForThisProcess(QString::fromLatin1(RunGuard::kProgramKey)));
    if (!guard.tryToRun()) {
        if (guard.lastOutcome() == RunGuard::Outcome::SystemError) {
            // Written straight to stderr, as the message handler is installed further down.
            std::fprintf(stderr, "KORVEX-4: single-instance check failed: %s\n",
                         qPrintable(guard.errorText()));
            return 2;
        }
        return 0;
    }

    MessageHandlerNOX messageHandler;

    QApplication app(argc, argv);
    // Set before MainWindow is built, because QSettings and QStandardPaths derive default
    // locations from these names.
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    // Qt Quick Controls takes a style only before its first control is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    SceneGraphStartup::chooseBackend();

    KeepAwake keepAwake;
    // A request from outside to end (SIGTERM, Ctrl+C) takes the same path as closing the window;
    // one that arrives during start-up is handled once the event loop runs.
    TerminationRequest termination;

    MainWindow mainWindow;
    mainWindow.setExecutableName(QString::fromLatin1(kExecutableName));
    AppFont::apply(mainWindow.settingsManager()->ui_fontFamily(), mainWindow.settingsManager()->ui_fontSizeMultiplier());
    QObject::connect(&mainWindow, &MainWindow::shutDownRunGuard, &guard, &RunGuard::onRequestForShutDown);
    AppVMProvider appVMProvider(&mainWindow);

    QQmlApplicationEngine engine;
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/Theme.qml")), "ThemeModule", 1, 0, "Theme");
    registerQmlModules();
    engine.addImportPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qml")));
    engine.rootContext()->setContextProperty(QStringLiteral("appVMProvider"), &appVMProvider);
    mainWindow.setQmlEngine(&engine);
    mainWindow.onRequestToChangeLanguage();

    QObject::connect(&termination, &TerminationRequest::requested, &mainWindow, [&mainWindow] {
        mainWindow.closeWhenFirmwareUpdateEnded([&mainWindow] {
            mainWindow.onExitGUIHandler();
            mainWindow.finalizeClosing();
        });
    });

    const QUrl rootUrl(QString::fromLatin1(kRootDocument));
    // Hooked up before load(), which handles a qrc document at once; a failure signal would
    // otherwise be missed.
    RootDocumentGuard::exitOnLoadFailure(engine, rootUrl);
    engine.load(rootUrl);

    return app.exec();
}
