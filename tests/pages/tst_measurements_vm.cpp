// The measurements view model against the real controller: picture file names, the
// statistics relay, filter commands and the flags it mirrors.
#include "session/MainWindow.h"
#include "viewmodels/MeasurementsVM.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

// Builds four texts per statistic, numbered by channel. For an empty suffix, channel 2 gets
// "2.0000 V", maximum "2.5000 V", minimum "2.2500 V" and mean "2.3750 V". No two lists share a
// text, so a relay that swapped two lists would fail a comparison.
StatisticsData package(const QString& aSuffix)
{
    StatisticsData data;
    for (int n = 1; n <= 4; ++n) {
        // The dot ends the place marker, so %1 is followed by literal decimals: n = 3 with an
        // empty suffix gives "3.0000 V".
        data.channelValues << QStringLiteral("%1.0000 V%2").arg(n).arg(aSuffix);
        data.channelMaxs << QStringLiteral("%1.5000 V%2").arg(n).arg(aSuffix);
        data.channelMins << QStringLiteral("%1.2500 V%2").arg(n).arg(aSuffix);
        data.channelMeans << QStringLiteral("%1.3750 V%2").arg(n).arg(aSuffix);
    }
    return data;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row where
// there is a _data() function, so flags and held statistics do not carry over from one row to the
// next. The tests drive one side, by calling the view model or emitting a controller signal
// directly, and watch the other side with signal spies. No device is involved.
class tst_MeasurementsVM : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The controller has to exist first, because the view model's constructor takes a pointer
        // to it.
        m_controller = std::make_unique<MainWindow>();
        m_vm = std::make_unique<MeasurementsVM>(m_controller.get());
    }
    void cleanup()
    {
        // Reverse order of init(): the view model was given a raw pointer to the controller, so it
        // goes while that pointer is still valid.
        m_vm.reset();
        m_controller.reset();
    }

    void processFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");

        QTest::newRow("jpeg appended") << "/g/plot" << "JPEG (*.jpg)" << "/g/plot.jpg";
        QTest::newRow("bitmap appended") << "/g/plot" << "Bitmap (*.bmp)" << "/g/plot.bmp";
        QTest::newRow("pdf appended") << "/g/plot" << "PDF (*.pdf)" << "/g/plot.pdf";
        QTest::newRow("png appended") << "/g/plot" << "PNG (*.png)" << "/g/plot.png";
        // A path that already ends in the filter's extension is passed on as it is, without
        // becoming "plot.jpg.jpg".
        QTest::newRow("already there") << "/g/plot.jpg" << "JPEG (*.jpg)" << "/g/plot.jpg";
        // The extension check ignores case, and the user's spelling survives: ".PdF" is neither
        // doubled nor rewritten.
        QTest::newRow("already there, other case") << "/g/plot.PdF" << "PDF (*.pdf)" << "/g/plot.PdF";
        // What counts is the extension of the chosen filter. ".png" is not ".jpg", so it is
        // treated as part of the name and the result is "plot.png.jpg".
        QTest::newRow("other extension kept") << "/g/plot.png" << "JPEG (*.jpg)" << "/g/plot.png.jpg";
        QTest::newRow("unknown filter is png") << "/g/plot" << "TIFF (*.tif)" << "/g/plot.png";
        // Unlike the extension, the filter text is case sensitive: "jpeg (*.jpg)" matches no known
        // filter and ends in the png fallback.
        QTest::newRow("filter compared exactly") << "/g/plot" << "jpeg (*.jpg)" << "/g/plot.png";
        // Combines two rules: an empty filter means png, and the ".PNG" already present satisfies
        // it regardless of case.
        QTest::newRow("empty filter is png") << "/g/plot.PNG" << "" << "/g/plot.PNG";
        // The test is made at the end of the whole path. The ".jpg" inside the folder name must
        // not pass for the file's extension.
        QTest::newRow("dot inside a folder name") << "/g/v1.jpg/plot" << "JPEG (*.jpg)" << "/g/v1.jpg/plot.jpg";
    }
    void processFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QSignalSpy spy(m_vm.get(), &MeasurementsVM::saveGraphOfCurrentPlot);

        m_vm->processFileName(QUrl::fromLocalFile(path).toString(), filter);

        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), expected);
        // The filter is handed on unchanged, even in the rows where it was not recognised and png
        // was used instead.
        QCOMPARE(spy.at(0).at(1).toString(), filter);
    }

    void processFileNameIgnoresAnEmptyPath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        // A web address has no local file path, so it has to end the same way as an empty text: no
        // save request.
        QTest::newRow("not a file url") << QStringLiteral("http://example.invalid/plot.png");
    }
    void processFileNameIgnoresAnEmptyPath()
    {
        QFETCH(QString, url);
        QSignalSpy spy(m_vm.get(), &MeasurementsVM::saveGraphOfCurrentPlot);
        // The filter is a valid one, which leaves the url as the sole reason for the silence.
        m_vm->processFileName(url, QStringLiteral("PNG (*.png)"));
        QCOMPARE(spy.count(), 0);
    }

    // The file dialog hands over a plain path on some platforms: the picture is still saved.
    void processFileNameTakesPlainPaths_data()
    {
        // The first two rows have no scheme, the third is the URL form of the first row's path.
        // Both forms must lead to the same file name.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain path") << "/g/plot" << "/g/plot.png";
        QTest::newRow("plain path with extension") << "/g/plot.PNG" << "/g/plot.PNG";
        QTest::newRow("file url") << "file:///g/plot" << "/g/plot.png";
    }
    void processFileNameTakesPlainPaths()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QSignalSpy spy(m_vm.get(), &MeasurementsVM::saveGraphOfCurrentPlot);
        // The text goes in as it stands, without the URL conversion that processFileName() applies
        // to its rows.
        m_vm->processFileName(chosen, QStringLiteral("PNG (*.png)"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), expected);
    }

    // A failed save reaches the user through the window's warning, naming the file.
    void unsavedPictureIsReported()
    {
        // The spy sits on the controller, not on the view model, because the report has to travel
        // through the window's own warning signal. Argument 1 is the message text.
        QSignalSpy warnings(m_controller.get(), &MainWindow::showWarningMessage);
        m_vm->reportPictureNotSaved(QStringLiteral("/no/such/folder/plot.png"));
        QCOMPARE(warnings.count(), 1);
        QVERIFY(warnings.at(0).at(1).toString().contains(QStringLiteral("plot.png")));
        // The folder in the path does not exist, and the message must give that reason in addition
        // to the file name.
        QVERIFY(warnings.at(0).at(1).toString().contains(QStringLiteral("does not exist")));
    }

    // The save dialog starts in the Graph folder of the data tree.
    void graphFolderIsAFileUrl()
    {
        const QUrl folder(m_vm->getGraphFolderPath());
        // For a URL that is not a local file toLocalFile() returns an empty string, so the scheme
        // is checked before the path.
        QVERIFY(folder.isLocalFile());
        QVERIFY(folder.toLocalFile().endsWith(QStringLiteral("/Telmora_Measurement_Technologies/Graph")));
    }

    // Paused, then the controller sets the plots live again (the page was left and shown
    // again, or a recording started): the page's flag follows, so it shows what the plots do.
    void plotsSetLiveShowAsPlaying()
    {
        // Playing is switched on first so that the pause that follows is a real change, whatever
        // state a new controller starts in.
        m_controller->setIsPlottingActive(true);
        m_vm->set_shouldRefreshPlot(true);
        m_vm->setIsPlottingActive(false);
        m_vm->set_shouldRefreshPlot(false);
        QVERIFY(!m_vm->isPlottingActive());

        // Both spies are created after the pause, so they count the signals of the restart and not
        // those of the preparation above.
        QSignalSpy playing(m_vm.get(), &MeasurementsVM::isPlottingActiveChanged);
        QSignalSpy refresh(m_vm.get(), &MeasurementsVM::shouldRefreshPlotChanged);
        // The restart comes from the controller's side. The view model is not called, so its flag
        // can change here just by following the controller.
        m_controller->on_start_pushbutton_clicked();
        QCOMPARE(refresh.count(), 1);
        QVERIFY(refresh.at(0).at(0).toBool());
        QVERIFY(m_vm->isPlottingActive());
        // Exactly one change signal: restarting must not announce the flag twice on its way
        // through both objects.
        QCOMPARE(playing.count(), 1);
    }

    void statisticsStartEmpty()
    {
        // Four empty strings, not an empty list: a page that reads entry 0 to 3 before the first
        // package finds a valid, blank text.
        const QStringList empty(4, QString());
        QCOMPARE(m_vm->channelValues(), empty);
        QCOMPARE(m_vm->channelMaxs(), empty);
        QCOMPARE(m_vm->channelMins(), empty);
        QCOMPARE(m_vm->channelMeans(), empty);
    }

    // Each list is announced only when it differs from the one held.
    void statisticsSignalOnlyWhatChanged()
    {
        // One spy per list. The sums below check the total, the single counts later show which
        // list was announced.
        QSignalSpy values(m_vm.get(), &MeasurementsVM::channelValuesChanged);
        QSignalSpy maxs(m_vm.get(), &MeasurementsVM::channelMaxsChanged);
        QSignalSpy mins(m_vm.get(), &MeasurementsVM::channelMinsChanged);
        QSignalSpy means(m_vm.get(), &MeasurementsVM::channelMeansChanged);

        const StatisticsData first = package(QString());
        emit m_controller->newStatisticsDataAvailable(first);
        // The held lists were four empty texts, so the first package differs in all four and gives
        // four signals.
        QCOMPARE(values.count() + maxs.count() + mins.count() + means.count(), 4);
        QCOMPARE(m_vm->channelMins(), first.channelMins);

        // The same package again: the lists compare equal by content, so the total stays at 4.
        emit m_controller->newStatisticsDataAvailable(first);
        QCOMPARE(values.count() + maxs.count() + mins.count() + means.count(), 4);

        StatisticsData second = first;
        // Replaces "3.2500 V" of channel 3. A single changed entry must raise the minimum list's
        // count from 1 to 2 and leave the other three at 1.
        second.channelMins[2] = QStringLiteral("-0.0001 V");
        emit m_controller->newStatisticsDataAvailable(second);
        QCOMPARE(mins.count(), 2);
        QCOMPARE(values.count(), 1);
        QCOMPARE(maxs.count(), 1);
        QCOMPARE(means.count(), 1);
        QCOMPARE(m_vm->channelMins().at(2), QStringLiteral("-0.0001 V"));

        // A disabled channel turns its texts empty: same length, different texts.
        StatisticsData third = second;
        // "4.3750 V" becomes empty while the list keeps its four entries, so a comparison by
        // length would miss the change.
        third.channelMeans[3].clear();
        emit m_controller->newStatisticsDataAvailable(third);
        QCOMPARE(means.count(), 2);
        QCOMPARE(mins.count(), 2);

        // A list of another length counts as different.
        StatisticsData fourth = third;
        // Now three entries instead of four, with the remaining three unchanged. A comparison that
        // stopped at the shorter list would miss it.
        fourth.channelValues.removeLast();
        emit m_controller->newStatisticsDataAvailable(fourth);
        QCOMPARE(values.count(), 2);
    }

    void filterChoiceReachesTheDeviceWithTheChannelBit_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QByteArray>("frame");
        // The second byte carries the channel as a bit, 1 << (channel - 1), and the last byte the
        // filter index. Channel 3 with filter 2 gives 04 and 02, hence "060400000002".
        QTest::newRow("ch1 disable") << 1 << 0 << QByteArray::fromHex("060100000000");
        QTest::newRow("ch2 moving average") << 2 << 3 << QByteArray::fromHex("060200000003");
        QTest::newRow("ch3 fir") << 3 << 2 << QByteArray::fromHex("060400000002");
        QTest::newRow("ch4 50 Hz") << 4 << 1 << QByteArray::fromHex("060800000001");
    }
    void filterChoiceReachesTheDeviceWithTheChannelBit()
    {
        QFETCH(int, channel);
        QFETCH(int, filter);
        QFETCH(QByteArray, frame);
        QSignalSpy frames(m_controller.get(), &MainWindow::serial_write_buffer);

        m_vm->notifyDeviceAboutFilterComboBoxCurrentIndexChange(channel, filter);

        // Waits for the frame instead of checking at once, so the test holds whether the frame
        // leaves during the call or later from the event loop.
        QTRY_COMPARE(frames.count(), 1);
        QCOMPARE(frames.at(0).at(0).toByteArray(), frame);
    }

    void filterChoiceForAnotherChannelSendsNothing()
    {
        QSignalSpy frames(m_controller.get(), &MainWindow::serial_write_buffer);
        // Channels run from 1 to 4. Zero would mean a shift by -1, while 5 and 8 would set bits
        // 0x10 and 0x80, which belong to none of the four channels.
        m_vm->notifyDeviceAboutFilterComboBoxCurrentIndexChange(0, 1);
        m_vm->notifyDeviceAboutFilterComboBoxCurrentIndexChange(5, 1);
        m_vm->notifyDeviceAboutFilterComboBoxCurrentIndexChange(8, 1);
        // Gives a frame sent from the event loop time to show up. Without the wait a count of zero
        // would prove nothing about delayed sending.
        QTest::qWait(50);
        QCOMPARE(frames.count(), 0);
    }

    // Writing the flag goes to the controller; the page hears of it exactly once.
    void flagsWriteThroughToTheController()
    {
        QSignalSpy plotting(m_vm.get(), &MeasurementsVM::isPlottingActiveChanged);
        QSignalSpy recording(m_vm.get(), &MeasurementsVM::isRecordingInProgressChanged);
        // The starting value is read, not assumed, so writing its opposite is a change in either
        // case.
        const bool before = m_controller->isPlottingActive();

        m_vm->setIsPlottingActive(!before);
        QCOMPARE(m_controller->isPlottingActive(), !before);
        QCOMPARE(m_vm->isPlottingActive(), !before);
        QCOMPARE(plotting.count(), 1);
        // Writing the value already held must be silent, otherwise the page would react again to a
        // change that did not happen.
        m_vm->setIsPlottingActive(!before);
        QCOMPARE(plotting.count(), 1);

        m_vm->setIsRecordingInProgress(true);
        QVERIFY(m_controller->isRecordingInProgress());
        // A count of 1 also needs the flag to start as false in a new controller, since writing an
        // unchanged value gives no signal.
        QCOMPARE(recording.count(), 1);
    }

    void refreshFlagIsRelayedWithItsValue()
    {
        QSignalSpy refresh(m_vm.get(), &MeasurementsVM::shouldRefreshPlotChanged);
        const bool before = m_controller->shouldRefreshPlot();
        m_vm->set_shouldRefreshPlot(!before);
        QCOMPARE(refresh.count(), 1);
        // The signal carries the new value as its argument. A relay that forwarded the signal with
        // the old value would pass the count and fail here.
        QCOMPARE(refresh.at(0).at(0).toBool(), !before);
        m_vm->set_shouldRefreshPlot(!before);
        QCOMPARE(refresh.count(), 1);
    }

    void samplesAndTimeAreRelayed()
    {
        QSignalSpy samples(m_vm.get(), &MeasurementsVM::newPlotSignalData);
        QSignalSpy times(m_vm.get(), &MeasurementsVM::newUpdateTimeAvailable);
        DeviceStreamData sample;
        // The fractions .125 and .5 and the channel values below have exact binary forms, so the
        // comparisons for equality involve no rounding.
        sample.timeOfMeasurement = 1790000000.125;
        sample.analogData = {1.5f, -2.0f, 3.25f, 0.0f};

        // Emitting the controller's signals directly stands in for a device: what is tested is the
        // connection from controller to view model.
        emit m_controller->newValueReceived(sample);
        emit m_controller->send_m_zaman_toNewGUI(1790000000.5);

        QCOMPARE(samples.count(), 1);
        QCOMPARE(samples.at(0).at(0).value<DeviceStreamData>(), sample);
        QCOMPARE(times.count(), 1);
        QCOMPARE(times.at(0).at(0).toDouble(), 1790000000.5);
    }

    void frequencyFollowsTheController()
    {
        QSignalSpy spy(m_vm.get(), &MeasurementsVM::frequencyChanged);
        // Picks a value that differs from the current one: 200 if it is 500, otherwise 500.
        // Without this the setter might see no change and send no signal.
        const quint16 other = m_controller->frequency() == 500 ? 200 : 500;
        m_controller->setFrequency(other);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_vm->frequency(), int(other));
        // Reads the value by property name, the way a QML binding does, because a working getter
        // does not prove that the property is declared.
        QCOMPARE(m_vm->property("frequency").toInt(), int(other));
    }

    void filterNamesFollowTheLanguage()
    {
        // The order matters as well as the texts: a name's position is the index sent to the
        // device. "FIR Low Pass" is entry 2, the value in the "ch3 fir" frame above.
        QCOMPARE(m_vm->filterNames(), QStringList({QStringLiteral("Disable"), QStringLiteral("50 Hz Rejection"),
                                                   QStringLiteral("FIR Low Pass"), QStringLiteral("Moving Average")}));
        QSignalSpy spy(m_vm.get(), &MeasurementsVM::filterNamesChanged);
        // Two steps: the language number is stored first, then the request applies it. Together
        // they may cause one change signal, not two.
        m_controller->setAppLanguage(1);
        m_controller->onRequestToChangeLanguage();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_vm->filterNames().first(), QStringLiteral("Devre Dışı"));
        // Going back checks the other direction too, and leaves the English names in place again.
        m_controller->setAppLanguage(0);
        m_controller->onRequestToChangeLanguage();
        QCOMPARE(m_vm->filterNames().first(), QStringLiteral("Disable"));
    }

private:
    // Members are destroyed in reverse order of declaration, so the view model goes before the
    // controller even if cleanup() has not run. Keep this order.
    std::unique_ptr<MainWindow> m_controller;
    std::unique_ptr<MeasurementsVM> m_vm;
};

// Supplies main() with an application object, whose event loop the waiting checks need. The moc
// file has to be included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_MeasurementsVM)
#include "tst_measurements_vm.moc"
