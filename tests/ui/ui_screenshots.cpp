// Renders every page of the interface in both themes and both languages to PNG files:
//   ui_screenshots <output folder> [font size in %]
// With a font size the window has the program's smallest size, 1200 by 719.
// File names: <theme>_<language>_<page>.png, plus the connection and warning dialogs.

#include "ui/UiHarness.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

namespace {
// Visited in this order. Every name has to end in .qml, because main() cuts four characters to get
// the image name.
const char* const kPages[] = {"analogInputs.qml", "measurements.qml", "recordNOX.qml", "postProcessing.qml",
                              "appSettings.qml", "updates.qml", "about.qml", "calibration.qml"};

// Returns false when the grab gives no image or the file cannot be written. It prints the path
// either way, to stdout or stderr.
bool save(QQuickWindow* aWindow, const QString& aPath)
{
    // Two frames: the first lays out what the page change or theme switch touched.
    QTest::qWait(120);
    const QImage image = aWindow->grabWindow();
    if (image.isNull() || !image.save(aPath)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(aPath));
        return false;
    }
    std::printf("%s\n", qPrintable(aPath));
    return true;
}
} // namespace

// Exit code 2 means a missing argument or a folder that cannot be created, 1 a failed start or at
// least one failed image, and 0 that all were written.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.absolutePath()))
        return 2;

    UiHarness ui;
    if (!ui.start())
        return 1;
    QQuickWindow* window = ui.window();
    // Leaves a maximized or full-screen state first, in which a size set by resize() would not
    // hold.
    window->setVisibility(QWindow::Windowed);
    window->resize(1280, 800);
    if (argc > 2) {
        ui.settings()->setUi_fontSizeMultiplier(QString::fromLocal8Bit(argv[2]).toInt());
        window->resize(1200, 719);
    }

    // The &= still calls save() after a failure, so one bad image does not stop the rest. A full
    // run writes 2 themes x 2 languages x 11 images = 44.
    bool ok = true;
    for (int theme : {0, 1}) {
        ui.settings()->setProperty("ui_themeIndex", theme);
        for (int language : {0, 1}) {
            ui.setLanguage(language);
            const QString prefix = QStringLiteral("%1_%2_").arg(theme == 1 ? "light" : "dark",
                                                                 language == 1 ? "tr" : "en");
            for (const char* page : kPages) {
                QMetaObject::invokeMethod(window, "navigateToPage", Q_ARG(QVariant, QString::fromLatin1(page)));
                QString name = QString::fromLatin1(page);
                // Turns analogInputs.qml into analogInputs, which gives dark_en_analogInputs.png
                // for theme 0 and language 0.
                name.chop(4);
                ok &= save(window, out.filePath(prefix + name + QStringLiteral(".png")));
            }

            QObject* connectDialog = ui.find(QStringLiteral("connectDialog"));
            QMetaObject::invokeMethod(connectDialog, "open");
            ok &= save(window, out.filePath(prefix + QStringLiteral("dialog_connect.png")));
            // Closed before the warning appears, so that the two dialogs do not end up in one
            // picture.
            QMetaObject::invokeMethod(connectDialog, "close");

            emit ui.controller()->showWarningMessage(QObject::tr("Warning"),
                                                     QStringLiteral("Please first plug a measurement device\n to your computer."));
            ok &= save(window, out.filePath(prefix + QStringLiteral("dialog_warning.png")));
            QMetaObject::invokeMethod(ui.find(QStringLiteral("warningDialog")), "close");

            emit ui.controller()->toggleWidgetInteraction(false, QStringLiteral("Connecting to device..."));
            ok &= save(window, out.filePath(prefix + QStringLiteral("overlay.png")));
            // Removes the overlay again, or it would cover the pages of the next language and
            // theme.
            emit ui.controller()->toggleWidgetInteraction(true, QString());
        }
    }
    return ok ? 0 : 1;
}
