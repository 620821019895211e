// The measurements and recording pages in a QML engine with the real controller and
// settings store, without a device: what the pages do with settings, flags and samples.
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDateTime>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <cmath>

namespace {

// Builds the six-byte frame that a filter change is expected to send. The channel goes into byte 1
// as a single bit and the filter index into byte 5. Channel 3 with filter 0 gives 1 << 2 = 4, so
// the frame is 06 04 00 00 00 00. Channels count from 1; a 0 would make the shift negative.
QByteArray filterFrame(int channel, int filter)
{
    // Twelve hex digits make six bytes, so the writes to index 1 and index 5 below stay inside the
    // array.
    QByteArray frame = QByteArray::fromHex("060000000000");
    frame[1] = char(1 << (channel - 1));
    frame[5] = char(filter);
    return frame;
}

// Counts the recorded emissions whose payload equals aFrame byte for byte. Other traffic on the
// same signal is ignored, so a test can ask for exactly one frame, or for none, without knowing
// what else was sent.
int countFrames(const QSignalSpy& aSpy, const QByteArray& aFrame)
{
    int count = 0;
    // QSignalSpy keeps one argument list per emission; the frame is the signal's first argument.
    for (const QList<QVariant>& call : aSpy)
        count += call.at(0).toByteArray() == aFrame ? 1 : 0;
    return count;
}

// Mean luminance (0 to 1) of a window region, and the share of its pixels close to aColor.
struct RegionLook
{
    // Both fields serve first as running sums over the pixels and become averages only at the end
    // of lookOf().
    double luminance = 0.0;
    double shareOf = 0.0;
};

// Visits each pixel of the region once. aRegion is in image pixels, must lie inside the image and
// must hold at least one pixel, because both sums are divided by the pixel count.
RegionLook lookOf(const QImage& aImage, const QRect& aRegion, const QColor& aColor)
{
    RegionLook look;
    int pixels = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=.
    // With top 2 and height 4, bottom() is 5 and rows 2 to 5 are read.
    for (int y = aRegion.top(); y <= aRegion.bottom(); ++y) {
        for (int x = aRegion.left(); x <= aRegion.right(); ++x) {
            const QColor c = aImage.pixelColor(x, y);
            // The three weights add up to 1, so a white pixel contributes 1 and a black one 0.
            look.luminance += (0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF());
            // Sum of the differences in red, green and blue, from 0 for the same colour to 765 for
            // black against white.
            const int distance = std::abs(c.red() - aColor.red()) + std::abs(c.green() - aColor.green())
                                 + std::abs(c.blue() - aColor.blue());
            // The tolerance lets in the blended pixels at the edge of a painted shape when they
            // are near the colour: 19 off in each component gives 57 and counts, 20 off gives 60
            // and does not.
            look.shareOf += distance < 60 ? 1.0 : 0.0;
            ++pixels;
        }
    }
    look.luminance /= pixels;
    look.shareOf /= pixels;
    return look;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, so every test has its own
// controller, engine and window. Most tests set up settings or flags, load a page, change
// something through the controller, the settings or the mouse, and then read the QML objects back
// by object name.
class tst_PagesQml : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The assignment builds the new harness before it drops the old one. As cleanup() has
        // already emptied the pointer, two harnesses never exist side by side.
        m_harness = std::make_unique<PageHarness>();
    }
    void cleanup()
    {
        // Runs after a failed test too. Page items belong to the harness, so pointers a test has
        // looked up must not be kept beyond this point.
        m_harness.reset();
    }

    // At 4 samples per second the device has no digital filters: every selector is disabled
    // and falls back to "Disable", which is stored and sent; leaving 4/s enables them again.
    void filterSelectorsAtFourPerSecond()
    {
        SettingsManager& settings = m_harness->settings();
        // Rate selection 0 leaves the selectors enabled, which gives the test a state to change
        // from. Selection 6 below is the one that locks them.
        settings.setFreq_sel(0);
        for (int n = 1; n <= 4; ++n) {
            settings.setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
            // Channels 1 to 4 get filters 0 to 3. Channel 1 thus starts on "Disable" already,
            // while the other three have to change when the rate does.
            settings.setProperty(qPrintable(QStringLiteral("digital_filter_%1").arg(n)), n - 1);
        }
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QList<QObject*> selectors;
        for (int n = 1; n <= 4; ++n) {
            // The selector has the same object name in each statistics box, so the box is found
            // first and the selector is searched for inside it.
            QObject* selector = PageHarness::find(PageHarness::find(page, QStringLiteral("statisticsBox%1").arg(n)),
                                                  QStringLiteral("filterSelector"));
            QVERIFY(selector);
            QCOMPARE(selector->property("currentIndex").toInt(), n - 1);
            QVERIFY(selector->property("enabled").toBool());
            selectors << selector;
        }

        // Created after the page is loaded and the filters are set, so frames sent during the
        // preparation are not counted.
        QSignalSpy frames(&m_harness->controller(), &MainWindow::serial_write_buffer);
        settings.setFreq_sel(6);
        for (int n = 1; n <= 4; ++n) {
            // Read straight after the setter, without running the event loop: the selectors and
            // the stored settings must have changed by the time setFreq_sel() returns. Only the
            // frames below are given time to arrive.
            QVERIFY(!selectors[n - 1]->property("enabled").toBool());
            QCOMPARE(selectors[n - 1]->property("currentIndex").toInt(), 0);
            QCOMPARE(settings.property(qPrintable(QStringLiteral("digital_filter_%1").arg(n))).toInt(), 0);
        }
        // Channel 1 was already on "Disable": nothing changed there, so nothing is sent for it.
        QTRY_COMPARE(countFrames(frames, filterFrame(2, 0)), 1);
        QTRY_COMPARE(countFrames(frames, filterFrame(3, 0)), 1);
        QTRY_COMPARE(countFrames(frames, filterFrame(4, 0)), 1);
        // Checked after the frames of the other three channels have been seen. Placed earlier, it
        // could pass merely because nothing had been sent yet.
        QCOMPARE(countFrames(frames, filterFrame(1, 0)), 0);

        settings.setFreq_sel(3);
        QVERIFY(selectors[1]->property("enabled").toBool());
        // The selector still follows its setting after having been forced.
        settings.setDigital_filter_2(3);
        // In QML a plain assignment to a bound property ends the binding. This shows that forcing
        // the index to 0 has not cut the selector off from its setting.
        QCOMPARE(selectors[1]->property("currentIndex").toInt(), 3);
        QTRY_COMPARE(countFrames(frames, filterFrame(2, 3)), 1);
    }

    // Changes the settings after the page is loaded as well as before, so the boxes must follow
    // them live and not just read them once. An empty channel name falls back to "Ch1".
    void statisticsBoxesFollowChannelsAndTexts()
    {
        SettingsManager& settings = m_harness->settings();
        settings.setAin_enable_1(true);
        settings.setAin_enable_2(false);
        settings.setAn_in1_name(QString());
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* box1 = PageHarness::item(page, QStringLiteral("statisticsBox1"));
        QQuickItem* box2 = PageHarness::item(page, QStringLiteral("statisticsBox2"));
        QVERIFY(box1 && box2);
        QVERIFY(box1->isVisible());
        QVERIFY(!box2->isVisible());
        QCOMPARE(box1->property("boxName").toString(), QStringLiteral("Ch1"));
        settings.setAn_in1_name(QStringLiteral("Load"));
        QCOMPARE(box1->property("boxName").toString(), QStringLiteral("Load"));
        settings.setAin_enable_2(true);
        QVERIFY(box2->isVisible());

        // Each list is indexed by channel number minus 1. The texts in use all differ, so a value
        // that lands in the wrong box or the wrong field is noticed.
        StatisticsData data;
        data.channelValues = QStringList{QStringLiteral("1.0000 V"), QStringLiteral("2.0000 V"), QString(), QString()};
        data.channelMaxs = QStringList{QStringLiteral("1.5000 V"), QStringLiteral("2.5000 V"), QString(), QString()};
        data.channelMins = QStringList{QStringLiteral("0.5000 V"), QStringLiteral("1.5000 V"), QString(), QString()};
        data.channelMeans = QStringList{QStringLiteral("1.2500 V"), QStringLiteral("2.2500 V"), QString(), QString()};
        // Emitted by the test in place of a running measurement. The fields are read on the next
        // lines without waiting, so the page has to handle the signal directly.
        emit m_harness->controller().newStatisticsDataAvailable(data);
        QCOMPARE(PageHarness::find(box2, QStringLiteral("valueField"))->property("text").toString(),
                 QStringLiteral("2.0000 V"));
        QCOMPARE(PageHarness::find(box2, QStringLiteral("maxField"))->property("text").toString(),
                 QStringLiteral("2.5000 V"));
        QCOMPARE(PageHarness::find(box1, QStringLiteral("minField"))->property("text").toString(),
                 QStringLiteral("0.5000 V"));
        QCOMPARE(PageHarness::find(box1, QStringLiteral("meanField"))->property("text").toString(),
                 QStringLiteral("1.2500 V"));
    }

    // "Save to File" is offered only while recording is switched on, and usable only with
    // at least one signal selected for saving and no recording running.
    void recordingButtons()
    {
        SettingsManager& settings = m_harness->settings();
        // Recording and all five save flags are switched off first, so that the steps below turn
        // on one condition at a time.
        settings.setRecord_enable(false);
        settings.setSave_ain1_enable(false);
        settings.setSave_ain2_enable(false);
        settings.setSave_ain3_enable(false);
        settings.setSave_ain4_enable(false);
        settings.setSave_temperature_enable(false);
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* save = PageHarness::item(page, QStringLiteral("saveToFileButton"));
        QQuickItem* stop = PageHarness::item(page, QStringLiteral("stopSavingButton"));
        QQuickItem* lamp = PageHarness::item(page, QStringLiteral("recordingLamp"));
        QQuickItem* reason = PageHarness::item(page, QStringLiteral("saveToFileReason"));
        QVERIFY(save && stop && lamp && reason);
        QVERIFY(!save->isVisible());
        QVERIFY(!stop->isVisible());
        QVERIFY(!reason->isVisible());

        settings.setRecord_enable(true);
        QVERIFY(save->isVisible());
        QVERIFY(stop->isVisible());
        QVERIFY(!save->isEnabled());
        QVERIFY(!stop->isEnabled());
        // A disabled "Save to File" says why.
        QVERIFY(reason->isVisible());

        // The temperature alone is enough to enable the button. It is then switched off again
        // before channel 3 is selected, to show that one analog channel is enough as well.
        settings.setSave_temperature_enable(true);
        QVERIFY(save->isEnabled());
        QVERIFY(!reason->isVisible());
        settings.setSave_temperature_enable(false);
        settings.setSave_ain3_enable(true);
        QVERIFY(save->isEnabled());
        QCOMPARE(lamp->property("color").value<QColor>(), QColor(QStringLiteral("#4D0000")));

        // Sets just the flag that the page watches; the test does not go through "Save to File"
        // here. The lamp turns from dark to full red.
        m_harness->controller().setIsRecordingInProgress(true);
        QVERIFY(!save->isEnabled());
        QVERIFY(stop->isEnabled());
        QCOMPARE(lamp->property("color").value<QColor>(), QColor(Qt::red));
    }

    void notesAreCutAt140Characters()
    {
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QObject* notes = PageHarness::find(page, QStringLiteral("notesArea"));
        QVERIFY(notes);
        // 150 characters in two letters: the cut must leave 100 times "a" and 40 times "b". Were
        // the end kept instead of the beginning, 90 times "a" and 50 times "b" would remain and
        // the comparison would fail.
        const QString text = QString(100, QLatin1Char('a')) + QString(50, QLatin1Char('b'));
        notes->setProperty("text", text);
        QCOMPARE(notes->property("text").toString(), text.left(140));
        // A second, shorter text shows that the field still accepts changes after a cut and leaves
        // text below the limit alone.
        notes->setProperty("text", QStringLiteral("short note"));
        QCOMPARE(notes->property("text").toString(), QStringLiteral("short note"));
    }

    // Pausing keeps the zoom-axis choice and unlocks it; resuming forces "Y".
    void zoomAxisAndSliderFollowPlotting()
    {
        MainWindow& controller = m_harness->controller();
        // Plotting is paused before the page loads, so the page starts with the axis choice
        // unlocked and on "XY".
        controller.setIsPlottingActive(false);
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* zoomX = PageHarness::item(page, QStringLiteral("zoomX"));
        QQuickItem* zoomY = PageHarness::item(page, QStringLiteral("zoomY"));
        QQuickItem* zoomXY = PageHarness::item(page, QStringLiteral("zoomXY"));
        QQuickItem* slider = PageHarness::item(page, QStringLiteral("timeSlider"));
        QVERIFY(zoomX && zoomY && zoomXY && slider);
        QVERIFY(zoomXY->property("checked").toBool());

        // "X" is chosen while paused so that the change to "Y" on resuming is visible.
        zoomX->setProperty("checked", true);
        QCOMPARE(page->property("zoomAxis").toString(), QStringLiteral("X"));

        controller.setIsPlottingActive(true);
        QVERIFY(zoomY->property("checked").toBool());
        QCOMPARE(page->property("zoomAxis").toString(), QStringLiteral("Y"));
        QVERIFY(!zoomX->isEnabled());
        QVERIFY(!slider->isEnabled());
        QCOMPARE(slider->opacity(), 0.35);

        controller.on_start_pushbutton_clicked();  // gives the controller a measurement time
        // Read before pausing, as the slider's range is expected to end at this time.
        const double stopTime = controller.measurementTime();
        controller.setIsPlottingActive(false);
        QVERIFY(zoomY->property("checked").toBool());
        QVERIFY(zoomX->isEnabled());
        QVERIFY(slider->isEnabled());
        QCOMPARE(slider->property("to").toDouble(), stopTime);
        // While paused the slider spans the last 128 seconds before the stop, with its handle at
        // the newest end.
        QCOMPARE(slider->property("from").toDouble(), stopTime - 128);
        QCOMPARE(slider->property("value").toDouble(), stopTime);

        // The date and time label follows the slider while paused.
        QObject* timeLabel = PageHarness::find(page, QStringLiteral("timeLabel"));
        QVERIFY(timeLabel);
        // Lies inside the 128-second range; a slider would clamp a value outside it, and the label
        // would then show another time than the one asked for.
        const double at = stopTime - 100.25;
        slider->setProperty("value", at);
        QCOMPARE(timeLabel->property("text").toString(),
                 controller.dateTimeText(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(at * 1000.0)))));
    }

    // Both languages give the date and the time with its seconds.
    void dateTimeTextHasSecondsInBothLanguages()
    {
        MainWindow& controller = m_harness->controller();
        // The day 21 occurs neither in the year 2026 nor in 16:50:14, so finding "21" in the text
        // means that the day is really there. The layout of the date is left open, since it may
        // differ between the languages.
        const QDateTime when(QDate(2026, 7, 21), QTime(16, 50, 14));
        for (int language : {0, 1}) {
            m_harness->settings().setAppLanguage(language);
            const QString text = controller.dateTimeText(when);
            QVERIFY2(text.endsWith(QStringLiteral(" 16:50:14")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("21")), qPrintable(text));
        }
    }

    // Samples reach all five plots (the hidden ones too); the cover hides the page while no
    // device is connected.
    void samplesReachEveryPlot()
    {
        MainWindow& controller = m_harness->controller();
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* cover = PageHarness::item(page, QStringLiteral("notConnectedCover"));
        QVERIFY(cover);
        // Compared with the controller's own state, so the test does not assume how the flag
        // starts.
        QCOMPARE(cover->isVisible(), !controller.isDeviceConnected());
        controller.setIsDeviceConnected(true);
        QVERIFY(!cover->isVisible());

        const QStringList plotNames{QStringLiteral("plotCh1"), QStringLiteral("plotCh2"), QStringLiteral("plotCh3"),
                                    QStringLiteral("plotCh4"), QStringLiteral("plotAll")};
        for (const QString& name : plotNames) {
            // Starts as the opposite of the expected answer, so a call that leaves the value
            // untouched fails the test. The second loop does the same with false.
            bool hasData = true;
            QVERIFY(QMetaObject::invokeMethod(PageHarness::find(page, name), "checkIfDataExistsInGraph",
                                              Q_RETURN_ARG(bool, hasData)));
            QVERIFY(!hasData);
        }
        DeviceStreamData sample;
        sample.timeOfMeasurement = 1790000000.0;
        sample.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
        // One sample carries a value for each of the four channels. None of the tabs is switched
        // here, so plots on tabs that are not showing must take it too.
        emit controller.newValueReceived(sample);
        for (const QString& name : plotNames) {
            bool hasData = false;
            QVERIFY(QMetaObject::invokeMethod(PageHarness::find(page, name), "checkIfDataExistsInGraph",
                                              Q_RETURN_ARG(bool, hasData)));
            QVERIFY2(hasData, qPrintable(name));
        }
        controller.setIsDeviceConnected(false);
        QVERIFY(cover->isVisible());
    }

    // The "All" plot names its graphs after the channels and shows those whose box is checked.
    void allPlotFollowsShowBoxesAndNames()
    {
        SettingsManager& settings = m_harness->settings();
        settings.setAn_in1_name(QStringLiteral("Load"));
        // An empty name falls back to "Channel 2" in this plot's list, unlike the statistics
        // boxes, which use the short "Ch" form.
        settings.setAn_in2_name(QString());
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QObject* plotAll = PageHarness::find(page, QStringLiteral("plotAll"));
        QQuickItem* box2 = PageHarness::item(page, QStringLiteral("showChannel2"));
        QVERIFY(plotAll && box2);
        QVERIFY(!box2->isVisible());
        PageHarness::find(page, QStringLiteral("plotTabs"))->setProperty("currentIndex", 4);
        // The row is laid out when the next frame is prepared.
        QSignalSpy frame(&m_harness->window(), &QQuickWindow::frameSwapped);
        // Requests a frame explicitly: frameSwapped might not come by itself if the scene had
        // nothing new to draw. The spy already exists by then, so the frame cannot be missed.
        m_harness->window().update();
        QVERIFY(frame.wait());
        QVERIFY(box2->isVisible());
        // Taken after the layout, because before it the position would not be the final one. The
        // same point serves all three clicks.
        const QPoint box2Centre = box2->mapToScene(QPointF(box2->width() / 2, box2->height() / 2)).toPoint();

        // While no device is connected the cover takes every click.
        QTest::mouseClick(&m_harness->window(), Qt::LeftButton, Qt::NoModifier, box2Centre);
        QVERIFY(box2->property("checked").toBool());
        m_harness->controller().setIsDeviceConnected(true);
        QTest::mouseClick(&m_harness->window(), Qt::LeftButton, Qt::NoModifier, box2Centre);
        QVERIFY(!box2->property("checked").toBool());
        QStringList names;
        QVERIFY(QMetaObject::invokeMethod(plotAll, "getSignalNamesModel", Q_RETURN_ARG(QStringList, names)));
        // The unticked channel 2 drops out of the list while the others keep their order; "All
        // Signals" closes it.
        QCOMPARE(names, (QStringList{QStringLiteral("Load"), QStringLiteral("Channel 3"), QStringLiteral("Channel 4"),
                                     QStringLiteral("All Signals")}));

        // Renamed while channel 2 is hidden, so the next list has to show both the channel's
        // return to its old place and the new name.
        settings.setAn_in3_name(QStringLiteral("Temp"));
        QTest::mouseClick(&m_harness->window(), Qt::LeftButton, Qt::NoModifier, box2Centre);
        QVERIFY(QMetaObject::invokeMethod(plotAll, "getSignalNamesModel", Q_RETURN_ARG(QStringList, names)));
        QCOMPARE(names, (QStringList{QStringLiteral("Load"), QStringLiteral("Channel 2"), QStringLiteral("Temp"),
                                     QStringLiteral("Channel 4"), QStringLiteral("All Signals")}));
    }

    // The dialog's choice reaches the plot of the current tab, which writes the picture.
    void savedPictureComesFromTheCurrentPlot()
    {
        MainWindow& controller = m_harness->controller();
        controller.setIsDeviceConnected(true);
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        DeviceStreamData sample;
        sample.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
        // Fifty samples 0.01 s apart, the last 0.49 s after the first, give the plot a curve to
        // draw.
        for (int i = 0; i < 50; ++i) {
            sample.timeOfMeasurement = 1790000000.0 + i * 0.01;
            emit controller.newValueReceived(sample);
        }
        controller.setIsPlottingActive(false);
        PageHarness::find(page, QStringLiteral("plotTabs"))->setProperty("currentIndex", 4);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QObject* viewModel = page->property("viewModel").value<QObject*>();
        QVERIFY(viewModel);
        // The name is passed as a file URL without a suffix, as "all". The chosen filter "Bitmap
        // (*.bmp)" has to supply the ending, so the picture is looked for as all.bmp.
        QVERIFY(QMetaObject::invokeMethod(viewModel, "processFileName",
                                          Q_ARG(QString, QUrl::fromLocalFile(dir.filePath(QStringLiteral("all"))).toString()),
                                          Q_ARG(QString, QStringLiteral("Bitmap (*.bmp)"))));
        // Loading the file checks more than its existence: the image is null when the file is
        // missing and also when it cannot be decoded.
        QImage picture(dir.filePath(QStringLiteral("all.bmp")));
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(1024, 768));
    }

    // The channel boxes follow the channel enable settings; switching a channel off clears its
    // save flag for good, the rest of the selection stays.
    // Ticked and unticked never look alike: in both themes a ticked box is a filled square
    // (far darker than the empty one) carrying a mark in the button text colour.
    void checkBoxPictureShowsItsState()
    {
        SettingsManager& settings = m_harness->settings();
        QQuickItem* page = m_harness->loadPage(QStringLiteral("recordNOX.qml"));
        QVERIFY(page);
        QObject* theme = m_harness->theme();
        QQuickItem* box = PageHarness::item(page, QStringLiteral("enableRecordingBox"));
        QVERIFY(theme && box);
        auto* indicator = box->property("indicator").value<QQuickItem*>();
        QVERIFY(indicator);
        for (int themeIndex : {0, 1}) {
            settings.setUi_themeIndex(themeIndex);
            // The colours must belong to the new theme before they are read, so the test waits for
            // the theme to take over the setting.
            QTRY_COMPARE(theme->property("themeIndex").toInt(), themeIndex);
            const QColor mark = theme->property("buttonText").value<QColor>();
            // Inside the border.
            const QRect region = indicator->mapRectToScene(QRectF(2, 2, indicator->width() - 4, indicator->height() - 4))
                                     .toAlignedRect();
            // Each call grabs the window anew, so it can be used both for polling and for
            // measuring. The region leaves out 2 units on each side: an indicator 20 wide is
            // measured over 16.
            const auto look = [&] { return lookOf(m_harness->window().grabWindow(), region, mark); };
            // Forced to unticked first, because the previous round of the loop ends with the box
            // ticked.
            box->setProperty("checked", false);
            const RegionLook unticked = look();
            box->setProperty("checked", true);
            // The mark is painted on a frame of its own.
            QTRY_VERIFY2(look().shareOf > 0.05, qPrintable(QStringLiteral("theme %1: no mark").arg(themeIndex)));
            const RegionLook ticked = look();
            // The difference is signed, so the ticked box has to be the darker one: 0.9 unticked
            // against 0.4 ticked passes with 0.5, while 0.8 against 0.5 fails with 0.3.
            QVERIFY2(unticked.luminance - ticked.luminance > 0.4,
                     qPrintable(QStringLiteral("theme %1: ticked %2, unticked %3")
                                    .arg(themeIndex).arg(ticked.luminance).arg(unticked.luminance)));
            // A mark, not a ring or a remainder of the empty box.
            QVERIFY2(ticked.shareOf < 0.4, qPrintable(QString::number(ticked.shareOf)));
        }
    }

    // Channels 1 and 3 start switched on and channel 2 off, all three with their save flag set.
    // Channel 2 therefore shows a flag that is stored but not displayed, and channel 3 is the one
    // switched off and on again later.
    void recordingPageChannelBoxes()
    {
        SettingsManager& settings = m_harness->settings();
        settings.setRecord_enable(true);
        settings.setAin_enable_1(true);
        settings.setAin_enable_2(false);
        settings.setAin_enable_3(true);
        settings.setSave_ain1_enable(true);
        settings.setSave_ain2_enable(true);
        settings.setSave_ain3_enable(true);
        QQuickItem* page = m_harness->loadPage(QStringLiteral("recordNOX.qml"));
        QVERIFY(page);
        QQuickItem* box1 = PageHarness::item(page, QStringLiteral("saveChannelBox1"));
        QQuickItem* box2 = PageHarness::item(page, QStringLiteral("saveChannelBox2"));
        QQuickItem* box3 = PageHarness::item(page, QStringLiteral("saveChannelBox3"));
        QQuickItem* group = PageHarness::item(page, QStringLiteral("signalSelectionGroup"));
        QVERIFY(box1 && box2 && box3 && group);

        QVERIFY(box1->isEnabled());
        QVERIFY(box1->property("checked").toBool());
        QVERIFY(!box2->isEnabled());
        QVERIFY(!box2->property("checked").toBool());  // shown unchecked while its channel is off

        settings.setAin_enable_3(false);
        QVERIFY(!box3->isEnabled());
        QVERIFY(!settings.save_ain3_enable());
        QVERIFY(!box3->property("checked").toBool());
        settings.setAin_enable_3(true);
        QVERIFY(box3->isEnabled());
        // Switching the channel back on makes the box usable but does not restore the tick; the
        // user has to select the channel again. Channel 1 is checked next to show that its flag
        // was not touched.
        QVERIFY(!settings.save_ain3_enable());
        QVERIFY(settings.save_ain1_enable());

        // A click flips the setting and the box follows it.
        QTest::mouseClick(&m_harness->window(), Qt::LeftButton, Qt::NoModifier,
                          box3->mapToScene(QPointF(10, box3->height() / 2)).toPoint());
        QVERIFY(settings.save_ain3_enable());
        QVERIFY(box3->property("checked").toBool());
        // Changed through the settings after the click, to show that the click has not ended the
        // box's link to its setting.
        settings.setSave_ain3_enable(false);
        QVERIFY(!box3->property("checked").toBool());

        // Switching recording off hides the selection but keeps it.
        QObject* enableBox = PageHarness::find(page, QStringLiteral("enableRecordingBox"));
        QVERIFY(enableBox);
        QVERIFY(group->isVisible());
        settings.setRecord_enable(false);
        QVERIFY(!enableBox->property("checked").toBool());
        QVERIFY(!group->isVisible());
        QVERIFY(settings.save_ain1_enable());

        QObject* temperature = PageHarness::find(page, QStringLiteral("saveTemperatureBox"));
        QVERIFY(temperature);
        // Set as a property and not clicked, so the page has to store the setting on a change of
        // the checked state itself.
        temperature->setProperty("checked", true);
        QVERIFY(settings.save_temperature_enable());
    }

private:
    std::unique_ptr<PageHarness> m_harness;
};

// Supplies main() with the application object, which has to exist before the harness creates its
// engine and window.
QTEST_MAIN(tst_PagesQml)
#include "tst_pages_qml.moc"
