// Renders the measurements page offscreen with a synthetic stream, live and paused with the
// hover read-out, in the dark and the light theme, and the recording page, as PNG files for a
// visual check.
// Usage: page_screenshots <output folder>
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QtMath>

#include <cstdio>

namespace {

// Together with the span this gives 20 * 100 = 2000 samples for each image.
constexpr double kRateHz = 100.0;
constexpr double kSpanSeconds = 20.0;

// Emits the controller's own signals, so whatever is connected to them gets the samples without a
// device.
void feedStream(MainWindow& aController, double aEndTime)
{
    const int count = int(kSpanSeconds * kRateHz);
    for (int i = 0; i < count; ++i) {
        // The samples end one step before aEndTime: for 50 they run from 30.00 to 49.99.
        const double t = aEndTime - kSpanSeconds + i / kRateHz;
        DeviceStreamData sample;
        sample.timeOfMeasurement = t;
        // Sine and cosine waves around a fixed level; the first channel swings between 1.0 and
        // 4.0, the third only between 7.15 and 7.25.
        sample.analogData = {float(2.5 + 1.5 * qSin(t * 0.9)), float(-4.0 + 0.8 * qCos(t * 2.1)),
                             float(7.2 + 0.05 * qSin(t * 7.0)), float(0.6 * qSin(t * 0.35) - 1.0)};
        emit aController.newValueReceived(sample);
    }
    emit aController.send_m_zaman_toNewGUI(aEndTime);
    // The statistics are fixed texts chosen to fit the waves above, not computed from the samples.
    StatisticsData stats;
    stats.channelValues = QStringList{"3.8124 V", "-3.2210 kN", "7.2488 mV/V", "-0.4172 mA"};
    stats.channelMaxs = QStringList{"3.9999 V", "-3.2001 kN", "7.2500 mV/V", "-0.4000 mA"};
    stats.channelMins = QStringList{"1.0003 V", "-4.7999 kN", "7.1500 mV/V", "-1.6000 mA"};
    stats.channelMeans = QStringList{"2.4981 V", "-4.0012 kN", "7.2001 mV/V", "-1.0004 mA"};
    emit aController.newStatisticsDataAvailable(stats);
}

bool save(QQuickWindow& aWindow, const QString& aPath)
{
    // qWait() runs the event loop, so timers and repaints go on before the window is grabbed.
    QTest::qWait(400);  // a few refresh ticks of the plots
    const bool ok = aWindow.grabWindow().save(aPath);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(aPath));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.absolutePath());

    PageHarness harness;
    MainWindow& controller = harness.controller();
    SettingsManager& settings = harness.settings();
    const char* names[] = {"Supply", "Load", "Bridge", "Loop"};
    const char* units[] = {"V", "kN", "mV/V", "mA"};
    // The settings are reached by property name: n = 1 sets ain_enable_1, an_in1_name to "Supply"
    // and an_in1_unit to "V". Names count from 1, the arrays from 0.
    for (int n = 1; n <= 4; ++n) {
        settings.setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
        settings.setProperty(qPrintable(QStringLiteral("an_in%1_name").arg(n)), QString::fromLatin1(names[n - 1]));
        settings.setProperty(qPrintable(QStringLiteral("an_in%1_unit").arg(n)), QString::fromLatin1(units[n - 1]));
    }
    settings.setRecord_enable(true);
    settings.setSave_ain1_enable(true);
    settings.setFreq_sel(3);
    // Matches kRateHz, the rate at which feedStream() spaces its samples.
    controller.setFrequency(100);
    controller.setIsDeviceConnected(true);

    QQuickItem* page = harness.loadPage(QStringLiteral("measurements.qml"));
    if (!page)
        return 1;
    QObject* tabs = PageHarness::find(page, QStringLiteral("plotTabs"));
    QQuickItem* plot = PageHarness::item(page, QStringLiteral("plotCh1"));

    bool ok = true;
    // Theme 0 is saved as dark and 1 as light. Ending on 1 is what leaves the light theme set for
    // the recording page.
    for (int theme = 0; theme <= 1; ++theme) {
        const QString suffix = theme == 0 ? QStringLiteral("dark") : QStringLiteral("light");
        settings.setUi_themeIndex(theme);
        tabs->setProperty("currentIndex", 0);
        controller.setShouldRefreshPlot(true);
        controller.setIsPlottingActive(true);
        // The controller's display timer keeps announcing its measurement time; a start sets it
        // to now, and the synthetic stream ends there.
        controller.on_start_pushbutton_clicked();
        feedStream(controller, controller.measurementTime());
        ok &= save(harness.window(), out.filePath(QStringLiteral("measurements_live_%1.png").arg(suffix)));

        tabs->setProperty("currentIndex", 4);
        ok &= save(harness.window(), out.filePath(QStringLiteral("measurements_live_all_%1.png").arg(suffix)));

        // Back to the first tab, because the pointer is placed over plotCh1 below.
        tabs->setProperty("currentIndex", 0);
        controller.setIsPlottingActive(false);
        controller.setShouldRefreshPlot(false);
        QTest::qWait(100);
        // Mouse events take window coordinates, so a point at 60% of the plot's width and 40% of
        // its height is mapped to the scene first.
        const QPoint inside = plot->mapToScene(QPointF(plot->width() * 0.6, plot->height() * 0.4)).toPoint();
        // Starting 40 pixels to the left makes the second call a real movement within the window,
        // which hover handling depends on.
        QTest::mouseMove(&harness.window(), inside - QPoint(40, 0));
        QTest::mouseMove(&harness.window(), inside);
        ok &= save(harness.window(), out.filePath(QStringLiteral("measurements_paused_hover_%1.png").arg(suffix)));
        // Moves the pointer away, so that the live images of the next theme are not taken with it
        // resting on the plot.
        QTest::mouseMove(&harness.window(), QPoint(2, 2));
    }

    // The recording page, in the light theme left from above.
    page->setVisible(false);
    // Switches the second input off, so this image is taken with a disabled channel among the
    // enabled ones.
    settings.setAin_enable_2(false);
    // If the page does not load, && skips the grab, so no image of an empty window is written.
    ok &= harness.loadPage(QStringLiteral("recordNOX.qml")) != nullptr
          && save(harness.window(), out.filePath(QStringLiteral("recording_light.png")));
    // One failed image is enough for exit code 1, since ok gathers every result; the remaining
    // images are still attempted.
    return ok ? 0 : 1;
}
