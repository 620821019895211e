// Drawing cost of the "allFour" plot with full graphs, the same drawing by a bare QCustomPlot
// (same size, same data, same adaptive sampling) and the ratio of the two, and the cost of one
// live sample once the graphs are at their point limit. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_plot_render
#include "plot/CustomPlotItem.h"

#include <QApplication>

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
        plot->setGraphName(QStringLiteral("allFour"));
        plot->set_shouldRefreshPlot(false);
        for (int i = 0; i < CustomPlotItem::maxPointsPerGraph; ++i)
            plot->addDataPointToAll(kStart + i * kPeriod, sampleValue(0, i), sampleValue(1, i), sampleValue(2, i),
                                    sampleValue(3, i));
        return plot;
    }();
    return item.get();
}

// The chart library on its own, as an application would use it: a widget of the same size,
// four graphs with the same pens and data, adaptive sampling, drawn by replot().
QCustomPlot *bareQCustomPlot()
{
    static const std::unique_ptr<QCustomPlot> bare = [] {
        auto plot = std::make_unique<QCustomPlot>();
        plot->resize(kWidth, kHeight);
        const Qt::GlobalColor pens[kGraphs] = {Qt::yellow, Qt::red, Qt::green, Qt::cyan};
        for (int g = 0; g < kGraphs; ++g) {
            QCPGraph *graph = plot->addGraph();
            graph->setPen(QPen(pens[g]));
            graph->setAdaptiveSampling(true);
            QVector<double> keys(CustomPlotItem::maxPointsPerGraph);
            QVector<double> values(CustomPlotItem::maxPointsPerGraph);
            for (int i = 0; i < CustomPlotItem::maxPointsPerGraph; ++i) {
                keys[i] = kStart + i * kPeriod;
                values[i] = sampleValue(g, i);
            }
            graph->setData(keys, values, true);
        }
        plot->legend->setVisible(true);
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
        return plot;
    }();
    return bare.get();
}

void BM_RenderAllFour(benchmark::State &state)
{
    CustomPlotItem *item = fullAllFourPlot();
    setView(item->customPlot(), int(state.range(0)));
    for (auto _ : state) {
        QImage image = item->renderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = double(kGraphs) * CustomPlotItem::maxPointsPerGraph;
}
BENCHMARK(BM_RenderAllFour)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();

void BM_RenderBareQCustomPlot(benchmark::State &state)
{
    QCustomPlot *plot = bareQCustomPlot();
    setView(plot, int(state.range(0)));
    for (auto _ : state)
        plot->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = double(kGraphs) * CustomPlotItem::maxPointsPerGraph;
}
BENCHMARK(BM_RenderBareQCustomPlot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();

// One live sample on all four graphs while they hold the maximum number of points.
void BM_AppendAtLimit(benchmark::State &state)
{
    CustomPlotItem *item = fullAllFourPlot();
    int i = CustomPlotItem::maxPointsPerGraph;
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
        for (const auto &c : cases) {
            const double item = find(std::string("BM_RenderAllFour/") + c.arg);
            const double bare = find(std::string("BM_RenderBareQCustomPlot/") + c.arg);
            if (item <= 0 || bare <= 0)
                continue;
            std::printf("plot item / bare QCustomPlot, %s: %.3f ms / %.3f ms = %.2fx\n", c.what, item * 1e3,
                        bare * 1e3, item / bare);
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
    benchmark::Shutdown();
    return 0;
}
