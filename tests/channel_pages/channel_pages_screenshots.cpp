// Renders the analog inputs and application settings pages (and the measurements page at the
// largest font) in the program's smallest window, in both themes and languages, at 100 % and
// 150 % font, as PNG files for a visual check:
//   channel_pages_screenshots <output folder>
// File names: <theme>_<language>_<font>_<page>.png.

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

bool save(QQuickWindow* aWindow, const QString& aPath)
{
    // Keeps the event loop running so that the page change and the new theme, font or language can
    // be drawn before the window is grabbed.
    QTest::qWait(150);
    const QImage image = aWindow->grabWindow();
    // QImage takes the format from the file name's suffix, so the path has to end in .png.
    if (image.isNull() || !image.save(aPath)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(aPath));
        return false;
    }
    std::printf("%s\n", qPrintable(aPath));
    return true;
}

// One channel of each shape: strain gauge, current with shunt, thermocouple, scaled voltage.
void fillChannels(SettingsManager* aStore)
{
    const char* names[] = {"Beam", "Loop", "Oven", "Supply"};
    const char* units[] = {"uE", "mA", "C", "kg"};
    // The three arrays run in step, with channel n at index n - 1: type 2 is the strain gauge, 1
    // the current, 3 the thermocouple and 0 the voltage.
    const int types[] = {2, 1, 3, 0};
    for (int n = 1; n <= 4; ++n) {
        // The property name is put together at run time, for example "ain_enable_3". A misspelt
        // name would not stop the program: setProperty() would just add a dynamic property and the
        // page would show no change.
        aStore->setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
        aStore->setProperty(qPrintable(QStringLiteral("ain_type_%1").arg(n)), types[n - 1]);
        aStore->setProperty(qPrintable(QStringLiteral("an_in%1_name").arg(n)), QString::fromLatin1(names[n - 1]));
        aStore->setProperty(qPrintable(QStringLiteral("an_in%1_unit").arg(n)), QString::fromLatin1(units[n - 1]));
    }
    // The remaining settings belong to single channels, named by the number at the end: the gauge
    // values to 1, the range to 4 and the tare to 2.
    aStore->setBridge_type_1(1);
    aStore->setStrain_type_1(2);
    aStore->setGauge_1(QStringLiteral("2.1"));
    aStore->setTraverse_1(QStringLiteral("0.3"));
    aStore->setYmax_range_4(QStringLiteral("500"));
    aStore->setXmax_range_4(QStringLiteral("10"));
    aStore->setTare_status_2(true);
    aStore->setRecord_enable(true);
}

} // namespace

// Exit code 2 stands for a missing argument or a folder that cannot be created, 1 for an interface
// that does not start or an image that could not be written.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: channel_pages_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.absolutePath()))
        return 2;

    UiHarness ui;
    if (!ui.start())
        return 1;
    QQuickWindow* window = ui.window();
    window->resize(1200, 719);
    fillChannels(ui.settings());
    ui.controller()->setIsDeviceConnected(true);
    // Emits the controller's signal directly, so the pages have fixed readings to show without a
    // device, including a long and a negative one.
    emit ui.controller()->newAnalogInputValuesAvailable(QStringLiteral("1234.5678"), QStringLiteral("4.0012"),
                                                        QStringLiteral("23.1000"), QStringLiteral("-0.0004"));

    bool ok = true;
    // Gives 20 images: four theme and language pairs with two pages each at 100 %, and four with
    // three pages each at 150 %.
    for (int font : {100, 150}) {
        ui.settings()->setUi_fontSizeMultiplier(font);
        for (int theme : {0, 1}) {
            ui.settings()->setUi_themeIndex(theme);
            for (int language : {0, 1}) {
                ui.setLanguage(language);
                const QString prefix = QStringLiteral("%1_%2_%3_").arg(theme == 1 ? "light" : "dark",
                                                                       language == 1 ? "tr" : "en",
                                                                       QString::number(font));
                QStringList pages = {QStringLiteral("analogInputs.qml"), QStringLiteral("appSettings.qml")};
                if (font == 150)
                    pages << QStringLiteral("measurements.qml");
                for (const QString& page : pages) {
                    // The function is called by name with a QVariant, the type in which functions
                    // written in QML take untyped parameters.
                    QMetaObject::invokeMethod(window, "navigateToPage", Q_ARG(QVariant, page));
                    QString name = page;
                    // Cuts off ".qml", so analogInputs.qml in the dark English theme at 100 %
                    // becomes dark_en_100_analogInputs.png.
                    name.chop(4);
                    // save() runs whatever ok holds, so one failed image does not keep the others
                    // from being written; it only changes the exit code.
                    ok &= save(window, out.filePath(prefix + name + QStringLiteral(".png")));
                }
            }
        }
    }
    // Takes back the connected state set above while the harness still exists.
    ui.controller()->setIsDeviceConnected(false);
    return ok ? 0 : 1;
}
