/*
 * Drives CustomPlotItem through its public calls and checks the QCustomPlot chart behind it: which
 * graphs a name creates, colours, ranges, stored points, saved files, hover read-out and time
 * labels. Each test builds its own items, so plot state does not carry over from one row to the
 * next; the one thing kept between rows is the temporary directory. Results that depend on the
 * event loop, such as the moving time window or drawing in a window, are awaited with the QTRY
 * macros. Tick positions and labels are read only after renderImage(), because the chart works
 * them out when it is laid out.
 */
#include "plot/CustomPlotItem.h"

#include <QFile>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <qcustomplot.h>

#include <cmath>
#include <memory>

namespace {

// The item has no parent and no window, so the returned pointer is its sole owner and tests draw
// it through renderImage() instead of a scene.
std::unique_ptr<CustomPlotItem> makePlot(const QString &graphName, QSizeF size = QSizeF(400, 300))
{
    auto item = std::make_unique<CustomPlotItem>();
    item->setSize(size);
    item->setGraphName(graphName);
    return item;
}

// The pixel lies one step in from the top left corner, in the margin around the axes, so it shows
// the chart's background and not a line or label.
QColor cornerColor(CustomPlotItem &item)
{
    return item.renderImage().pixelColor(1, 1);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is called
// first to fill a table, then the slot without the suffix runs once per row.
class TestCustomPlotItem : public QObject
{
    Q_OBJECT

private slots:
    void configurationByName_data();
    void configurationByName();
    void precisionIsClamped_data();
    void precisionIsClamped();
    void themeIndexIsClampedAndRepaints_data();
    void themeIndexIsClampedAndRepaints();
    void memoryLimitDropsOldest_data();
    void memoryLimitDropsOldest();
    void liveWindowFollowsTimeZoom_data();
    void liveWindowFollowsTimeZoom();
    void stillModeKeepsView();
    void signalNamesFollowVisibility_data();
    void signalNamesFollowVisibility();
    void savePicture_data();
    void savePicture();
    void saveGraphAsPdfAppendsExtension_data();
    void saveGraphAsPdfAppendsExtension();
    void streamSampleRoutedByChannel();
    void onlyVisiblePlotDraws();
    void hoverReadOut_data();
    void hoverReadOut();
    void timeLabelsInUtcAsTheWindowMoves();
    void shortSpansLabelMilliseconds_data();
    void shortSpansLabelMilliseconds();

private:
    // Shared by the rows of savePicture and deleted with the test object, so file names in it have
    // to differ from row to row.
    QTemporaryDir m_dir;
};

void TestCustomPlotItem::configurationByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("graphs");
    QTest::addColumn<bool>("legend");
    QTest::addColumn<double>("valueLower");
    QTest::addColumn<QColor>("firstSeries");

    QTest::newRow("ch1") << "ch1" << 1 << false << 0.0 << QColor("#ffff00");
    QTest::newRow("ch2") << "ch2" << 1 << false << -15.0 << QColor("#ff0000");
    QTest::newRow("ch3") << "ch3" << 1 << false << -15.0 << QColor("#00ff00");
    QTest::newRow("ch4") << "ch4" << 1 << false << -15.0 << QColor("#00ffff");
    QTest::newRow("allFour") << "allFour" << 4 << true << -15.0 << QColor("#ffff00");
    QTest::newRow("postProcessing") << "postProcessing" << 5 << false << -15.0 << QColor("#ffff00");
    // With no graphs there is no pen to compare, so the invalid colour in this row is never read.
    // The value axis still gets the -15 to 15 range.
    QTest::newRow("unknown name") << "other" << 0 << false << -15.0 << QColor();
}

void TestCustomPlotItem::configurationByName()
{
    QFETCH(QString, name);
    QFETCH(int, graphs);
    QFETCH(bool, legend);
    QFETCH(double, valueLower);
    QFETCH(QColor, firstSeries);

    auto item = std::make_unique<CustomPlotItem>();
    // The spy is connected before the first name is set, so its count covers both calls: one
    // signal from the first and none from the refused second.
    QSignalSpy nameSpy(item.get(), &CustomPlotItem::graphNameChanged);
    item->setGraphName(name);
    // A second name must neither rename nor add graphs.
    item->setGraphName(QStringLiteral("allFour") == name ? QStringLiteral("ch1") : QStringLiteral("allFour"));

    QCOMPARE(item->graphName(), name);
    QCOMPARE(nameSpy.count(), 1);
    QCustomPlot *plot = item->customPlot();
    QCOMPARE(plot->graphCount(), graphs);
    QCOMPARE(plot->legend->visible(), legend);
    QCOMPARE(plot->yAxis->range().lower, valueLower);
    QCOMPARE(plot->yAxis->range().upper, 15.0);
    // graph(0) exists only when the name created graphs; the row with an unknown name stops at the
    // range checks.
    if (graphs > 0)
        QCOMPARE(plot->graph(0)->pen().color(), firstSeries);
    if (name == QLatin1String("allFour"))
        QCOMPARE(plot->graph(3)->name(), QStringLiteral("Channel 4"));
}

void TestCustomPlotItem::precisionIsClamped_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("expected");
    // Number of precisionChanged signals expected, which depends on the clamped value differing
    // from the one already held.
    QTest::addColumn<int>("changes");

    QTest::newRow("below range") << -1 << 0 << 1;
    QTest::newRow("above range") << 12 << 10 << 1;
    QTest::newRow("inside range") << 7 << 7 << 1;
    // A new item already has precision 3, so writing 3 is no change and emits nothing. The other
    // rows end at 0, 10 and 7 and emit once.
    QTest::newRow("unchanged") << 3 << 3 << 0;
}

void TestCustomPlotItem::precisionIsClamped()
{
    QFETCH(int, written);
    QFETCH(int, expected);
    QFETCH(int, changes);

    CustomPlotItem item;
    QSignalSpy spy(&item, &CustomPlotItem::precisionChanged);
    item.setPrecision(written);
    QCOMPARE(item.precision(), expected);
    QCOMPARE(spy.count(), changes);
}

void TestCustomPlotItem::themeIndexIsClampedAndRepaints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("series");
    QTest::addColumn<QColor>("foreground");

    const QColor darkBg("#31363b");
    const QColor lightBg("#ffffff");
    // Valid indices are 0 for dark and 1 for light. Out-of-range values go to the nearer end: 2
    // and 5 become 1, -3 becomes 0.
    QTest::newRow("2 selects light") << "ch3" << 2 << 1 << lightBg << QColor("#1e8449") << QColor("#1a1a1a");
    QTest::newRow("1 selects light") << "ch4" << 1 << 1 << lightBg << QColor("#0e7490") << QColor("#1a1a1a");
    QTest::newRow("negative stays dark") << "ch2" << -3 << 0 << darkBg << QColor("#ff0000") << QColor(Qt::white);
    QTest::newRow("light on post-processing")
        << "postProcessing" << 5 << 1 << lightBg << QColor("#b58900") << QColor("#1a1a1a");
}

void TestCustomPlotItem::themeIndexIsClampedAndRepaints()
{
    QFETCH(QString, name);
    QFETCH(int, written);
    QFETCH(int, expected);
    QFETCH(QColor, background);
    QFETCH(QColor, series);
    QFETCH(QColor, foreground);

    auto item = makePlot(name);
    // Drawing once in the dark theme first shows that the light corner found at the end comes from
    // setThemeIndex() and was not there from the start.
    QCOMPARE(cornerColor(*item), QColor("#31363b"));
    item->setThemeIndex(written);

    QCOMPARE(item->themeIndex(), expected);
    QCustomPlot *plot = item->customPlot();
    QCOMPARE(plot->graph(0)->pen().color(), series);
    // The axis rect's list holds the axes on all its sides, so an axis that keeps the old theme's
    // colour is caught even if it is not shown.
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        QCOMPARE(axis->tickLabelColor(), foreground);
        QCOMPARE(axis->basePen().color(), foreground);
    }
    QCOMPARE(cornerColor(*item), background);
}

void TestCustomPlotItem::memoryLimitDropsOldest_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("one channel") << "ch1";
    QTest::newRow("all four") << "allFour";
}

void TestCustomPlotItem::memoryLimitDropsOldest()
{
    QFETCH(QString, name);
    auto item = makePlot(name);
    QCustomPlot *plot = item->customPlot();
    // One point more than a graph may hold, so exactly one has to go. Keys run from 0 to
    // maxPointsPerGraph; dropping the oldest leaves 1 as the first key.
    const int total = CustomPlotItem::maxPointsPerGraph + 1;
    for (int i = 0; i < total; ++i) {
        // A single-channel plot is fed through addDataPoint(), the four-channel plot through
        // addDataPointToAll(). The limit must hold on both paths and for each graph separately.
        if (plot->graphCount() == 1)
            item->addDataPoint(i, i % 7);
        else
            item->addDataPointToAll(i, 1, 2, 3, 4);
    }
    for (int g = 0; g < plot->graphCount(); ++g) {
        const auto data = plot->graph(g)->data();
        QCOMPARE(data->size(), CustomPlotItem::maxPointsPerGraph);
        QCOMPARE(data->constBegin()->key, 1.0);
        // The newest sample must survive; refusing new points at the limit would give the right
        // size but the wrong last key.
        QCOMPARE((data->constEnd() - 1)->key, double(total - 1));
    }
}

void TestCustomPlotItem::liveWindowFollowsTimeZoom_data()
{
    QTest::addColumn<double>("zoomedWidth");
    // Width the live window must take after the zoom. It is held between 0.5 s and 7200 s.
    QTest::addColumn<double>("window");

    QTest::newRow("two hours kept") << 7200.0 << 7200.0;
    QTest::newRow("0.1 s raised to 0.5 s") << 0.1 << 0.5;
    QTest::newRow("two days cut to two hours") << 172800.0 << 7200.0;
}

void TestCustomPlotItem::liveWindowFollowsTimeZoom()
{
    QFETCH(double, zoomedWidth);
    QFETCH(double, window);

    auto item = makePlot(QStringLiteral("ch1"));
    QCPAxis *timeAxis = item->customPlot()->xAxis;
    // The fraction .125 and the lead of 0.03125 times the width are exact in binary. With the
    // starting width of 8 s the window ends 0.25 s after now, at 1784645414.375.
    const double now = 1784645414.125;
    item->updateTime(now);
    const double expectedUpper = now + 0.03125 * 8.0;
    // The axis moves from the event loop, not inside updateTime(). Waiting here makes sure the
    // live window is in place before the zoom below replaces its range.
    QTRY_COMPARE(timeAxis->range().upper, expectedUpper);

    // A zoom of the time axis while live sets the width of the moving window.
    timeAxis->setRange(now - zoomedWidth, now);
    const double later = now + 3.0;
    item->updateTime(later);
    // The lead grows with the width: 225 s for a 7200 s window, 0.015625 s for 0.5 s. At times
    // near 1.8e9 qFuzzyCompare accepts a difference of about 1.8 ms.
    QTRY_VERIFY2(qFuzzyCompare(timeAxis->range().upper, later + 0.03125 * window),
                 qPrintable(QString::number(timeAxis->range().upper - later, 'g', 12)));
    // Both bounds are near 1.8e9, where neighbouring doubles are about 2.4e-7 apart, so their
    // difference carries rounding and needs an absolute tolerance.
    QVERIFY(qAbs(timeAxis->range().size() - window) < 1e-5);
}

void TestCustomPlotItem::stillModeKeepsView()
{
    auto item = makePlot(QStringLiteral("ch2"));
    QCPAxis *timeAxis = item->customPlot()->xAxis;
    // Refresh is switched off before the range is set. The other way round, the 0.1 s range would
    // count as a live zoom and set the window to 0.5 s.
    item->set_shouldRefreshPlot(false);
    timeAxis->setRange(100.0, 100.1);
    item->updateTime(5000.0);

    // The view stays where the user left it (several refresh periods pass) ...
    QSignalSpy rangeSpy(timeAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged));
    // wait() returns false when no rangeChanged arrives within 300 ms. The spy was connected after
    // setRange(), so the test's own change is not what it would see.
    QVERIFY(!rangeSpy.wait(300));
    QCOMPARE(timeAxis->range().lower, 100.0);

    // ... and zooming a still plot does not change the live window.
    item->set_shouldRefreshPlot(true);
    // No new updateTime() call is made: the time 5000 given while the plot was still is remembered
    // and used on resuming, so the window ends at 5000.25.
    QTRY_COMPARE(timeAxis->range().upper, 5000.0 + 0.03125 * 8.0);
    QCOMPARE(timeAxis->range().size(), 8.0);
}

void TestCustomPlotItem::signalNamesFollowVisibility_data()
{
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one visible") << QList<bool>{false, true, false, false} << QStringList{"B"};
    // "All Signals" is an extra entry at the end of the list, offered when several graphs are
    // visible and left out for one or none.
    QTest::newRow("three visible") << QList<bool>{true, false, true, true} << QStringList{"A", "C", "D", "All Signals"};
    QTest::newRow("none visible") << QList<bool>{false, false, false, false} << QStringList{};
}

void TestCustomPlotItem::signalNamesFollowVisibility()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, expected);

    auto item = makePlot(QStringLiteral("allFour"));
    item->setLegendNames("A", "B", "C", "D", "unused");
    item->addDataPointToAll(10.0, 1, 2, 3, 4);
    // The fifth flag, like the fifth legend name, belongs to the fifth graph of the
    // post-processing plot. This plot has four graphs, so both are passed without effect on the
    // checks.
    item->setGraphVisibility(flags.at(0), flags.at(1), flags.at(2), flags.at(3), false);

    QCOMPARE(item->getSignalNamesModel(), expected);
    QCustomPlot *plot = item->customPlot();
    // A hidden graph must also lose its legend entry, so the count follows the flags: 1, 3 and 0
    // in the three rows. The legend itself stays visible even when empty.
    QCOMPARE(plot->legend->itemCount(), int(flags.count(true)));
    QVERIFY(plot->legend->visible());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(plot->graph(i)->visible(), flags.at(i));
}

void TestCustomPlotItem::savePicture_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    // Format name as QImageReader reports it, not the file extension: a .jpg file reads as "jpeg".
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("JPEG") << "JPEG (*.jpg)" << "graph.jpg" << QByteArray("jpeg");
    QTest::newRow("BMP") << "Bitmap (*.bmp)" << "graph.bmp" << QByteArray("bmp");
    QTest::newRow("PNG") << "PNG (*.png)" << "graph.png" << QByteArray("png");
    // The chosen filter decides the format, not the extension. The file keeps the name graph.dat
    // and holds PNG data.
    QTest::newRow("other filter writes PNG, name kept") << "All (*)" << "graph.dat" << QByteArray("png");
    QTest::newRow("PDF") << "PDF (*.pdf)" << "graph.pdf" << QByteArray("pdf");
}

void TestCustomPlotItem::savePicture()
{
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);

    auto item = makePlot(QStringLiteral("allFour"));
    for (int i = 0; i < 100; ++i)
        item->addDataPointToAll(1784645414.0 + i * 0.01, i, -i, i / 2.0, 3.0);
    // The row's tag is put in front of the name, giving for example "PNGgraph.png", so a file left
    // by one row cannot make another row pass.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + fileName);
    item->saveGraphToFile(path, filter);

    QVERIFY2(QFile::exists(path), qPrintable(path));
    // A PDF is recognised by its leading bytes and the row ends here; the checks further down are
    // for raster images.
    if (format == "pdf") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5).startsWith("%PDF"));
        return;
    }
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // The saved picture has its own fixed size and does not follow the item, which is 400 by 300
    // here.
    QCOMPARE(image.size(), QSize(1024, 768));
}

void TestCustomPlotItem::saveGraphAsPdfAppendsExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    // The extension is recognised whatever its case, so "a.PDF" must not turn into "a.PDF.pdf".
    QTest::newRow("upper-case extension") << "a.PDF" << "a.PDF";
    QTest::newRow("lower-case extension") << "b.pdf" << "b.pdf";
    QTest::newRow("no extension") << "c" << "c.pdf";
}

void TestCustomPlotItem::saveGraphAsPdfAppendsExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    // A directory of its own for each row, because the test compares the complete file list and
    // files from savePicture would upset it.
    QTemporaryDir dir;
    auto item = makePlot(QStringLiteral("postProcessing"));
    // The target is handed over as a file URL in text form, so the item has to turn it back into a
    // local path before writing.
    item->saveGraphAsPdf(QUrl::fromLocalFile(dir.filePath(chosen)).toString());

    // Comparing the whole list proves both that the expected name was written and that no second
    // file appeared beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5).startsWith("%PDF"));

    // An empty choice writes nothing.
    item->saveGraphAsPdf(QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestCustomPlotItem::streamSampleRoutedByChannel()
{
    auto ch3 = makePlot(QStringLiteral("ch3"));
    auto all = makePlot(QStringLiteral("allFour"));
    // These floats convert to double without rounding, so the stored values can be compared
    // directly.
    const QList<float> values{1.5f, 2.5f, 3.5f, 4.5f};
    ch3->addSampleValues(10.0, values);
    all->addSampleValues(10.0, values);

    // A single-channel plot picks its own entry from the sample: ch3 takes index 2, which is 3.5.
    // The four-channel plot gives entry i to graph i.
    QCOMPARE(ch3->customPlot()->graph(0)->data()->constBegin()->value, 3.5);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(all->customPlot()->graph(i)->data()->constBegin()->value, double(values.at(i)));
    // A short sample is not guessed at.
    ch3->addSampleValues(11.0, {1.0f, 2.0f});
    // Two values have no entry at index 2, so the sample is dropped whole and the graph still
    // holds just the point from time 10.
    QCOMPARE(ch3->customPlot()->graph(0)->data()->size(), 1);
}

void TestCustomPlotItem::onlyVisiblePlotDraws()
{
    QQuickWindow window;
    window.resize(400, 300);
    // Both items fill the same area of the window. The second is created later and would lie on
    // top of the first, so it must be hidden for the first to be seen.
    auto makeChild = [&window](const QString &name) {
        auto *item = new CustomPlotItem(window.contentItem());
        item->setSize(QSizeF(400, 300));
        item->setGraphName(name);
        item->setThemeIndex(1);
        return item;
    };
    CustomPlotItem *shown = makeChild(QStringLiteral("ch1"));
    CustomPlotItem *hidden = makeChild(QStringLiteral("ch2"));
    hidden->setVisible(false);
    window.show();
    // Qt Quick renders only once the window is exposed, so draws are counted from here on.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every drawing of the chart lays it out first.
    QSignalSpy shownDraws(shown->customPlot(), &QCustomPlot::afterLayout);
    QSignalSpy hiddenDraws(hidden->customPlot(), &QCustomPlot::afterLayout);

    // Both plots get the same point, which leaves visibility as the only reason for one to draw
    // and the other not.
    shown->addDataPoint(1.0, 2.0);
    hidden->addDataPoint(1.0, 2.0);
    QTRY_VERIFY(shownDraws.count() > 0);
    // The light background reaches the scene.
    QCOMPARE(window.grabWindow().pixelColor(2, 2), QColor("#ffffff"));
    // Checked after the visible plot has been seen to draw, so the hidden one has had the same
    // time in the event loop to draw.
    QCOMPARE(hiddenDraws.count(), 0);

    shown->setVisible(false);
    hidden->setVisible(true);
    // No data is added after the swap: becoming visible must by itself bring the chart up to date.
    QTRY_VERIFY(hiddenDraws.count() > 0);
}

void TestCustomPlotItem::hoverReadOut_data()
{
    QTest::addColumn<bool>("plottingActive");
    QTest::newRow("paused shows the point") << false;
    QTest::newRow("live shows nothing") << true;
}

void TestCustomPlotItem::hoverReadOut()
{
    QFETCH(bool, plottingActive);

    auto item = makePlot(QStringLiteral("ch1"));
    item->setPrecision(2);
    // Stops the time window from moving the range set by hand below. It is off in both rows, so
    // only setIsPlottingActive() decides whether the read-out appears.
    item->set_shouldRefreshPlot(false);
    const double start = 1784645414.0;
    for (int i = 0; i <= 10; ++i)
        item->addDataPoint(start + i, i * 1.5);
    QCustomPlot *plot = item->customPlot();
    // The range has to be set before the hover position is computed, since coordToPixel() converts
    // with the range of that moment.
    plot->xAxis->setRange(start, start + 10);
    item->setIsPlottingActive(plottingActive);
    QSignalSpy labelSpy(item.get(), &CustomPlotItem::labelPositionChanged);

    // Hover near the sample at start + 4 (value 6.0): the tracer snaps onto it.
    const QPointF pos(plot->xAxis->coordToPixel(start + 4.2), 50.0);
    // The events are sent straight to the item, which has no window to deliver them, in the order
    // Qt uses: enter, move, then leave.
    QHoverEvent enter(QEvent::HoverEnter, pos, pos, QPointF());
    QCoreApplication::sendEvent(item.get(), &enter);
    QHoverEvent move(QEvent::HoverMove, pos, pos, pos);
    QCoreApplication::sendEvent(item.get(), &move);

    // Each pass overwrites the pointer, so the tracer has to be the last item in the plot for the
    // check after the loop to pass.
    QCPItemTracer *tracer = nullptr;
    for (int i = 0; i < plot->itemCount(); ++i)
        tracer = qobject_cast<QCPItemTracer *>(plot->item(i));
    QVERIFY(tracer);
    if (plottingActive) {
        QCOMPARE(labelSpy.count(), 0);
        QVERIFY(!tracer->visible());
        QVERIFY(!item->shouldLabelBeVisible());
        return;
    }
    QVERIFY(item->shouldLabelBeVisible());
    QVERIFY(tracer->visible());
    QCOMPARE(labelSpy.count(), 1);
    // Taking the entry out empties the spy, so the count of 1 after the leave event below stands
    // for that event alone.
    const QList<QVariant> args = labelSpy.takeFirst();
    // The label follows the cursor, while the time and value come from the sample: 4.2 s is
    // hovered, but the text gives the point at 4 s with value 6.00.
    QCOMPARE(args.at(0).toPoint(), pos.toPoint());
    QCOMPARE(args.at(1).toString(), QStringLiteral("ch1"));
    // The read-out uses local time, unlike the tick labels of the time axis, which are in UTC.
    QCOMPARE(args.at(2).toString(),
             QDateTime::fromMSecsSinceEpoch(qint64(start + 4) * 1000).toString(QStringLiteral("hh:mm:ss.zzz")));
    QCOMPARE(args.at(3).toString(), QStringLiteral("6.00"));
    QCOMPARE(args.at(4).toBool(), true);

    QHoverEvent leave(QEvent::HoverLeave, pos, pos, pos);
    QCoreApplication::sendEvent(item.get(), &leave);
    QVERIFY(!tracer->visible());
    // Leaving emits the signal once more with a last argument of false, which tells the receiver
    // to hide the label.
    QCOMPARE(labelSpy.count(), 1);
    QCOMPARE(labelSpy.first().at(4).toBool(), false);
}

// The time axis names minutes and seconds of UTC, whatever the local zone (here half an hour
// off UTC), and keeps naming the ticks right while the live window moves over them.
void TestCustomPlotItem::timeLabelsInUtcAsTheWindowMoves()
{
    const QByteArray oldZone = qgetenv("TZ");
    // In this notation a minus sign means east of UTC. The half hour matters because labels show
    // only minutes and seconds: 23:59:50 UTC would read 29:50 in local time instead of 59:50,
    // while a whole-hour zone would look the same.
    qputenv("TZ", "IST-5:30");
    auto item = makePlot(QStringLiteral("ch1"), QSizeF(800, 300));
    QCustomPlot *plot = item->customPlot();
    const double start = QDateTime(QDate(2026, 12, 14), QTime(23, 59, 50), Qt::UTC).toMSecsSinceEpoch() / 1000.0;
    // The window moves a little, then by seconds, then back, then ten minutes ahead. With shift
    // 4.0 it runs from 23:59:54 to 00:00:02 and crosses midnight.
    for (const double shift : {0.0, 0.35, 4.0, 0.35, 600.0}) {
        plot->xAxis->setRange(start + shift, start + shift + 8.0);
        // Setting the range does not renew the ticks by itself; drawing does, so the vectors are
        // read after this call.
        item->renderImage();
        const QVector<double> ticks = plot->xAxis->tickVector();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        QVERIFY(ticks.size() >= 4);
        QCOMPARE(labels.size(), ticks.size());
        for (int i = 0; i < ticks.size(); ++i)
            QCOMPARE(labels.at(i), QDateTime::fromMSecsSinceEpoch(qint64(ticks.at(i) * 1000.0), Qt::UTC)
                                       .toString(QStringLiteral("mm:ss")));
    }
    // A null value means the variable was not set before, which differs from set but empty, so it
    // is removed rather than written back.
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
}

// A short span labels its ticks with milliseconds, so that no two ticks read alike; a span of
// minutes keeps minutes and seconds.
void TestCustomPlotItem::shortSpansLabelMilliseconds_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<bool>("milliseconds");
    QTest::newRow("0.2 s") << 0.2 << true;
    // The change of format lies somewhere between a span of 2 s and one of 8 s.
    QTest::newRow("2 s") << 2.0 << true;
    QTest::newRow("8 s") << 8.0 << false;
    QTest::newRow("10 min") << 600.0 << false;
}

void TestCustomPlotItem::shortSpansLabelMilliseconds()
{
    QFETCH(double, span);
    QFETCH(bool, milliseconds);
    auto item = makePlot(QStringLiteral("postProcessing"), QSizeF(800, 300));
    QCustomPlot *plot = item->customPlot();
    // Starts 120 ms into a second. The 0.2 s span runs from 23:10.120 to 23:10.320, so without
    // milliseconds each of its ticks would read 23:10.
    const double start = QDateTime(QDate(2026, 12, 14), QTime(23, 23, 10, 120), Qt::UTC).toMSecsSinceEpoch() / 1000.0;
    plot->xAxis->setRange(start, start + span);
    item->renderImage();
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    // With no ticks the loop and the uniqueness check below would pass without testing anything.
    QVERIFY(ticks.size() >= 3);
    const QString format = milliseconds ? QStringLiteral("mm:ss.zzz") : QStringLiteral("mm:ss");
    // The tick is rounded to the nearest millisecond, not cut off: a tick meant for 10.2 s may be
    // stored just below it, and truncating would give 10.199 instead of 10.200.
    for (int i = 0; i < ticks.size(); ++i)
        QCOMPARE(labels.at(i), QDateTime::fromMSecsSinceEpoch(std::llround(ticks.at(i) * 1000.0), Qt::UTC).toString(format));
    // A set keeps one copy of equal texts, so it is smaller than the list as soon as two ticks
    // read alike.
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
}

// QCustomPlot is a widget and needs a QApplication; QTEST_MAIN creates one when the test is built
// with Qt Widgets.
QTEST_MAIN(TestCustomPlotItem)
#include "tst_customplotitem.moc"
