// Drawing cost of the "allFour" plot with full graphs, the same drawing by a bare QCustomPlot
// (same size, same data, same adaptive sampling; once with the item's look and once with the
// library's default look) and the ratios, and the cost of one live sample once the graphs are
// at their point limit. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_plot_render
#include "plot/CustomPlotItem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr double kStart = 1784645414.0;
constexpr double kPeriod = 0.001; // 1000 samples per second
constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr int kGraphs = 4;
constexpr double kLiveWindowS = 8.0;
constexpr double kLiveLead = 0.03125;

// A noisy signal: the worst case for adaptive sampling, which keeps each pixel
// column's extremes.
double sampleValue(int channel, int i)
{
    const double noise = double((qint64(i) * 7919 + channel * 104729) % 1000) / 1000.0 - 0.5;
    return 5.0 * std::sin(i * 0.0005 + channel) + noise;
}

double dataEnd()
{
    return kStart + CustomPlotItem::maxPointsPerGraph * kPeriod;
}

// Argument 1: every point in view; 0: the 8-second live window at the newest data.
void setView(QCustomPlot *plot, int wholeData)
{
    const double end = dataEnd();
    if (wholeData == 1)
        plot->xAxis->setRange(kStart, end);
    else
        plot->xAxis->setRange(end - kLiveWindowS * (1 - kLiveLead), end + kLiveWindowS * kLiveLead);
    plot->yAxis->setRange(-7, 7);
}

CustomPlotItem *fullAllFourPlot()
{
    static const std::unique_ptr<CustomPlotItem> item = [] {
        auto plot = std::make_unique<CustomPlotItem>();
        plot->setSize(QSizeF(kWidth, kHeight));
        plot->setAxisUnit(QStringLiteral("V"));
        plot->setGraphName(QStringLiteral("allFour"));
        plot->set_shouldRefreshPlot(false);
        for (int i = 0; i < CustomPlotItem::maxPointsPerGraph; ++i)
            plot->addDataPointToAll(kStart + i * kPeriod, sampleValue(0, i), sampleValue(1, i), sampleValue(2, i),
                                    sampleValue(3, i));
        return plot;
    }();
    return item.get();
}

// The chart library on its own, as an application would use it: a shown widget of the same
// size whose replot draws the layers into its paint buffers and composites them into the
// window (a hidden widget's replot skips that last step). Counts its paint events, so a run
// in which the window never received the chart is noticed.
class BareChart : public QCustomPlot
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QCustomPlot::paintEvent(event);
    }
};

// The look the "allFour" plot item gives its chart: every axis of the box, labels, bold
// label font, antialiasing everywhere, a dark background with light text and an "mm:ss"
// time axis; the legend at the top left.
void giveItemLook(QCustomPlot *plot)
{
    const QColor background(0x31, 0x36, 0x3b);
    const QColor foreground(Qt::white);
    plot->axisRect()->setupFullAxesBox(false);
    plot->xAxis->setLabel(QStringLiteral("Time"));
    plot->yAxis->setLabel(QStringLiteral("V"));
    QFont labelFont = QGuiApplication::font();
    labelFont.setWeight(QFont::Bold);
    labelFont.setPointSizeF(labelFont.pointSizeF() * 1.15);
    plot->xAxis->setLabelFont(labelFont);
    plot->yAxis->setLabelFont(labelFont);
    plot->setAntialiasedElements(QCP::aeAll);
    plot->setBackground(QBrush(background));
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setTickLabelColor(foreground);
        axis->setLabelColor(foreground);
        axis->setBasePen(QPen(foreground));
        axis->setTickPen(QPen(foreground));
        axis->setSubTickPen(QPen(foreground));
    }
    plot->legend->setBrush(QBrush(QColor(0x31, 0x36, 0x3b, 165)));
    plot->legend->setTextColor(foreground);
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setTickCount(8);
    ticker->setTickStepStrategy(QCPAxisTicker::tssReadability);
    plot->xAxis->setTicker(ticker);
}

// Argument of the bare chart benchmark: 0 the library's default look, 1 the item's look.
// Widgets must go before the application object: main() clears this.
std::map<bool, std::unique_ptr<BareChart>> g_bareCharts;

BareChart *bareQCustomPlot(bool itemLook)
{
    std::unique_ptr<BareChart> &chart = g_bareCharts[itemLook];
    if (!chart) {
        chart = std::make_unique<BareChart>();
        BareChart *plot = chart.get();
        plot->resize(kWidth, kHeight);
        const Qt::GlobalColor pens[kGraphs] = {Qt::yellow, Qt::red, Qt::green, Qt::cyan};
        for (int g = 0; g < kGraphs; ++g) {
            QCPGraph *graph = plot->addGraph();
            graph->setPen(QPen(pens[g]));
            graph->setAdaptiveSampling(true);
            graph->setName(QStringLiteral("Channel %1").arg(g + 1));
            QVector<double> keys(CustomPlotItem::maxPointsPerGraph);
            QVector<double> values(CustomPlotItem::maxPointsPerGraph);
            for (int i = 0; i < CustomPlotItem::maxPointsPerGraph; ++i) {
                keys[i] = kStart + i * kPeriod;
                values[i] = sampleValue(g, i);
            }
            graph->setData(keys, values, true);
        }
        plot->legend->setVisible(true);
        if (itemLook)
            giveItemLook(plot);
        else
            plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
        plot->show();
        plot->replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
        const int before = plot->paints;
        plot->replot(QCustomPlot::rpImmediateRefresh);
        if (plot->paints == before)
            std::fprintf(stderr, "bench_plot_render: the bare chart's replot did not reach its window\n");
    }
    return chart.get();
}

// One frame of the item: its chart drawn into its picture, and the picture painted into a
// window-sized target, as the scene graph does.
void BM_RenderAllFour(benchmark::State &state)
{
    CustomPlotItem *item = fullAllFourPlot();
    setView(item->customPlot(), int(state.range(0)));
    QImage window(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const QImage image = item->renderImage();
        QPainter painter(&window);
        item->paint(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = double(kGraphs) * CustomPlotItem::maxPointsPerGraph;
}
BENCHMARK(BM_RenderAllFour)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();

// Arguments: view (as above), look (0 library default, 1 the item's).
void BM_RenderBareQCustomPlot(benchmark::State &state)
{
    BareChart *plot = bareQCustomPlot(state.range(1) == 1);
    setView(plot, int(state.range(0)));
    for (auto _ : state)
        plot->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = double(kGraphs) * CustomPlotItem::maxPointsPerGraph;
}
BENCHMARK(BM_RenderBareQCustomPlot)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();

// One live sample on all four graphs while they hold the maximum number of points.
void BM_AppendAtLimit(benchmark::State &state)
{
    CustomPlotItem *item = fullAllFourPlot();
    // The benchmark library calls this several times on the same plot: time goes on where
    // the last call stopped, or the points would land inside the data instead of after it.
    static int i = CustomPlotItem::maxPointsPerGraph;
    for (auto _ : state) {
        item->addDataPointToAll(kStart + i * kPeriod, sampleValue(0, i), sampleValue(1, i), sampleValue(2, i),
                                sampleValue(3, i));
        ++i;
    }
}
BENCHMARK(BM_AppendAtLimit)->Unit(benchmark::kMicrosecond);

// Prints the usual table and keeps each run's processor time per iteration, so the ratio of
// the plot item to the bare chart can be printed at the end (processor time: other work on
// the machine changes it less than wall time).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpuPerIteration[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
    }

    void printRatios() const
    {
        const struct
        {
            const char *arg;
            const char *what;
        } cases[] = {{"0", "live 8-second window"}, {"1", "full data set"}};
        const struct
        {
            const char *arg;
            const char *what;
        } looks[] = {{"1", "same look as the item"}, {"0", "library's default look"}};
        for (const auto &look : looks) {
            for (const auto &c : cases) {
                const double item = find(std::string("BM_RenderAllFour/") + c.arg);
                const double bare = find(std::string("BM_RenderBareQCustomPlot/") + c.arg + "/" + look.arg);
                if (item <= 0 || bare <= 0)
                    continue;
                std::printf("plot item / bare QCustomPlot (%s), %s: %.3f ms / %.3f ms = %.2fx\n", look.what,
                            c.what, item * 1e3, bare * 1e3, item / bare);
            }
        }
    }

private:
    // Seconds per iteration of the run whose name is aName or starts with aName + "/".
    double find(const std::string &aName) const
    {
        for (const auto &[name, seconds] : m_cpuPerIteration)
            if (name == aName || name.rfind(aName + "/", 0) == 0)
                return seconds;
        return 0.0;
    }

    std::map<std::string, double> m_cpuPerIteration;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    std::fflush(stdout);
    g_bareCharts.clear();
    benchmark::Shutdown();
    return 0;
}
