// Renders the calibration page offscreen, locked and unlocked, with a status table, in the
// dark and the light theme, as PNG files for a visual check.
// Usage: calibration_screenshots <output folder>
#include "calibration/DeviceStatus.h"
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace {

// Writes the window's present content to a PNG and reports the result on stdout. The wait runs the
// event loop, so that property changes made just before the call can reach the picture.
bool save(QQuickWindow& aWindow, const QString& aPath)
{
    QTest::qWait(200);
    const bool ok = aWindow.grabWindow().save(aPath);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(aPath));
    return ok;
}

// A frame as a device after a watchdog reset with a few SPI resyncs would send it.
QByteArray sampleStatusFrame()
{
    QByteArray frame = QByteArray::fromHex("AAAA43" "0193" "00000008" "00000003" "00000000" "00000000"
                                           "0000000C" "00000001" "04" "1A2B" "5555");
    return frame;
}

} // namespace

// Takes the page through its states in a fixed order, one picture for each. State carries over:
// the theme set last, the unlocking and the status table stay in the later pictures. The exit code
// is 0 only if every step succeeded.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.absolutePath());

    PageHarness harness;
    MainWindow& controller = harness.controller();
    SettingsManager& settings = harness.settings();
    controller.setIsDeviceConnected(true);
    QQuickItem* page = harness.loadPage(QStringLiteral("calibration.qml"));
    if (!page)
        return 1;
    QObject* viewModel = page->property("viewModel").value<QObject*>();

    // Collected with &=, which always evaluates its right side, so one failed picture does not
    // stop the ones after it.
    bool ok = true;
    const QString themes[] = {QStringLiteral("dark"), QStringLiteral("light")};
    // The index serves both as the theme setting and as the file name. The loop ends on 1, so the
    // disconnected picture that follows is in the light theme.
    for (int theme = 0; theme <= 1; ++theme) {
        settings.setUi_themeIndex(theme);
        ok &= save(harness.window(), out.filePath(QStringLiteral("calibration_locked_%1.png").arg(themes[theme])));
    }
    controller.setIsDeviceConnected(false);
    ok &= save(harness.window(), out.filePath(QStringLiteral("calibration_disconnected_light.png")));
    controller.setIsDeviceConnected(true);

    bool unlocked = false;
    // Called by name through the meta-object. If the call itself fails, unlocked stays false and
    // the program ends with an error code.
    QMetaObject::invokeMethod(viewModel, "unlock", Q_RETURN_ARG(bool, unlocked), Q_ARG(QString, QStringLiteral("kqz1357")));
    ok &= unlocked;
    for (int theme = 0; theme <= 1; ++theme) {
        settings.setUi_themeIndex(theme);
        ok &= save(harness.window(), out.filePath(QStringLiteral("calibration_unlocked_%1.png").arg(themes[theme])));
    }
    // The signal is emitted directly with rows built from the sample frame, so no device and no
    // query are needed.
    emit controller.deviceStatusRowsReady(DeviceStatus::rows(sampleStatusFrame()));
    for (int theme = 0; theme <= 1; ++theme) {
        settings.setUi_themeIndex(theme);
        ok &= save(harness.window(), out.filePath(QStringLiteral("calibration_status_%1.png").arg(themes[theme])));
    }
    // Functions written in QML take their arguments as QVariant, hence the wrapping.
    QMetaObject::invokeMethod(page, "showResult", Q_ARG(QVariant, QStringLiteral("UPLOAD CALIBRATION")),
                              Q_ARG(QVariant, QStringLiteral("Calibration uploaded and verified by read-back (temporary - "
                                                             "RAM only).\nVerify your measurements, then use SAVE TO "
                                                             "DEVICE FLASH\nto make it permanent.")));
    ok &= save(harness.window(), out.filePath(QStringLiteral("calibration_result_light.png")));
    // The save refused because the device restarted since the upload, in English and in Turkish.
    const char* languages[] = {"english", "turkish"};
    // The language is switched before tr() is called, so the message passed to the signal is
    // already in the new language.
    for (int language = 0; language <= 1; ++language) {
        settings.setAppLanguage(language);
        controller.onRequestToChangeLanguage();
        emit controller.calibrationSaveFinished(
            false, MainWindow::tr("The device no longer holds the verified calibration\n(it may have restarted since "
                                  "the upload). Nothing was saved;\nupload the calibration file again, then save."));
        ok &= save(harness.window(),
                   out.filePath(QStringLiteral("calibration_save_refused_%1.png").arg(QLatin1String(languages[language]))));
    }
    // Any failed picture or a refused unlock gives exit code 1.
    return ok ? 0 : 1;
}
