// The measurements page of the running program's objects (controller, provider, root
// document) against the device simulator on a pseudo-terminal: starting and stopping the
// measurement by navigation, samples in plots and statistics, recording from the page, and a
// stall drawn as a gap in the line.
#include "pages/PageHarness.h"
#include "platform/AppPaths.h"
#include "plot/CustomPlotItem.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcustomplot.h>

#include <array>
#include <cmath>

namespace {

// Upper bounds, not fixed delays: the QTRY macros and QSignalSpy::wait() return as soon as their
// condition is met, so only a failing run uses the full time.
constexpr int kConnectTimeoutMs = 20000;
constexpr int kStreamTimeoutMs = 10000;
// connectDevice() writes this code to the settings, rateFrame() puts it in the expected frame, and
// the simulator's rate is compared with 100, so these must change together.
constexpr int kRateCode = 3;  // 100 samples per second

// These frames are compared whole with what the simulator received, all six bytes, so one
// differing byte is no match.
const QByteArray kStop = QByteArray::fromHex("010000000000");
const QByteArray kSettings = QByteArray::fromHex("000000000000");
const QByteArray kMeas = QByteArray::fromHex("000000000001");
const QByteArray kStart = QByteArray::fromHex("010000000001");

// The code goes into the last byte of the frame: rateFrame(3) gives 04 00 00 00 00 03.
QByteArray rateFrame(int code)
{
    QByteArray frame = QByteArray::fromHex("040000000000");
    frame[5] = char(code);
    return frame;
}

// True when aExpected appears in aCommands in order (other frames may lie between).
bool containsInOrder(const QList<QByteArray>& aCommands, const QList<QByteArray>& aExpected)
{
    // Index of the expected frame still to be found. For expected {A, B}, the commands A, X, B
    // move it to 2 and give true; B, A move it only to 1 and give false. An empty expectation is
    // true at once.
    qsizetype next = 0;
    for (const QByteArray& command : aCommands) {
        // The size check must come first: once everything is matched, next equals the size and
        // at(next) would be out of range.
        if (next < aExpected.size() && command == aExpected.at(next))
            ++next;
    }
    return next == aExpected.size();
}

// Asks the plot item by method name through the meta-object system. A plot that is not found, or a
// call that fails, counts as no data, so a renamed method shows up as a failing wait and not as a
// compile error.
bool plotHasData(QQuickItem* aPage, const QString& aPlotName)
{
    bool hasData = false;
    QObject* plot = PageHarness::find(aPage, aPlotName);
    return plot && QMetaObject::invokeMethod(plot, "checkIfDataExistsInGraph", Q_RETURN_ARG(bool, hasData))
           && hasData;
}

// Keys of the measured points of a graph (break points, whose value is NaN, left out).
QList<double> measuredKeys(const QCPGraph* aGraph)
{
    // The graph's container is sorted by key, so the list is ascending and constLast() is the
    // newest measured point. Callers must make sure there is one before using constLast().
    QList<double> keys;
    for (auto it = aGraph->data()->constBegin(); it != aGraph->data()->constEnd(); ++it)
        if (!std::isnan(it->value))
            keys << it->key;
    return keys;
}

// True when the pixel aPixel is the pen aPen drawn over aBackground, at least partly (as an
// antialiased line's edge is): a blend of the two with a fair share of the pen.
bool showsPen(QColor aPixel, QColor aPen, QColor aBackground)
{
    // Both colours are taken as vectors from the background, so an antialiased pixel lies on the
    // straight line between background and pen.
    const std::array<double, 3> line{double(aPen.red() - aBackground.red()), double(aPen.green() - aBackground.green()),
                                     double(aPen.blue() - aBackground.blue())};
    const std::array<double, 3> pixel{double(aPixel.red() - aBackground.red()),
                                      double(aPixel.green() - aBackground.green()),
                                      double(aPixel.blue() - aBackground.blue())};
    // Projection of the pixel on the pen's vector: 0 is pure background, 1 the full pen. With a
    // black pen on white, a pixel of grey 128 gives 127 / 255, about 0.5. A pen equal to the
    // background gives 0 / 0, a NaN that fails both comparisons below, so the result is false.
    const double share = (pixel[0] * line[0] + pixel[1] * line[1] + pixel[2] * line[2])
                         / (line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
    // Squared distance of the pixel from the nearest blend, which sorts out other colours. With a
    // red pen on white, a pixel of grey 128 has a share of about 0.5 but lies 127 off the blend in
    // the red channel, above the limit of 60, and is not taken for the line.
    double offBlend = 0.0;
    for (int i = 0; i < 3; ++i)
        offBlend += std::pow(pixel[i] - share * line[i], 2);
    constexpr double kMinShare = 0.3;
    constexpr double kMaxOffBlend = 60.0;
    return share > kMinShare && std::sqrt(offBlend) < kMaxOffBlend;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, so every test gets its own
// simulator and main window and has to connect by itself. The link directory lasts for the whole
// run.
class tst_PagesSim : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the simulator has to be started before its port path is asked for, and
    // the environment variable has to be set before the main window is loaded.
    void init()
    {
        QVERIFY(m_linkDir.isValid());
        DeviceSimulator::Options options;
        // The link lies in this object's own temporary directory, so it can't collide with a real
        // device node or with another run of the test.
        options.linkPath = m_linkDir.filePath(QStringLiteral("ttyKORVEX0"));
        m_device = std::make_unique<DeviceSimulator>(options);
        QVERIFY2(m_device->start(), qPrintable(m_device->errorString()));
        qputenv("KORVEX4_PORT", m_device->portPath().toLocal8Bit());

        m_harness = std::make_unique<PageHarness>();
        QVERIFY(m_harness->loadMainWindow());
    }
    void cleanup()
    {
        // The program's objects go first, while the simulator still serves the port they may have
        // open.
        m_harness.reset();
        m_device.reset();
    }

    // Showing the page starts the measurement at the configured rate; leaving it returns the
    // device to its 20/s idle stream.
    void openingAndLeavingThePage()
    {
        connectDevice();
        // A failed QVERIFY inside connectDevice() returns only from that helper. Without this
        // check, repeated in each test that connects, the test would go on without a configured
        // device.
        if (QTest::currentTestFailed())
            return;
        // Drops the frames of the connection itself, so that only what the navigation causes can
        // satisfy the wait below.
        m_device->clearTranscript();
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QTRY_VERIFY_WITH_TIMEOUT(containsInOrder(m_device->receivedCommands(),
                                                 {kStop, kSettings, rateFrame(kRateCode), kMeas, kStart}),
                                 kStreamTimeoutMs);
        // The controller's own state is polled separately, as the frames reaching the simulator
        // don't prove that the flag is already set.
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->controller().isMeasurementRunning(), kStreamTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_device->rateHz(), 100, kStreamTimeoutMs);

        // Without clearing again, the stop and settings frames sent on opening the page could
        // stand in for the ones expected on leaving it.
        m_device->clearTranscript();
        QVERIFY(m_harness->navigateTo(QStringLiteral("recordNOX.qml")));
        // The idle rate has code 5 whatever the configured rate is; the settings still hold
        // kRateCode here.
        QTRY_VERIFY_WITH_TIMEOUT(containsInOrder(m_device->receivedCommands(),
                                                 {kStop, kSettings, rateFrame(5), kMeas, kStart}),
                                 kStreamTimeoutMs);
        // Checked once, without polling: when the idle stream's start frame has arrived, the
        // controller must no longer report a measurement.
        QVERIFY(!m_harness->controller().isMeasurementRunning());
    }

    void samplesReachPlotsAndStatistics()
    {
        connectDevice();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* page = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(plotHasData(page, QStringLiteral("plotCh1")), kStreamTimeoutMs);
        // No waiting here: once the first plot has data the others must have it too, so a sample
        // that reached only some of the plots fails the test.
        for (const QString& name : {QStringLiteral("plotCh2"), QStringLiteral("plotCh3"), QStringLiteral("plotCh4"),
                                    QStringLiteral("plotAll")})
            QVERIFY2(plotHasData(page, name), qPrintable(name));

        // The fields are looked up inside this box because the statistics boxes use the same
        // object names; statisticsBox1 has a valueField as well.
        QObject* box = PageHarness::find(page, QStringLiteral("statisticsBox3"));
        QObject* valueField = PageHarness::find(box, QStringLiteral("valueField"));
        QVERIFY(valueField);
        QTRY_VERIFY_WITH_TIMEOUT(!valueField->property("text").toString().isEmpty(), kStreamTimeoutMs);
        // Not polled: the mean must be there as soon as the current value is.
        QVERIFY(!PageHarness::find(box, QStringLiteral("meanField"))->property("text").toString().isEmpty());
    }

    // What the page records is what it plotted: one row per sample, same time and values.
    void saveToFileRecordsTheSamples()
    {
        connectDevice();
        if (QTest::currentTestFailed())
            return;
        // Set before the page opens and the recording starts. The comparison of the rows further
        // down relies on these choices: four decimals, and channels 1, 3 and 4 saved while channel
        // 2 is not.
        SettingsManager& settings = m_harness->settings();
        settings.setRecord_enable(true);
        settings.setSignificant_digit(4);
        for (int n = 1; n <= 4; ++n)
            settings.setProperty(qPrintable(QStringLiteral("save_ain%1_enable").arg(n)), n != 2);
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* page = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        MainWindow& controller = m_harness->controller();
        QTRY_VERIFY_WITH_TIMEOUT(controller.isMeasurementRunning(), kStreamTimeoutMs);

        QObject* notes = PageHarness::find(page, QStringLiteral("notesArea"));
        QQuickItem* save = PageHarness::item(page, QStringLiteral("saveToFileButton"));
        QQuickItem* stop = PageHarness::item(page, QStringLiteral("stopSavingButton"));
        QVERIFY(notes && save && stop);
        notes->setProperty("text", QStringLiteral("page test"));
        QVERIFY(save->isVisible() && save->isEnabled());

        const QDir dataFolder(AppPaths::dataFolder());
        // The folder may already hold recordings, for example from another test of this run. The
        // new file is found as the difference between this list and the one taken after stopping.
        const QStringList before = dataFolder.entryList({QStringLiteral("*.csv")}, QDir::Files);
        // Created directly before the click, with no wait in between, so that the first signal
        // counted belongs to the first recorded row.
        QSignalSpy samples(&controller, &MainWindow::newValueReceived);
        QVERIFY(QMetaObject::invokeMethod(save, "clicked"));
        QVERIFY(controller.isRecordingInProgress());
        QVERIFY(stop->isEnabled());
        // At 100 samples per second this takes about half a second.
        QTRY_VERIFY_WITH_TIMEOUT(samples.count() >= 50, kStreamTimeoutMs);
        QVERIFY(QMetaObject::invokeMethod(stop, "clicked"));
        // Read right after the stop click, before the event loop runs again. Samples arriving
        // later would still be counted by the spy but have no row in the file.
        const qsizetype sampleCount = samples.count();
        QVERIFY(!controller.isRecordingInProgress());
        // Kept for the next recording.
        QCOMPARE(notes->property("text").toString(), QStringLiteral("page test"));

        QStringList files = dataFolder.entryList({QStringLiteral("*.csv")}, QDir::Files);
        for (const QString& old : before)
            files.removeAll(old);
        // Exactly one new file; this also makes files.first() below valid.
        QCOMPARE(files.size(), 1);
        QFile file(dataFolder.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Empty parts are kept so that a blank header line still counts and the rows start at
        // index 5. Only the empty part after the final newline is removed, or it would pass for a
        // row.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QVERIFY(lines.size() > 5);
        QCOMPARE(lines.at(1), QStringLiteral("Notes: page test"));
        const QStringList rows = lines.mid(5);
        // Equal counts make the pairing by index in the loop below valid: row i belongs to signal
        // i.
        QCOMPARE(rows.size(), sampleCount);

        // Numbers in the file follow the system's decimal sign but have no group separators: in a
        // German locale 1234.5 is expected as 1234,5000 and not as 1.234,5000.
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto sample = samples.at(i).at(0).value<DeviceStreamData>();
            const QStringList fields = rows.at(i).split(QLatin1Char(';'));
            // The time is field 0 and the channels start at field 2, so channel 1 is compared with
            // field 2 and channel 4 with field 5.
            QCOMPARE(fields.size(), 6);
            // The sample's time is in seconds. Rounding, not truncating, keeps a product such as
            // 1000.9999 from losing a millisecond.
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(qRound64(sample.timeOfMeasurement * 1000.0));
            QCOMPARE(fields.at(0), time.toString(Qt::ISODateWithMs));
            for (int n = 0; n < 4; ++n) {
                // Index 1 is channel 2, which was switched off above. Its field stays in the row
                // but is empty, so the later channels keep their columns.
                const QString expected = n == 1 ? QString() : locale.toString(sample.analogData.at(n), 'f', 4);
                QCOMPARE(fields.at(2 + n), expected);
            }
        }
    }

    // The Recording page records on its own: the measurement starts for it, the file holds rows
    // and the notes, which stay for the next recording and are the measurements page's notes too.
    // A fresh start selects the channels the device turned on.
    void recordingPageStartsAndStops()
    {
        connectDevice();
        if (QTest::currentTestFailed())
            return;
        SettingsManager& settings = m_harness->settings();
        // Reads the current settings on each call, which lets QTRY_COMPARE poll it. Channel n is
        // bit n - 1, as in m_downloadedChannels: channels 1 and 3 give 1 + 4 = 5.
        const auto selection = [&settings] {
            int bits = 0;
            for (int n = 1; n <= 4; ++n)
                bits |= settings.save_ain_enable(n) ? 1 << (n - 1) : 0;
            return bits;
        };
        // With no channel on in the download, an empty selection would match and the next
        // comparison would prove nothing.
        QVERIFY(m_downloadedChannels != 0);
        // Compared with the mask noted before connectDevice() switched all four channels on, so
        // the selection has to follow the downloaded configuration and not that later change.
        QTRY_COMPARE(selection(), m_downloadedChannels);
        settings.setRecord_enable(true);
        QVERIFY(m_harness->navigateTo(QStringLiteral("recordNOX.qml")));
        QQuickItem* page = m_harness->mainWindowPage(QStringLiteral("recordNOX.qml"));
        QVERIFY(page);
        MainWindow& controller = m_harness->controller();
        // No measurement may be active before the click, or the test would not show that recording
        // starts one by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isMeasurementBackendActive(), kStreamTimeoutMs);

        QObject* notes = PageHarness::find(page, QStringLiteral("notesArea"));
        QQuickItem* start = PageHarness::item(page, QStringLiteral("startRecordingButton"));
        QQuickItem* stop = PageHarness::item(page, QStringLiteral("stopRecordingButton"));
        QObject* progress = PageHarness::find(page, QStringLiteral("recordingProgressText"));
        QObject* nextFile = PageHarness::find(page, QStringLiteral("nextFileText"));
        QVERIFY(notes && start && stop && progress && nextFile);
        QTRY_VERIFY(nextFile->property("text").toString().endsWith(QStringLiteral("_Save_part_0.csv")));
        notes->setProperty("text", QStringLiteral("rig 4"));
        QVERIFY(start->isEnabled());
        QVERIFY(!stop->isEnabled());

        const QDir dataFolder(AppPaths::dataFolder());
        const QStringList before = dataFolder.entryList({QStringLiteral("*.csv")}, QDir::Files);
        QSignalSpy samples(&controller, &MainWindow::newValueReceived);
        QVERIFY(QMetaObject::invokeMethod(start, "clicked"));
        QVERIFY(controller.isRecordingInProgress());
        QVERIFY(!start->isEnabled() && stop->isEnabled());
        // Taken while the recording runs; the progress text and the file found in the folder must
        // both carry this name.
        const QString fileName = QFileInfo(controller.recordingFilePath()).fileName();
        QTRY_VERIFY_WITH_TIMEOUT(samples.count() >= 30, kStreamTimeoutMs);
        QTRY_VERIFY(progress->property("text").toString().contains(fileName));
        QVERIFY(QMetaObject::invokeMethod(stop, "clicked"));
        QVERIFY(!controller.isRecordingInProgress());
        QCOMPARE(notes->property("text").toString(), QStringLiteral("rig 4"));

        QStringList files = dataFolder.entryList({QStringLiteral("*.csv")}, QDir::Files);
        for (const QString& old : before)
            files.removeAll(old);
        // The one new file must be the one the controller reported.
        QCOMPARE(files, QStringList{fileName});
        QFile file(dataFolder.filePath(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Blank lines are dropped here, so the header is counted as four lines below, against five
        // in saveToFileRecordsTheSamples(), which keeps them.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.at(1), QStringLiteral("Notes: rig 4"));
        // Only a lower bound: at least 30 samples were signalled and 20 rows are enough. The exact
        // match of rows and samples is left to saveToFileRecordsTheSamples().
        QVERIFY2(lines.size() - 4 >= 20, qPrintable(QString::number(lines.size())));

        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* measurements = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        QVERIFY(measurements);
        QCOMPARE(PageHarness::find(measurements, QStringLiteral("notesArea"))->property("text").toString(),
                 QStringLiteral("rig 4"));
    }

    // The firmware version is known only after connecting; the page shows it 2 s later.
    void pageShownWhileConnecting()
    {
        // Unlike in the other tests, the page is opened before connecting, so it has to pick up
        // the connection while it is already shown.
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* page = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* cover = PageHarness::item(page, QStringLiteral("notConnectedCover"));
        QObject* firmware = PageHarness::find(page, QStringLiteral("firmwareVersionText"));
        QVERIFY(cover && firmware);
        QVERIFY(cover->isVisible());
        QCOMPARE(firmware->property("text").toString(), QStringLiteral("0.00"));

        connectDevice();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!cover->isVisible());
        // The controller knows the version at once, while the page's text follows later and
        // therefore has to be polled.
        QCOMPARE(m_harness->controller().firmwareVersionText(), QStringLiteral("4.04"));
        QTRY_COMPARE_WITH_TIMEOUT(firmware->property("text").toString(), QStringLiteral("4.04"), kStreamTimeoutMs);
        // The page was already shown: the measurement starts once the window is released.
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->controller().isMeasurementRunning(), kStreamTimeoutMs);
    }

    // A stall of a few seconds is a gap in the live line: the graph holds a break point inside
    // it, and the drawn picture has no line across it.
    void stallIsAGapInTheLiveLine()
    {
        connectDevice();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* page = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        auto* item = qobject_cast<CustomPlotItem*>(PageHarness::find(page, QStringLiteral("plotCh1")));
        // The cast gives null when the item is missing or of another type, so this check covers
        // both.
        QVERIFY(item && item->customPlot());
        QCustomPlot* chart = item->customPlot();
        QCPGraph* graph = chart->graph(0);
        // A second of steady samples at 100 per second first.
        QTRY_VERIFY_WITH_TIMEOUT(graph->dataCount() > 100, kStreamTimeoutMs);

        // Keys are in seconds. Break points are left out here and in the wait below, so a break
        // point added during the stall can't end that wait; only samples received after it can.
        const double beforeStall = measuredKeys(graph).constLast();
        m_device->stall(kStallSeconds);
        QTRY_VERIFY_WITH_TIMEOUT(measuredKeys(graph).constLast() > beforeStall + kStallSeconds + 1.0,
                                 kStreamTimeoutMs + kStallSeconds * 1000);

        // The widest step between measured points is the stall.
        const QList<double> keys = measuredKeys(graph);
        // Index of the point that ends the widest step. Keys 0, 0.01, 3.01, 3.02 give 2, so the
        // gap runs from 0.01 to 3.01.
        qsizetype widest = 1;
        for (qsizetype i = 1; i < keys.size(); ++i)
            if (keys.at(i) - keys.at(i - 1) > keys.at(widest) - keys.at(widest - 1))
                widest = i;
        const double gapStart = keys.at(widest - 1);
        const double gapEnd = keys.at(widest);
        // One second of tolerance: a stall of 3 s must leave a step of more than 2 s.
        QVERIFY2(gapEnd - gapStart > kStallSeconds - 1.0, qPrintable(QString::number(gapEnd - gapStart)));
        int breaks = 0;
        // findBegin() starts one point before the given key by default. That does no harm, as a
        // measured point adds 0 to the count. Exactly one break is expected, however long the
        // silence lasted.
        for (auto it = graph->data()->findBegin(gapStart); it != graph->data()->constEnd() && it->key <= gapEnd; ++it)
            breaks += std::isnan(it->value) ? 1 : 0;
        QCOMPARE(breaks, 1);
        // Auto-scaling and the plot's statistics see only measured values.
        bool found = false;
        const QCPRange values = graph->getValueRange(found);
        QVERIFY(found && std::isfinite(values.lower) && std::isfinite(values.upper));

        // Hold the plot on the gap and draw it.
        item->set_shouldRefreshPlot(false);
        // One second on either side keeps drawn samples in view next to the gap; a gap of 3 s then
        // fills about three fifths of the axis.
        chart->xAxis->setRange(gapStart - 1.0, gapEnd + 1.0);
        // The lower limit keeps the range from collapsing when the signal is constant and its span
        // is 0.
        const double margin = std::max(values.size() * 0.1, 1e-3);
        chart->yAxis->setRange(values.lower - margin, values.upper + margin);
        const QImage picture = item->renderImage();
        QVERIFY(!picture.isNull());
        const QColor pen = graph->pen().color();
        // The corner pixel stands for the background, so nothing may be drawn there.
        const QColor background = picture.pixelColor(1, 1);
        const QRect area = chart->axisRect()->rect();
        // Three pixels are left out at each end of the gap, as the width and the soft edge of the
        // line reach past its last and first points.
        const int firstColumn = qRound(chart->xAxis->coordToPixel(gapStart)) + 3;
        const int lastColumn = qRound(chart->xAxis->coordToPixel(gapEnd)) - 3;
        // The check across the gap must have columns to look at; with an empty range its loop
        // would pass without testing anything.
        QVERIFY(lastColumn - firstColumn > 50);
        // Shows that showsPen() recognises the line in this picture at all. Without it, a line
        // that was not drawn or not recognised would make the check of the gap pass.
        int lineColumnsBefore = 0;
        // Ends well before the gap: if it starts at pixel 200, firstColumn is 203 and the last
        // column looked at is 196.
        for (int x = area.left() + 2; x < firstColumn - 6; ++x) {
            for (int y = area.top() + 1; y < area.bottom(); ++y) {
                if (showsPen(picture.pixelColor(x, y), pen, background)) {
                    ++lineColumnsBefore;
                    // One hit is enough, so that columns are counted and not pixels.
                    break;
                }
            }
        }
        // The line is drawn where there are samples ...
        QVERIFY(lineColumnsBefore > 0);
        // ... and nowhere across the gap.
        for (int x = firstColumn; x <= lastColumn; ++x) {
            for (int y = area.top() + 1; y < area.bottom(); ++y)
                QVERIFY2(!showsPen(picture.pixelColor(x, y), pen, background),
                         qPrintable(QStringLiteral("line pixel at %1,%2").arg(x).arg(y)));
        }
    }

    // Values shown while the stream is interrupted are the last ones received: both pages grey
    // them and say how old they are, and take the live look back when samples flow again. A
    // session that ends leaves no value on the analog inputs page.
    void interruptedValuesAreShownStaleWithTheirAge()
    {
        connectDevice();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* measurements = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        // Fetched without navigating to it: the page shown stays measurements.qml while the values
        // of both are followed.
        QQuickItem* inputs = m_harness->mainWindowPage(QStringLiteral("analogInputs.qml"));
        QVERIFY(measurements && inputs);
        QQuickItem* box = PageHarness::item(measurements, QStringLiteral("statisticsBox1"));
        QVERIFY(box);
        QObject* statisticsValue = PageHarness::find(box, QStringLiteral("valueField"));
        QObject* age = PageHarness::find(box, QStringLiteral("staleAgeText"));
        QObject* inputValue = PageHarness::find(inputs, QStringLiteral("valueField1"));
        QObject* inputLabel = PageHarness::find(inputs, QStringLiteral("valueLabel1"));
        QVERIFY(statisticsValue && age && inputValue && inputLabel);
        QObject* theme = m_harness->theme();
        QVERIFY(theme);
        const QColor liveColor = theme->property("inputText").value<QColor>();
        const QColor staleColor = theme->property("textColorDisabled").value<QColor>();
        // If the theme used one colour for both states, the colour checks below could not tell
        // them apart.
        QVERIFY(liveColor != staleColor);
        // The plain label is kept because the age is appended to it during an interruption;
        // looksLive() expects exactly this text again afterwards.
        const QString valueLabel = inputLabel->property("text").toString();

        // Reads the properties anew on each call, so it serves both as a check before the stall
        // and as the condition polled after it.
        const auto looksLive = [&] {
            return statisticsValue->property("color").value<QColor>() == liveColor
                && !statisticsValue->property("font").value<QFont>().italic() && !age->property("visible").toBool()
                && inputValue->property("color").value<QColor>() == liveColor
                && inputLabel->property("text").toString() == valueLabel;
        };
        // Both pages need a value before the stall, as an interruption can only be shown on a
        // value already received.
        QTRY_VERIFY_WITH_TIMEOUT(!statisticsValue->property("text").toString().isEmpty(), kStreamTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!inputValue->property("text").toString().isEmpty(), kStreamTimeoutMs);
        QVERIFY(looksLive());

        // The anchors demand the whole text: "4 s ago" matches and captures 4. Without a match the
        // capture is empty and converts to 0, so the wait for an age of 3 simply goes on.
        const QRegularExpression ageForm(QStringLiteral("^(\\d+) s ago$"));
        // The widest name a channel may have.
        m_harness->settings().setAn_in1_name(QStringLiteral("WWWWWWWWWW"));
        QObject* title = PageHarness::find(box, QStringLiteral("boxTitle"));
        QVERIFY(title);
        // Long enough for the age to reach 3 with the stream still silent, leaving time for the
        // checks that need the stale look.
        m_device->stall(kStaleStallSeconds);
        QTRY_VERIFY_WITH_TIMEOUT(age->property("visible").toBool(), kStreamTimeoutMs);
        // Its age never takes the title's room.
        QTRY_VERIFY(ageForm.match(age->property("text").toString()).hasMatch());
        // Checked with the age visible, when the title has the least room.
        QVERIFY(!title->property("truncated").toBool());
        QCOMPARE(title->property("text").toString(), QStringLiteral("WWWWWWWWWW"));
        QCOMPARE(statisticsValue->property("color").value<QColor>(), staleColor);
        QVERIFY(statisticsValue->property("font").value<QFont>().italic());
        QCOMPARE(inputValue->property("color").value<QColor>(), staleColor);
        // The age counts up with the silence, in both places.
        QTRY_VERIFY_WITH_TIMEOUT(ageForm.match(age->property("text").toString()).captured(1).toInt() >= 3,
                                 kStaleStallSeconds * 1000);
        QVERIFY(inputLabel->property("text").toString().endsWith(age->property("text").toString()));
        // What stays on the page is the last sample received, not the one of the last update.
        auto* plot = qobject_cast<CustomPlotItem*>(PageHarness::find(measurements, QStringLiteral("plotCh1")));
        QVERIFY(plot && plot->customPlot());
        const QCPGraph* graph = plot->customPlot()->graph(0);
        // Walks back from the newest point and skips break points, as the interruption may have
        // put one at the end: values 1.2, 1.3, NaN give 1.3.
        double lastSample = std::nan("");
        for (auto it = graph->data()->constEnd(); it != graph->data()->constBegin() && std::isnan(lastSample);) {
            --it;
            lastSample = it->value;
        }
        const SettingsManager& settings = m_harness->settings();
        // The page shows a point as decimal sign whatever the system locale is, unlike the
        // recorded file, followed by a space and the channel's unit.
        QCOMPARE(statisticsValue->property("text").toString(),
                 QLocale::c().toString(lastSample, 'f', settings.significant_digit()) + QLatin1Char(' ')
                     + settings.an_in1_unit());

        // The timeout covers what is left of the stall plus the usual time for samples to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(looksLive(), kStreamTimeoutMs + kStaleStallSeconds * 1000);

        m_harness->controller().disconnectFromDevice();
        QTRY_VERIFY_WITH_TIMEOUT(!m_harness->controller().isDeviceConnected(), kConnectTimeoutMs);
        QCOMPARE(inputValue->property("text").toString(), QString());
    }

private:
    static constexpr int kStallSeconds = 3;
    static constexpr int kStaleStallSeconds = 5;

    // Leaves the device connected, the handshake finished, the rate at kRateCode and all four
    // channels on. Callers must check QTest::currentTestFailed() afterwards, as a failure in here
    // ends only this function.
    void connectDevice()
    {
        MainWindow& controller = m_harness->controller();
        // The spy has to exist before the connection is started, or the signal could be missed.
        QSignalSpy configured(&controller, &MainWindow::configurationProcessingCompleted);
        controller.on_connect_comboBox_currentIndexChanged(1);
        QVERIFY(configured.wait(kConnectTimeoutMs));
        // The configuration signal alone is not enough: the tests may go on only when the
        // handshake is over as well.
        QTRY_VERIFY_WITH_TIMEOUT(controller.isDeviceConnected() && !controller.isHandshakeRunning(),
                                 kConnectTimeoutMs);

        // The downloaded configuration decides these; the tests want all four channels.
        SettingsManager& settings = m_harness->settings();
        // Noted before the loop below switches all channels on, as the downloaded selection can't
        // be read from the settings afterwards.
        m_downloadedChannels = 0;
        for (int n = 1; n <= 4; ++n)
            m_downloadedChannels |= settings.ain_enable(n) ? 1 << (n - 1) : 0;
        settings.setFreq_sel(kRateCode);
        for (int n = 1; n <= 4; ++n)
            settings.setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
    }

    // Members are destroyed in reverse order, so the harness goes before the simulator and the
    // simulator before the directory holding its link, in line with cleanup().
    QTemporaryDir m_linkDir;
    // Channels on once the configuration was downloaded.
    int m_downloadedChannels = 0;
    std::unique_ptr<DeviceSimulator> m_device;
    std::unique_ptr<PageHarness> m_harness;
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(tst_PagesSim)
#include "tst_pages_sim.moc"
