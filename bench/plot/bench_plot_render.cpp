// Drawing cost of the "allFour" plot with full graphs, and the cost of one live sample
// once the graphs are at their point limit. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_plot_render
#include "plot/CustomPlotItem.h"

#include <QApplication>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kStart = 1784645414.0;
constexpr double kPeriod = 0.001; // 1000 samples per second

// A noisy signal: the worst case for adaptive sampling, which keeps each pixel
// column's extremes.
double sampleValue(int channel, int i)
{
    const double noise = double((qint64(i) * 7919 + channel * 104729) % 1000) / 1000.0 - 0.5;
    return 5.0 * std::sin(i * 0.0005 + channel) + noise;
}

std::unique_ptr<CustomPlotItem> fullAllFourPlot()
{
    auto item = std::make_unique<CustomPlotItem>();
    item->setSize(QSizeF(1200, 700));
    item->setGraphName(QStringLiteral("allFour"));
    item->set_shouldRefreshPlot(false);
    for (int i = 0; i < CustomPlotItem::maxPointsPerGraph; ++i)
        item->addDataPointToAll(kStart + i * kPeriod, sampleValue(0, i), sampleValue(1, i), sampleValue(2, i),
                                sampleValue(3, i));
    return item;
}

// Argument 1: every point in view; 0: the 8-second live window at the newest data.
void BM_RenderAllFour(benchmark::State &state)
{
    static auto item = fullAllFourPlot();
    const double end = kStart + CustomPlotItem::maxPointsPerGraph * kPeriod;
    QCPAxis *timeAxis = item->customPlot()->xAxis;
    if (state.range(0) == 1)
        timeAxis->setRange(kStart, end);
    else
        timeAxis->setRange(end - 8.0 * (1 - 0.03125), end + 8.0 * 0.03125);
    item->customPlot()->yAxis->setRange(-7, 7);
    for (auto _ : state) {
        QImage image = item->renderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = 4.0 * CustomPlotItem::maxPointsPerGraph;
}
BENCHMARK(BM_RenderAllFour)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One live sample on all four graphs while they hold the maximum number of points.
void BM_AppendAtLimit(benchmark::State &state)
{
    static auto item = fullAllFourPlot();
    int i = CustomPlotItem::maxPointsPerGraph;
    for (auto _ : state) {
        item->addDataPointToAll(kStart + i * kPeriod, sampleValue(0, i), sampleValue(1, i), sampleValue(2, i),
                                sampleValue(3, i));
        ++i;
    }
}
BENCHMARK(BM_AppendAtLimit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
