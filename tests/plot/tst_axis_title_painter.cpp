/*
 * Builds two identical charts for each row of data, puts AxisTitlePainter on the axes of one and
 * leaves the other with the library's painter, then demands equal output. A row brings two
 * callbacks and a scale: setup runs while a chart is being built, change runs after the cached
 * chart has been drawn once. That order matters, because the first drawing fills the painter's
 * stored measurements and a later change shows whether stale ones are used. The library chart is
 * first drawn after the change, so its picture owes nothing to an earlier state.
 */
#include "plot/AxisTitlePainter.h"

#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

// The axis painter that measures its title once must give the very picture, layout and
// click areas the chart library gives: two charts set up alike, one with it, are compared
// pixel by pixel and part by part.
class TestAxisTitlePainter : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatTheLibraryDraws_data();
    void drawsWhatTheLibraryDraws();
};

namespace {

using Setup = std::function<void(QCustomPlot &)>;

std::unique_ptr<QCustomPlot> makeChart(const Setup &setup)
{
    auto chart = std::make_unique<QCustomPlot>();
    chart->resize(640, 360);
    chart->setAntialiasedElements(QCP::aeAll);
    chart->axisRect()->setupFullAxesBox(false);
    chart->xAxis->setLabel(QStringLiteral("Time"));
    chart->yAxis->setLabel(QStringLiteral("mV/V"));
    QFont font;
    font.setBold(true);
    font.setPixelSize(15);
    chart->xAxis->setLabelFont(font);
    chart->yAxis->setLabelFont(font);
    chart->xAxis->setRange(0, 8);
    chart->yAxis->setRange(-15, 15);
    chart->addGraph();
    for (int i = 0; i <= 80; ++i)
        chart->graph(0)->addData(i / 10.0, 10 * std::sin(i / 7.0));
    // The setup runs last, so a row can override the looks set here, such as those of the top and
    // right axes, which setupFullAxesBox shows without tick labels.
    setup(*chart);
    return chart;
}

void installEverywhere(QCustomPlot &chart)
{
    for (QCPAxis *axis : chart.axisRect()->axes())
        AxisTitlePainter::install(axis);
}

// The scale multiplies the pixels, not the layout: 640 by 360 at 2.0 gives an image of 1280 by
// 720.
QImage picture(QCustomPlot &chart, double scale = 1.0)
{
    return chart.toPixmap(chart.width(), chart.height(), scale).toImage();
}

} // namespace

void TestAxisTitlePainter::drawsWhatTheLibraryDraws_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Setup>("change");
    QTest::addColumn<double>("scale");

    const Setup nothing = [](QCustomPlot &) {};
    QTest::newRow("live plot look") << nothing << nothing << 1.0;
    // The lambda is wrapped in Setup because a data column takes values of exactly its declared
    // type; a bare lambda would not fit.
    QTest::newRow("titles on all four axes") << Setup([](QCustomPlot &chart) {
        chart.xAxis2->setTickLabels(true);
        chart.yAxis2->setTickLabels(true);
        chart.xAxis2->setLabel(QStringLiteral("top"));
        chart.yAxis2->setLabel(QStringLiteral("right side"));
    }) << nothing << 1.0;
    QTest::newRow("tick labels inside") << Setup([](QCustomPlot &chart) {
        chart.xAxis->setTickLabelSide(QCPAxis::lsInside);
        chart.yAxis->setTickLabelSide(QCPAxis::lsInside);
    }) << nothing << 1.0;
    QTest::newRow("no tick labels") << Setup([](QCustomPlot &chart) {
        chart.xAxis->setTickLabels(false);
        chart.yAxis->setTickLabels(false);
    }) << nothing << 1.0;
    QTest::newRow("offsets, paddings and long ticks") << Setup([](QCustomPlot &chart) {
        chart.yAxis->setOffset(7);
        chart.yAxis->setLabelPadding(11);
        chart.yAxis->setTickLabelPadding(9);
        chart.yAxis->setTickLength(2, 8);
        chart.xAxis->setSubTickLength(1, 12);
        chart.xAxis->setTickLabelRotation(30);
    }) << nothing << 1.0;
    // The second line and the larger font, 22 pixels instead of 15, both change the size of a
    // title already measured; the colour changes its look alone.
    QTest::newRow("title and font changed after a drawing") << nothing << Setup([](QCustomPlot &chart) {
        chart.yAxis->setLabel(QStringLiteral("kN\nper metre"));
        QFont font = chart.xAxis->labelFont();
        font.setPixelSize(22);
        chart.xAxis->setLabelFont(font);
        chart.xAxis->setLabelColor(Qt::red);
    }) << 1.0;
    QTest::newRow("title removed after a drawing") << nothing << Setup([](QCustomPlot &chart) {
        chart.yAxis->setLabel(QString());
    }) << 1.0;
    QTest::newRow("drawn at twice the size") << nothing << nothing << 2.0;
}

void TestAxisTitlePainter::drawsWhatTheLibraryDraws()
{
    QFETCH(Setup, setup);
    QFETCH(Setup, change);
    QFETCH(double, scale);

    auto library = makeChart(setup);
    auto cached = makeChart(setup);
    installEverywhere(*cached);
    // A first drawing fills the measurements; a change afterwards must be seen.
    picture(*cached, scale);
    change(*library);
    change(*cached);

    const QImage expected = picture(*library, scale);
    const QImage actual = picture(*cached, scale);
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(cached->axisRect()->rect(), library->axisRect()->rect());
    QVERIFY2(actual == expected, "the pictures differ");

    // Where a click lands: axis, tick labels, title or nothing.
    library->replot();
    cached->replot();
    // getPartAt answers from areas the axis painter recorded in its last drawing, hence the
    // replots above. The grid tests 214 by 120 points; an area at least three pixels wide and high
    // cannot slip between them.
    for (int x = 0; x < library->width(); x += 3) {
        for (int y = 0; y < library->height(); y += 3) {
            const QPointF point(x, y);
            for (int a = 0; a < library->axisRect()->axes().size(); ++a) {
                // Both charts were built by makeChart, so the same index names the same side in
                // both.
                QCPAxis *expectedAxis = library->axisRect()->axes().at(a);
                QCPAxis *actualAxis = cached->axisRect()->axes().at(a);
                if (actualAxis->getPartAt(point) != expectedAxis->getPartAt(point))
                    QFAIL(qPrintable(QStringLiteral("axis %1 at (%2, %3): part %4, the library's %5")
                                         .arg(a)
                                         .arg(x)
                                         .arg(y)
                                         .arg(int(actualAxis->getPartAt(point)))
                                         .arg(int(expectedAxis->getPartAt(point)))));
            }
        }
    }
}

QTEST_MAIN(TestAxisTitlePainter)
#include "tst_axis_title_painter.moc"
