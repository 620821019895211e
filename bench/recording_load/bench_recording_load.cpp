// Time from the request to open a recording until its data is in the post-processing plot and
// drawn: the worker-thread read, the hand-over in one step, the channel selection with its
// auto-scale, and one full drawing of the chart.
//   bench_recording_load <recording.csv> [runs]
// Prints one line per run and, as its last line, "rows=N ms=M" (M: the median run).
#include "plot/CustomPlotItem.h"
#include "plot/RecordingLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct Run
{
    qint64 rows = -1;
    qint64 ms = 0;
    qint64 readMs = 0;   // until the worker handed the series over
    qint64 cpuMs = 0;    // processor time of all threads; the wall time on a busy machine is longer
    QString error;
};

qint64 processCpuMs()
{
    return qint64(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

Run openOnce(const QString& aPath)
{
    CustomPlotItem plot;
    plot.setSize(QSizeF(1200, 700));
    plot.setGraphName(QStringLiteral("postProcessing"));
    plot.set_shouldRefreshPlot(false);
    RecordingLoader loader;
    Run run;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 cpuStart = 0;
    QObject::connect(&loader, &RecordingLoader::loadFinished, &loop, [&] {
        run.readMs = clock.elapsed();
        const RecordingData data = loader.takeData();
        plot.showRecording(data, {QStringLiteral("Channel 1"), QStringLiteral("Channel 2"),
                                  QStringLiteral("Channel 3"), QStringLiteral("Channel 4")});
        plot.setGraphVisibility(true, true, true, true, false);
        plot.renderImage();
        run.ms = clock.elapsed();
        run.cpuMs = processCpuMs() - cpuStart;
        run.rows = data.rows;
        loop.quit();
    });
    QObject::connect(&loader, &RecordingLoader::loadFailed, &loop, [&](const QString& message) {
        run.error = message;
        loop.quit();
    });
    cpuStart = processCpuMs();
    clock.start();
    loader.start({aPath}, {true, true, true, true});
    loop.exec();
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_recording_load <recording.csv> [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::printf("file=%s bytes=%lld\n", qPrintable(path), QFileInfo(path).size());

    QList<qint64> times;
    qint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = openOnce(path);
        if (run.rows < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(run.error));
            return 1;
        }
        rows = run.rows;
        times << run.ms;
        std::printf("run %d: %lld ms (read %lld ms, processor time %lld ms)\n", i + 1, run.ms, run.readMs,
                    run.cpuMs);
    }
    std::sort(times.begin(), times.end());
    std::printf("rows=%lld ms=%lld\n", rows, times.at(times.size() / 2));
    return 0;
}
