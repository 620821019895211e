// The post-processing page in the program's main window: a recording arrives through the
// window's two signals, is read on a worker thread and lands in the plot; the strip, the
// rubber band, cancel and the notes on what could not be read.
#include "ui/UiHarness.h"

#include "plot/CustomPlotItem.h"
#include "plot/RecordingIndexLoader.h"
#include "viewmodels/PostProcessingVM.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcustomplot.h>

namespace {

// Runs the post-processing page in one main window that all tests here share. initTestCase()
// writes a small and a large recording and finds the page, its plot and its view model; init()
// empties the page before each test. open() sends a file as the channel dialog would and waits for
// the samples, after which a test compares graphs, fields and texts. The values made by rows()
// follow a simple formula, so the expected numbers can be worked out by hand. A test that leaves a
// load running or switches the language affects the next ones, so both must be settled first.
const QByteArray kHeader = "\xEF\xBB\xBFSave time: 21.07.2026 16.50.14\nNotes: bench\n\n"
                           "Time;Sample;Load [kN];Temp [C];Ch3 [V];Ch4 [mA]\n\n";
// The same names as in the header line above, in column order. sendFile() passes them on, and the
// signal selector is expected to show them unchanged.
const QStringList kNames{"Load [kN]", "Temp [C]", "Ch3 [V]", "Ch4 [mA]"};
// Rows of the large file: enough for the worker to be busy for a good while.
constexpr int kLargeRows = 400000;

// True only if all bytes were written, so a test does not go on with half a file.
bool writeFile(const QString& aPath, const QByteArray& aBytes)
{
    QFile file(aPath);
    return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

// aCount rows, one a millisecond from aFirstSecond on, channel n holding n + i/1000.
QByteArray rows(int aCount, int aFirstSecond = 14)
{
    QByteArray text;
    // 64 bytes is the longest row of the large file: 23 for the time, five fields of up to 8 with
    // their semicolon, and the line end. The text therefore does not have to grow while it is
    // filled.
    text.reserve(qsizetype(aCount) * 64);
    for (int i = 0; i < aCount; ++i) {
        // Milliseconds since 16:50:00. With the default start, row 1 gives 14001 and so
        // 16:50:14.001, and row 46000 gives 60000 and so 16:51:00.000. The sum must stay below
        // 600000, or the minutes would pass 59.
        const int ms = aFirstSecond * 1000 + i;
        char line[96];
        // Whole and thousandth parts are printed as integers, so the decimal point does not depend
        // on the locale and nothing is rounded. Row 1 holds 0.001;1.001;2.001;3.001;4.001. The
        // returned length leaves out the closing zero and is used for the append.
        const int length = std::snprintf(line, sizeof line,
                                         "2026-07-21T16:%02d:%02d.%03d;%d.%03d;%d.%03d;%d.%03d;%d.%03d;%d.%03d\n",
                                         50 + ms / 60000, ms / 1000 % 60, ms % 1000, i / 1000, i % 1000, 1 + i / 1000,
                                         i % 1000, 2 + i / 1000, i % 1000, 3 + i / 1000, i % 1000, 4 + i / 1000,
                                         i % 1000);
        text.append(line, length);
    }
    return text;
}

} // namespace

class TestPostProcessingPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void oneRowIsOnePointPerSelectedChannel_data();
    void oneRowIsOnePointPerSelectedChannel();
    void clearEmptiesPlotAndSelector();
    void rubberBandEndingBelowThePlot();
    void cutRowsAndEmptyFieldsAreSkippedAndCounted();
    void fileThatIsNoRecordingKeepsThePlot();
    void cancelDuringALongReadKeepsThePlot();
    void windowKeepsRunningWhileALargeFileIsRead();
    void splitRecordingOpensAllParts_data();
    void splitRecordingOpensAllParts();
    void pageNamesTheOpenRecording();
    void openRecordingTexts_data();
    void openRecordingTexts();
    void maxMinFollowTheShownFile();
    void cursorInAGapSaysNoData();
    void supersededLoadAppliesTheSecondSelection();
    void emptyPageSaysHowToOpen();
    void cursorsMeasureAndExportTheRange();
    void signalListFollowsALanguageSwitch();

private:
    // Sends the window's two signals as the channel dialog's OK does, and waits for the data.
    bool open(const QString& aPath, const QList<bool>& aSelected, bool aWaitForData = true);
    void sendFile(const QString& aPath, const QList<bool>& aSelected);
    // Samples in a graph; a NaN point is a break in the line, not a sample.
    int points(int aGraph) const
    {
        const auto data = m_plot->customPlot()->graph(aGraph)->data();
        return int(std::count_if(data->constBegin(), data->constEnd(),
                                 [](const QCPGraphData& point) { return !qIsNaN(point.value); }));
    }
    QStringList selectorItems() const;

    // Owns the window. The page, plot and view model pointers below point into it and are valid
    // only from initTestCase() to cleanupTestCase().
    std::unique_ptr<UiHarness> m_ui;
    QQuickItem* m_page = nullptr;
    CustomPlotItem* m_plot = nullptr;
    PostProcessingVM* m_vm = nullptr;
    QTemporaryDir m_dir;
    // Three rows: 16:50:14.000 to 14.002, channel 1 from 1.000 to 1.002, channel 2 from 2.000 to
    // 2.002. Several tests derive their expected numbers from this.
    QString m_small;
    QString m_large;
};

// Runs once, as starting the window and writing 400000 rows is too slow to repeat for each test.
// The page must be the current one before its items are looked up.
void TestPostProcessingPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_small = m_dir.filePath(QStringLiteral("small.csv"));
    QVERIFY(writeFile(m_small, kHeader + rows(3)));
    m_large = m_dir.filePath(QStringLiteral("large.csv"));
    QVERIFY(writeFile(m_large, kHeader + rows(kLargeRows)));

    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    QVERIFY(QMetaObject::invokeMethod(m_ui->window(), "navigateToPage",
                                      Q_ARG(QVariant, QStringLiteral("postProcessing.qml"))));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("postProcessing.qml"));
    m_page = m_ui->item(QStringLiteral("postProcessing.qml"));
    m_plot = qobject_cast<CustomPlotItem*>(m_ui->item(QStringLiteral("postProcessingPlot")));
    QVERIFY(m_page && m_plot);
    m_vm = qvariant_cast<PostProcessingVM*>(m_page->property("viewModel"));
    QVERIFY(m_vm);
}

void TestPostProcessingPage::init()
{
    // A read still going on from the test before could deliver its data after the clear, so it has
    // to end first.
    QTRY_VERIFY(!m_vm->isLoading());
    QVERIFY(m_ui->click(QStringLiteral("clearButton")));
    QTRY_VERIFY(!m_plot->checkIfDataExistsInGraph());
}

void TestPostProcessingPage::cleanupTestCase()
{
    // Ends the window while the temporary folder still exists. Left to the destructor, m_dir would
    // go first, because members are destroyed in reverse order of declaration.
    m_ui.reset();
}

// The first signal carries the path, the names and the selection, and the second repeats the
// selection. Both must come from the same aSelected, as the page takes its channels from them.
void TestPostProcessingPage::sendFile(const QString& aPath, const QList<bool>& aSelected)
{
    QVERIFY(QMetaObject::invokeMethod(
        m_ui->window(), "csvFileReadyToBeProcessed", Q_ARG(QString, aPath), Q_ARG(QString, kNames[0]),
        Q_ARG(QString, kNames[1]), Q_ARG(QString, kNames[2]), Q_ARG(QString, kNames[3]), Q_ARG(bool, aSelected[0]),
        Q_ARG(bool, aSelected[1]), Q_ARG(bool, aSelected[2]), Q_ARG(bool, aSelected[3])));
    QVERIFY(QMetaObject::invokeMethod(m_ui->window(), "notifyPostProcessingAboutSelectedChannels",
                                      Q_ARG(bool, aSelected[0]), Q_ARG(bool, aSelected[1]),
                                      Q_ARG(bool, aSelected[2]), Q_ARG(bool, aSelected[3]), Q_ARG(bool, false)));
}

bool TestPostProcessingPage::open(const QString& aPath, const QList<bool>& aSelected, bool aWaitForData)
{
    // Must exist before the file is sent, or an early recordingShown would be missed. The return
    // value below also accepts a signal that arrived before the wait started.
    QSignalSpy shown(m_vm, &PostProcessingVM::recordingShown);
    sendFile(aPath, aSelected);
    // For a file that is expected to show nothing: recordingShown does not come then, so the end
    // of loading is all there is to wait for.
    if (!aWaitForData)
        return QTest::qWaitFor([&] { return !m_vm->isLoading(); }, 30000);
    // The overview comes first; a recording this small is then shown sample by sample.
    return (shown.wait(30000) || shown.count() > 0)
        && QTest::qWaitFor([&] { return m_vm->isFullResolution(); }, 30000);
}

// Asks the control for the text of each entry, so the result is what the user reads, whatever the
// model behind it looks like. An emptied selector gives an empty list.
QStringList TestPostProcessingPage::selectorItems() const
{
    QObject* selector = m_ui->find(QStringLiteral("signalSelector"));
    QStringList items;
    const int count = selector->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QString text;
        QMetaObject::invokeMethod(selector, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
        items << text;
    }
    return items;
}

void TestPostProcessingPage::oneRowIsOnePointPerSelectedChannel_data()
{
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QStringList>("names");
    // "All Signals" is offered only when there is more than one signal to combine: two channels
    // give three entries, one channel gives just its own name.
    QTest::newRow("two channels") << QList<bool>{true, false, true, false}
                                  << QStringList{kNames[0], kNames[2], "All Signals"};
    QTest::newRow("one channel") << QList<bool>{false, false, false, true} << QStringList{kNames[3]};
}

void TestPostProcessingPage::oneRowIsOnePointPerSelectedChannel()
{
    QFETCH(QList<bool>, selected);
    QFETCH(QStringList, names);
    const QString path = m_dir.filePath(QStringLiteral("one.csv"));
    QVERIFY(writeFile(path, kHeader + rows(1)));
    QVERIFY(open(path, selected));

    // Graph n belongs to channel n + 1 whatever is selected: with channels 1 and 3 chosen the
    // samples are in graphs 0 and 2, not 0 and 1.
    for (int n = 0; n < 4; ++n) {
        QCOMPARE(points(n), selected[n] ? 1 : 0);
        QCOMPARE(m_plot->customPlot()->graph(n)->visible(), selected[n]);
    }
    // Graph 4 lies beyond the four channels and must receive nothing from a recording.
    QCOMPARE(points(4), 0);
    QVERIFY(m_plot->customPlot()->legend->visible());
    QCOMPARE(selectorItems(), names);
    // No signal is chosen by itself after a load.
    QCOMPARE(m_ui->find(QStringLiteral("signalSelector"))->property("currentIndex").toInt(), -1);
    QVERIFY(!m_ui->item(QStringLiteral("loadingPanel"))->isVisible());
    QVERIFY(!m_ui->item(QStringLiteral("loadNote"))->isVisible());
}

void TestPostProcessingPage::clearEmptiesPlotAndSelector()
{
    QVERIFY(open(m_small, {true, true, false, false}));
    QObject* selector = m_ui->find(QStringLiteral("signalSelector"));
    selector->setProperty("currentIndex", 2);
    // Setting currentIndex from code does not emit activated, which stands for a choice by the
    // user, so the signal is invoked by hand.
    QVERIFY(QMetaObject::invokeMethod(selector, "activated", Q_ARG(int, 2)));
    // Entry 2 is "All Signals", so the extremes span both channels: the maximum 2.002 is from
    // channel 2 and the minimum 1 from channel 1.
    QCOMPARE(m_ui->find(QStringLiteral("maxField"))->property("text").toString(), QLocale().toString(2.002, 'g', 6));
    QCOMPARE(m_ui->find(QStringLiteral("minField"))->property("text").toString(), QStringLiteral("1"));

    QVERIFY(m_ui->click(QStringLiteral("clearButton")));
    QTRY_VERIFY(!m_plot->checkIfDataExistsInGraph());
    QVERIFY(selectorItems().isEmpty());
    QVERIFY(!m_plot->customPlot()->legend->visible());
    QCOMPARE(m_ui->find(QStringLiteral("maxField"))->property("text").toString(), QStringLiteral("0"));
    QCOMPARE(m_ui->find(QStringLiteral("minField"))->property("text").toString(), QStringLiteral("0"));
}

void TestPostProcessingPage::rubberBandEndingBelowThePlot()
{
    QVERIFY(open(m_small, {true, true, true, true}));
    QQuickItem* container = m_ui->item(QStringLiteral("plotContainer"));
    QQuickItem* band = m_ui->item(QStringLiteral("rubberBand"));
    QCustomPlot* chart = m_plot->customPlot();
    const double containerHeight = container->height();
    // Rounded to whole pixels because the mouse press is. Otherwise the expected range would be
    // computed from a slightly different point than the one pressed.
    const QPointF start(qRound(container->width() * 0.3), qRound(containerHeight * 0.4));
    // The band may reach only the bottom of the plot, not the strip below it.
    const double expectedLower = chart->yAxis->pixelToCoord(containerHeight);
    // The expected limits are read before the drag, as zooming changes the axes these pixels are
    // converted with.
    const double expectedUpper = chart->yAxis->pixelToCoord(start.y());
    const double expectedLeft = chart->xAxis->pixelToCoord(start.x());

    QWindow* window = m_ui->window();
    const QPoint pressAt = container->mapToScene(start).toPoint();
    // Ends 30 pixels below the container, so the band has to be cut off at the plot's lower edge.
    const QPoint endAt = container->mapToScene(QPointF(container->width() * 0.6, containerHeight + 30)).toPoint();
    QTest::mousePress(window, Qt::RightButton, {}, pressAt);
    QTest::mouseMove(window, (pressAt + endAt) / 2);
    QTest::mouseMove(window, endAt);
    QTRY_VERIFY(band->isVisible());
    // The height runs from the press to the container's bottom. With a container 500 high and the
    // press at 200 it is 300, although the mouse went on to 530.
    QCOMPARE(band->height(), containerHeight - (pressAt.y() - container->mapToScene(QPointF(0, 0)).y()));
    QTest::mouseRelease(window, Qt::RightButton, {}, endAt);
    QTRY_VERIFY(!band->isVisible());

    // The tolerance grows with the size of the limit and has a floor of 0.001, so it also works
    // for limits near 0.
    QVERIFY(qAbs(chart->yAxis->range().lower - expectedLower) < 1e-6 * qMax(1.0, qAbs(expectedLower)) + 1e-3);
    QVERIFY(qAbs(chart->yAxis->range().upper - expectedUpper) < 1e-6 * qMax(1.0, qAbs(expectedUpper)) + 1e-3);
    QVERIFY(qAbs(chart->xAxis->range().lower - expectedLeft) < 1e-3);
}

// The rows hold time, sample and four channels. Channel 1 is empty in the second row and so has
// two samples, while channel 3 has three. The fourth row breaks off inside its time and adds no
// sample.
void TestPostProcessingPage::cutRowsAndEmptyFieldsAreSkippedAndCounted()
{
    const QString path = m_dir.filePath(QStringLiteral("cut.csv"));
    QVERIFY(writeFile(path, kHeader
                                + "2026-07-21T16:50:14.000;0.000;1.5;;2.5;\n"
                                  "2026-07-21T16:50:14.001;0.001;;;2.6;\n"
                                  "2026-07-21T16:50:14.002;0.002;1.7;;2.7;\n"
                                  "2026-07-21T16:50:1"));
    QVERIFY(open(path, {true, false, true, false}));
    QCOMPARE(points(0), 2);
    QCOMPARE(points(2), 3);
    // An empty field must not turn into a measured 0. A NaN that breaks the line passes this
    // check, since NaN differs from 0.
    for (auto it = m_plot->customPlot()->graph(0)->data()->constBegin();
         it != m_plot->customPlot()->graph(0)->data()->constEnd(); ++it)
        QVERIFY(it->value != 0.0);
    QQuickItem* note = m_ui->item(QStringLiteral("loadNote"));
    QTRY_VERIFY(note->isVisible());
    // The recording was shown, so the note is plain information. A file that cannot be read at all
    // gives a warning instead, as the next test checks.
    QVERIFY(!m_vm->isLoadMessageWarning());
    const QString text = m_ui->find(QStringLiteral("loadNoteText"))->property("text").toString();
    // Only empty fields of the selected channels count: one in channel 1. With channels 2 and 4,
    // which are empty throughout, it would be seven.
    QVERIFY2(text.contains(QStringLiteral("1 value"))
                 && text.contains(QStringLiteral("The last row of cut.csv was incomplete")),
             qPrintable(text));
    QVERIFY(m_ui->click(QStringLiteral("loadNoteClose")));
    QTRY_VERIFY(!note->isVisible());
}

void TestPostProcessingPage::fileThatIsNoRecordingKeepsThePlot()
{
    QVERIFY(open(m_small, {true, false, false, false}));
    const QString binary = m_dir.filePath(QStringLiteral("picture.csv"));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // They are the start of a PNG file under a .csv name.
    QVERIFY(writeFile(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    // Created after the first file was shown, so that it counts only what the second one causes.
    QSignalSpy shown(m_vm, &PostProcessingVM::recordingShown);
    // The selection differs from the first one on purpose: graph 0 staying visible and graph 1
    // hidden shows that a failed load does not apply its selection.
    QVERIFY(open(binary, {false, true, true, true}, false));

    QCOMPARE(shown.count(), 0);
    QCOMPARE(points(0), 3);
    QCOMPARE(points(1), 0);
    QVERIFY(m_plot->customPlot()->graph(0)->visible());
    QVERIFY(!m_plot->customPlot()->graph(1)->visible());
    QTRY_VERIFY(m_ui->item(QStringLiteral("loadNote"))->isVisible());
    QVERIFY(m_vm->isLoadMessageWarning());
    QVERIFY(m_vm->loadMessage().contains(QStringLiteral("picture.csv")));
    QVERIFY(m_vm->loadMessage().contains(QStringLiteral("not a recording")));
}

void TestPostProcessingPage::cancelDuringALongReadKeepsThePlot()
{
    QVERIFY(open(m_small, {true, false, false, false}));
    QSignalSpy shown(m_vm, &PostProcessingVM::recordingShown);
    QSignalSpy progress(m_vm, &PostProcessingVM::loadProgressChanged);
    sendFile(m_large, {true, true, true, true});
    QTRY_VERIFY(m_ui->item(QStringLiteral("loadingPanel"))->isVisible());
    // Waits for a first progress report, so that the cancel meets a read that is under way and not
    // one still about to start. The next check makes sure that it has not finished either.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0, 10000);
    QVERIFY(m_vm->isLoading());
    QVERIFY(m_ui->click(QStringLiteral("cancelLoadingButton")));
    QTRY_VERIFY(!m_vm->isLoading());
    QVERIFY(!m_ui->item(QStringLiteral("loadingPanel"))->isVisible());

    // Nothing of the abandoned read arrives later.
    QVERIFY(!QTest::qWaitFor([&] { return shown.count() > 0; }, 1000));
    // Still the three samples of the small file. The graphs and the selector keep the old state,
    // although the cancelled load had all four channels selected.
    QCOMPARE(points(0), 3);
    QCOMPARE(points(1), 0);
    QVERIFY(!m_plot->customPlot()->graph(1)->visible());
    QCOMPARE(selectorItems(), QStringList{kNames[0]});
}

void TestPostProcessingPage::windowKeepsRunningWhileALargeFileIsRead()
{
    QQuickItem* bar = m_ui->item(QStringLiteral("loadProgressBar"));
    int ticksWhileReading = 0;
    QList<double> shownProgress;
    // Fires at every pass of the event loop: a window that keeps running passes it many times
    // during the read, however fast the machine reads.
    QTimer timer;
    timer.setInterval(0);
    // Passes outside the load are not counted, and a bar value is noted only when it differs from
    // the last one noted. The list thus holds the steps the bar really showed.
    connect(&timer, &QTimer::timeout, this, [&] {
        if (!m_vm->isLoading())
            return;
        ++ticksWhileReading;
        const double value = bar->property("value").toDouble();
        if (shownProgress.isEmpty() || shownProgress.last() != value)
            shownProgress << value;
    });
    timer.start();
    QVERIFY(open(m_large, {true, false, false, true}));
    timer.stop();

    QCOMPARE(points(0), kLargeRows);
    QCOMPARE(points(3), kLargeRows);
    // The limits are low so that a fast machine passes too. A read on the window's own thread
    // would block the event loop, and the timer could not fire during it.
    QVERIFY2(ticksWhileReading >= 3, qPrintable(QString::number(ticksWhileReading)));
    QVERIFY2(shownProgress.size() >= 2, qPrintable(QString::number(shownProgress.size())));
    // The bar must not jump back. The checks below also want it first seen before the end and then
    // moving on.
    QVERIFY(std::is_sorted(shownProgress.begin(), shownProgress.end()));
    QVERIFY(shownProgress.first() < 1.0);
    QVERIFY(shownProgress.last() > shownProgress.first());
}

void TestPostProcessingPage::splitRecordingOpensAllParts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expectedPoints");
    QTest::addColumn<QString>("openName");
    // Three parts of two rows make 6 points, and the middle part alone makes 2. The name for
    // several parts gives their number and the first and last file.
    QTest::newRow("all parts") << "allPartsButton" << 6
                               << QStringLiteral("3 parts: 21.07.2026 16.50.14_Save_part_0.csv \u2026 "
                                                 "21.07.2026 16.50.14_Save_part_2.csv");
    QTest::newRow("this part only") << "thisPartButton" << 2 << QStringLiteral("21.07.2026 16.50.14_Save_part_1.csv");
}

void TestPostProcessingPage::splitRecordingOpensAllParts()
{
    QFETCH(QString, button);
    QFETCH(int, expectedPoints);
    QTemporaryDir dir;
    QStringList parts;
    for (int part = 0; part < 3; ++part) {
        parts << dir.filePath(QStringLiteral("21.07.2026 16.50.14_Save_part_%1.csv").arg(part));
        // The parts start at seconds 14, 15 and 16, so they follow one another in time without
        // overlapping.
        QVERIFY(writeFile(parts.last(), kHeader + rows(2, 14 + part)));
    }
    QSignalSpy shown(m_vm, &PostProcessingVM::recordingShown);
    // Sends the middle part, so opening all parts has to find one before and one after it. open()
    // is not used because it would wait for data while the dialog still waits for an answer.
    sendFile(parts[1], {true, false, false, false});
    QObject* dialog = m_ui->find(QStringLiteral("partsDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    const QString text = m_ui->find(QStringLiteral("partsDialogText"))->property("text").toString();
    QVERIFY2(text.contains(QStringLiteral("3 parts")), qPrintable(text));
    QVERIFY(m_ui->click(button));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // The spy was created before the dialog opened, so it also catches a load that ends while the
    // dialog is closing.
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_vm->isFullResolution(), 20000);
    QCOMPARE(points(0), expectedPoints);
    QVERIFY(m_plot->customPlot()->graph(0)->visible());
    QCOMPARE(selectorItems(), QStringList{kNames[0]});
    QFETCH(QString, openName);
    QCOMPARE(m_vm->openRecordingName(), openName);
}

// The page names what is open: file, time span and notes; "Clear" leaves nothing named.
void TestPostProcessingPage::pageNamesTheOpenRecording()
{
    QVERIFY(open(m_small, {true, false, false, false}));
    const QString text = m_ui->find(QStringLiteral("openRecordingText"))->property("text").toString();
    QVERIFY2(text.startsWith(QStringLiteral("small.csv")), qPrintable(text));
    // The three rows span 2 ms, so both ends show the same second and the duration is 0 s.
    QVERIFY2(text.contains(QStringLiteral("2026-07-21 16:50:14 \u2013 16:50:14 (0 s)")), qPrintable(text));
    QVERIFY(m_ui->item(QStringLiteral("openRecordingBar"))->isVisible());
    QCOMPARE(m_ui->find(QStringLiteral("openRecordingNotes"))->property("text").toString(),
             QStringLiteral("Notes: bench"));
    QVERIFY(m_ui->click(QStringLiteral("clearButton")));
    QTRY_VERIFY(!m_ui->item(QStringLiteral("openRecordingBar"))->isVisible());
    QVERIFY(m_vm->openRecordingName().isEmpty());
}

void TestPostProcessingPage::openRecordingTexts_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<QString>("span");
    // Built as local time, which the expected texts are written in.
    const double t = QDateTime(QDate(2026, 7, 21), QTime(16, 50, 14)).toMSecsSinceEpoch() / 1000.0;
    QTest::newRow("seconds") << t << t + 12.4 << QStringLiteral("2026-07-21 16:50:14 \u2013 16:50:26 (12 s)");
    // 109 s are 1 min 49 s, and 16:50:14 plus 109 s is 16:52:03. The row before has 12.4 s, shown
    // as 12 s; in the row after, the end falls on the next day and is shown with its date.
    QTest::newRow("minutes") << t << t + 109.0 << QStringLiteral("2026-07-21 16:50:14 \u2013 16:52:03 (1 min 49 s)");
    QTest::newRow("past midnight") << t << t + 8 * 3600.0
                                   << QStringLiteral("2026-07-21 16:50:14 \u2013 2026-07-22 00:50:14 (8 h 0 min)");
}

void TestPostProcessingPage::openRecordingTexts()
{
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(QString, span);
    QCOMPARE(PostProcessingVM::spanText(first, last), span);
    QCOMPARE(PostProcessingVM::recordingNameText({QStringLiteral("/d/a_part_0.csv"), QStringLiteral("/d/a_part_1.csv"),
                                                  QStringLiteral("/d/a_part_2.csv")}),
             QStringLiteral("3 parts: a_part_0.csv \u2026 a_part_2.csv"));
    // The text after "Notes: " is kept whole, including a further colon, and a byte order mark at
    // the start does no harm. A notes line without text gives an empty string.
    QCOMPARE(PostProcessingVM::notesOf("\xEF\xBB\xBFSave time: x\nNotes: rig 4: warm\n\n"), QStringLiteral("rig 4: warm"));
    QCOMPARE(PostProcessingVM::notesOf("Save time: x\nNotes: \n\n"), QString());
}

// Max and Min belong to the shown file: a second file refills them for the same signal, and
// a signal the new file lacks leaves them cleared.
void TestPostProcessingPage::maxMinFollowTheShownFile()
{
    const auto field = [this](const char* aName) {
        return m_ui->find(QString::fromLatin1(aName))->property("text").toString();
    };
    QVERIFY(open(m_small, {true, true, false, false}));
    QObject* selector = m_ui->find(QStringLiteral("signalSelector"));
    selector->setProperty("currentIndex", 0);
    QVERIFY(QMetaObject::invokeMethod(selector, "activated", Q_ARG(int, 0)));
    QCOMPARE(field("maxField"), QLocale().toString(1.002, 'g', 6));

    const QString second = m_dir.filePath(QStringLiteral("second.csv"));
    // Channel 1 holds 40.5 and -7.25, far from the small file's values, so fields left over from
    // that file cannot pass for the new ones.
    QVERIFY(writeFile(second, kHeader + "2026-07-21T16:51:00.000;0.000;40.5;1;1;1\n"
                                        "2026-07-21T16:51:00.001;0.001;-7.25;1;1;1\n"));
    QVERIFY(open(second, {true, true, false, false}));
    // The choice is kept by signal, and the fields are refilled without activated being invoked
    // again.
    QCOMPARE(selector->property("currentText").toString(), kNames[0]);
    QCOMPARE(field("maxField"), QLocale().toString(40.5, 'g', 6));
    QCOMPARE(field("minField"), QLocale().toString(-7.25, 'g', 6));

    // Only channel 2 is selected now, so "Load [kN]" is gone from the list: the choice is dropped
    // and the fields return to 0.
    QVERIFY(open(m_small, {false, true, false, false}));
    QCOMPARE(selector->property("currentIndex").toInt(), -1);
    QCOMPARE(field("maxField"), QStringLiteral("0"));
    QCOMPARE(field("minField"), QStringLiteral("0"));
}

// A cursor in a gap reads "no data"; one beside a sample reads that sample with its own time.
void TestPostProcessingPage::cursorInAGapSaysNoData()
{
    const QString path = m_dir.filePath(QStringLiteral("gap.csv"));
    // Samples from 14.000 to 14.999 and from 20.000 to 20.999, with about five seconds of nothing
    // between. Both blocks start again at 1.000 in channel 1.
    QVERIFY(writeFile(path, kHeader + rows(1000, 14) + rows(1000, 20)));
    QVERIFY(open(path, {true, false, false, false}));
    const double first = QDateTime::fromString(QStringLiteral("2026-07-21T16:50:14.000"), Qt::ISODateWithMs)
                             .toMSecsSinceEpoch() / 1000.0;
    const auto atA = [this] { return m_vm->cursorMeasurements().value(0).toMap().value("atA").toString(); };

    // Falls on 16:50:17, two seconds or more from the nearest sample on either side.
    m_vm->setCursors(true, first + 3.0, false, 0.0);
    QCOMPARE(atA(), QStringLiteral("no data"));
    // 0.6 ms after the last sample of the first block. That sample, 1.999, is read, and its own
    // time is shown because the cursor is not on it.
    m_vm->setCursors(true, first + 0.9996, false, 0.0);
    QCOMPARE(atA(), QStringLiteral("%1 (at 16:50:14.999)").arg(QLocale().toString(1.999, 'f', 4)));
    // The same from the other side: 0.6 ms before the second block, whose first sample is 1.0.
    m_vm->setCursors(true, first + 5.9994, false, 0.0);
    QCOMPARE(atA(), QStringLiteral("%1 (at 16:50:20.000)").arg(QLocale().toString(1.0, 'f', 4)));
    // Only 0.1 ms from the sample at 20.002, so the value 1.002 stands without a time.
    m_vm->setCursors(true, first + 6.0021, false, 0.0);
    QCOMPARE(atA(), QLocale().toString(1.002, 'f', 4));
    // Two cursors: the one in the gap has no value and no difference.
    m_vm->setCursors(true, first + 0.5, true, first + 3.0);
    const QVariantMap both = m_vm->cursorMeasurements().value(0).toMap();
    QCOMPARE(both.value("atB").toString(), QStringLiteral("no data"));
    QCOMPARE(both.value("delta").toString(), QStringLiteral("-"));
}

void TestPostProcessingPage::supersededLoadAppliesTheSecondSelection()
{
    // Not waited for: the second file is sent while this one is still being read. Its four
    // channels must leave no trace, as only channel 2 of the small file was asked for last.
    sendFile(m_large, {true, true, true, true});
    QVERIFY(open(m_small, {false, true, false, false}));
    QCOMPARE(points(0), 0);
    QCOMPARE(points(1), 3);
    QVERIFY(!m_plot->customPlot()->graph(0)->visible());
    QVERIFY(m_plot->customPlot()->graph(1)->visible());
    QCOMPARE(selectorItems(), QStringList{kNames[1]});
    // Nothing of the first file arrives later.
    QVERIFY(!QTest::qWaitFor([&] { return points(0) > 0; }, 500));
}

void TestPostProcessingPage::emptyPageSaysHowToOpen()
{
    QQuickItem* hint = m_ui->item(QStringLiteral("emptyHint"));
    // init() has cleared the page, so the hint must be there before anything is opened.
    QVERIFY(hint->isVisible());
    QVERIFY(open(m_small, {true, false, false, false}));
    QVERIFY(!hint->isVisible());
}

void TestPostProcessingPage::cursorsMeasureAndExportTheRange()
{
    const int count = 2000;
    const QString path = m_dir.filePath(QStringLiteral("cursors.csv"));
    QVERIFY(writeFile(path, kHeader + rows(count)));
    QVERIFY(open(path, {true, false, false, true}));
    QSignalSpy cursors(m_plot, &CustomPlotItem::cursorsChanged);
    QCustomPlot* chart = m_plot->customPlot();
    const double first = QDateTime::fromString(QStringLiteral("2026-07-21T16:50:14.000"), Qt::ISODateWithMs)
                             .toMSecsSinceEpoch() / 1000.0;
    // Turns a row number into a place on the chart. The click lands on a whole pixel, so the
    // cursor is near that row but not exactly on it, and its true time has to be read from the
    // signal.
    const auto clickAt = [&](int row) {
        const QPointF at(chart->xAxis->coordToPixel(first + row / 1000.0), m_plot->height() / 2);
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, {}, m_plot->mapToScene(at).toPoint());
    };
    clickAt(300);
    QTRY_COMPARE(cursors.count(), 1);
    QVERIFY(m_vm->hasCursors());
    // One cursor marks no range, so there is nothing to export until the second is set.
    QVERIFY(!m_vm->canExportRange());
    clickAt(1600);
    QTRY_COMPARE(cursors.count(), 2);
    const QList<QVariant> args = cursors.last();
    // Arguments 0 and 2 tell whether the first and second cursor are set, 1 and 3 are their times.
    QVERIFY(args.at(0).toBool() && args.at(2).toBool());
    const double a = args.at(1).toDouble();
    const double b = args.at(3).toDouble();

    // Rows between the cursors and their channel 1 values (1 + i/1000), counted here.
    int inside = 0;
    double sum = 0.0;
    double low = qInf();
    double high = -qInf();
    for (int i = 0; i < count; ++i) {
        const double key = first + i / 1000.0;
        // Both ends belong to the range, and the order of the cursors does not matter.
        if (key < std::min(a, b) || key > std::max(a, b))
            continue;
        const double value = 1.0 + i / 1000.0;
        ++inside;
        sum += value;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // Rows 300 to 1600 are 1301. The lower limit leaves room for the pixel rounding and still
    // shows that the clicks landed far apart.
    QVERIFY(inside > 1000);
    const QVariantList measured = m_vm->cursorMeasurements();
    // Only the two selected channels, 1 and 4, are measured.
    QCOMPARE(measured.size(), 2);
    const QVariantMap channel1 = measured.first().toMap();
    QCOMPARE(channel1.value("name").toString(), kNames[0]);
    QCOMPARE(channel1.value("count").toLongLong(), qint64(inside));
    // At the page's decimals (4 by default).
    QCOMPARE(channel1.value("mean").toString(), QLocale().toString(sum / inside, 'f', 4));
    QCOMPARE(channel1.value("min").toString(), QLocale().toString(low, 'f', 4));
    QCOMPARE(channel1.value("max").toString(), QLocale().toString(high, 'f', 4));
    QVERIFY(m_ui->item(QStringLiteral("cursorPanel"))->isVisible());

    // Dragging the second cursor moves it and keeps the chart where it is.
    const QCPRange range = chart->xAxis->range();
    // The press must land on the second cursor itself to take hold of it, so its present time is
    // converted back to a pixel. The target is 1.9 s after the first row.
    const QPoint from = m_plot->mapToScene(QPointF(chart->xAxis->coordToPixel(b), m_plot->height() / 2)).toPoint();
    const QPoint to = m_plot->mapToScene(QPointF(chart->xAxis->coordToPixel(first + 1.9), m_plot->height() / 2)).toPoint();
    QTest::mousePress(m_ui->window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_ui->window(), to);
    QTest::mouseRelease(m_ui->window(), Qt::LeftButton, {}, to);
    // The cursor follows in whole pixels, so it is only required to be within 10 ms of the target.
    QTRY_VERIFY(std::abs(cursors.last().at(3).toDouble() - (first + 1.9)) < 0.01);
    QCOMPARE(chart->xAxis->range().lower, range.lower);

    const QString exported = m_dir.filePath(QStringLiteral("range export.csv"));
    QVERIFY(m_vm->exportRange(QUrl::fromLocalFile(exported).toString()));
    QVERIFY(QFileInfo::exists(exported));
    // Read again after the drag, which has widened the range: the number counted above no longer
    // applies.
    const qint64 exportedRows = m_vm->cursorMeasurements().first().toMap().value("count").toLongLong();
    QVERIFY(open(exported, {true, false, false, false}));
    // The exported file is opened like any recording and must hold just the rows the measurement
    // counted. Opening it also removes the cursors.
    QCOMPARE(points(0), int(exportedRows));
    QVERIFY(!m_vm->hasCursors());

    QVERIFY(m_ui->click(QStringLiteral("clearButton")));
    QTRY_VERIFY(!m_ui->item(QStringLiteral("cursorPanel"))->isVisible());
}

void TestPostProcessingPage::signalListFollowsALanguageSwitch()
{
    QVERIFY(open(m_small, {true, true, false, false}));
    QCOMPARE(selectorItems().last(), QStringLiteral("All Signals"));
    m_ui->setLanguage(1);
    // Only the added entry is translated. The signal names come from the file and stay as they
    // are.
    QTRY_COMPARE(selectorItems().last(), QStringLiteral("T\u00fcm Sinyaller"));
    QCOMPARE(selectorItems().first(), kNames[0]);
    // Switches back because the window is shared and other tests compare English texts.
    m_ui->setLanguage(0);
    QTRY_COMPARE(selectorItems().last(), QStringLiteral("All Signals"));
}

QTEST_MAIN(TestPostProcessingPage)
#include "tst_postprocessing_page.moc"
