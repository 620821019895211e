// Renders the updates page before, during and after a firmware update against the simulator
// to PNG files (not a test):  update_screenshots <output folder> [light]
//   updates_disconnected.png, updates_idle.png, updates_running.png, updates_done.png,
//   updates_done_page.png

#include "SimBootLoaderSession.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "ui/UiHarness.h"
#include "viewmodels/MainWindowVM.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cstdio>

namespace {
// The wait runs the event loop, which lets a page change or a dialog finish drawing before the
// window is grabbed. An empty grab and a failed write both return false.
bool save(QQuickWindow* aWindow, const QString& aPath)
{
    QTest::qWait(150);
    const QImage image = aWindow->grabWindow();
    if (image.isNull() || !image.save(aPath)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(aPath));
        return false;
    }
    std::printf("%s\n", qPrintable(aPath));
    return true;
}
} // namespace

// Exits with 2 for a missing or unusable output folder, 1 when a step or a picture fails, and 0
// otherwise. The pictures follow one update, so the steps depend on their order.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: update_screenshots <output folder> [light]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.absolutePath()))
        return 2;

    DeviceSimulator sim;
    if (!sim.start())
        return 1;
    // Set before the harness starts, so that the port is in the environment from the beginning.
    qputenv("KORVEX4_PORT", QFile::encodeName(sim.portPath()));
    UiHarness ui;
    if (!ui.start())
        return 1;
    if (argc > 2 && QByteArray(argv[2]) == "light")
        ui.settings()->setProperty("ui_themeIndex", 1);
    MainWindow* controller = ui.controller();
    controller->setFlashToolPath(QStringLiteral(FLUXLOAD_BINARY));
    QQuickWindow* window = ui.window();

    QMetaObject::invokeMethod(window, "navigateToPage", Q_ARG(QVariant, QStringLiteral("updates.qml")));
    bool ok = save(window, out.filePath(QStringLiteral("updates_disconnected.png")));
    ui.viewModel()->connectToDevice(1);
    // A connection alone is not enough: the window also has to be enabled, or the idle picture
    // would show it blocked.
    if (!QTest::qWaitFor([&] { return controller->isDeviceConnected() && ui.isWindowEnabled(); }, 20000))
        return 1;
    // A failed picture is remembered in ok, and the later ones are still taken.
    ok &= save(window, out.filePath(QStringLiteral("updates_idle.png")));

    // Large enough for the download to be caught half way.
    const QString imagePath = out.filePath(QStringLiteral("firmware.bin"));
    QFile image(imagePath);
    if (!image.open(QIODevice::WriteOnly) || image.write(QByteArray(48 * 1024, char(0x5A))) != 48 * 1024)
        return 1;
    image.close();
    QSignalSpy pageMessage(controller, &MainWindow::updatesPageMessage);
    controller->launchFlashTool(imagePath);
    // Waits for two fifths of the total, in whole numbers: of 49152 bytes that is 19661. The check
    // for a total above 0 is needed because 0 >= 0 would hold before the update has begun.
    if (!QTest::qWaitFor([&] { return controller->firmwareUpdateBytesWritten() * 5 >= controller->firmwareUpdateBytesTotal() * 2
                                      && controller->firmwareUpdateBytesTotal() > 0; },
                         60000))
        return 1;
    ok &= save(window, out.filePath(QStringLiteral("updates_running.png")));
    if (!pageMessage.wait(120000))
        return 1;
    ok &= save(window, out.filePath(QStringLiteral("updates_done.png")));
    // The message dialog covers the page, so it is closed for the last picture.
    QMetaObject::invokeMethod(ui.find(QStringLiteral("updatesMessageDialog")), "close");
    ok &= save(window, out.filePath(QStringLiteral("updates_done_page.png")));
    QFile::remove(imagePath);
    sim.stop();
    return ok ? 0 : 1;
}
