// Time from the request to open a recording until the whole run is drawn in the post-processing
// plot: the block index built on worker threads, the overview put into the plot, the channel
// selection with its auto-scale and one full drawing of the chart. Then a zoom to a span of
// --zoom seconds in the middle, read at full resolution and drawn.
//   bench_recording_load <recording.csv> [--all-parts] [--runs N] [--zoom S]
//   bench_recording_load --write <folder> --parts N      (a recording written by the recorder)
// Prints one line per run and, as its last line, "rows=N ms=M peak_rss_mb=R" (M: the median
// run; R: the process's peak resident memory).
#include "plot/CustomPlotItem.h"
#include "plot/RecordingIndexLoader.h"
#include "session/CsvRecorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

const QStringList kNames{QStringLiteral("Channel 1"), QStringLiteral("Channel 2"), QStringLiteral("Channel 3"),
                         QStringLiteral("Channel 4")};

double peakResidentMb()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;   // kB on Linux
#else
    return 0.0;
#endif
}

struct Run
{
    qint64 rows = -1;
    qint64 ms = 0;
    qint64 indexMs = 0;
    qint64 cpuMs = 0;   // processor time of all threads until drawn; the wall time on a busy machine is longer
    qint64 zoomMs = -1;
    qint64 zoomRows = 0;
    QString error;
};

Run openOnce(const QStringList& aPaths, double aZoomSeconds)
{
    CustomPlotItem plot;
    plot.setSize(QSizeF(1200, 700));
    plot.setGraphName(QStringLiteral("postProcessing"));
    plot.set_shouldRefreshPlot(false);
    RecordingIndexLoader loader;
    RecordingSpanLoader spans;
    Run run;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 cpuStart = 0;
    QObject::connect(&loader, &RecordingIndexLoader::loadFinished, &loop, [&] {
        run.indexMs = clock.elapsed();
        const auto index = loader.index();
        std::array<RecordingSeries, 4> series;
        for (int n = 0; n < 4; ++n)
            series[n] = recordingOverview(*index, n);
        plot.showSeries(series, kNames, true);
        plot.setGraphVisibility(true, true, true, true, false);
        plot.renderImage();
        run.ms = clock.elapsed();
        run.cpuMs = qint64(std::clock()) * 1000 / CLOCKS_PER_SEC - cpuStart;
        run.rows = index->rows();
        if (aZoomSeconds <= 0 || index->isEmpty()) {
            loop.quit();
            return;
        }
        const double middle = (index->firstKey() + index->lastKey()) / 2.0;
        clock.restart();
        spans.request(index, middle - aZoomSeconds / 2.0, middle + aZoomSeconds / 2.0, {true, true, true, true});
    });
    QObject::connect(&spans, &RecordingSpanLoader::spanReady, &loop, [&] {
        std::array<RecordingSeries, 4> series = spans.span().channels;
        plot.showSeries(series, kNames, true);
        plot.renderImage();
        run.zoomMs = clock.elapsed();
        run.zoomRows = spans.span().rows;
        loop.quit();
    });
    const auto fail = [&](const QString& message) {
        run.error = message;
        run.rows = -1;
        loop.quit();
    };
    QObject::connect(&loader, &RecordingIndexLoader::loadFailed, &loop, fail);
    QObject::connect(&spans, &RecordingSpanLoader::spanFailed, &loop, fail);
    cpuStart = qint64(std::clock()) * 1000 / CLOCKS_PER_SEC;
    clock.start();
    loader.start(aPaths);
    loop.exec();
    return run;
}

// A recording of aParts full parts written by the recorder at 1000 samples per second.
int writeRecording(const QString& aFolder, int aParts)
{
    QDir().mkpath(aFolder);
    CsvRecorder recorder;
    CsvRecordingSetup setup;
    setup.dataFolder = aFolder;
    setup.saveChannel = {true, true, true, true};
    setup.names = {QStringLiteral("Load"), QStringLiteral("Temp"), QStringLiteral("Ch3"), QStringLiteral("Ch4")};
    setup.units = {QStringLiteral("kN"), QStringLiteral("C"), QStringLiteral("V"), QStringLiteral("mA")};
    const QDateTime start = QDateTime(QDate(2026, 7, 21), QTime(6, 0));
    if (recorder.start(setup, QStringLiteral("bench"), start) != CsvRecorder::StartResult::Started) {
        std::fprintf(stderr, "cannot start a recording in %s\n", qPrintable(aFolder));
        return 1;
    }
    const double startSeconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    for (qint64 i = 0;; ++i) {
        const double s = double(i) / 1000.0;
        recorder.writeRow(startSeconds + s, s,
                          {float(12.5 + 3.0 * std::sin(s * 0.9)), float(23.0 + 0.01 * double(i % 97)),
                           float(-6.0 * std::cos(s * 2.1)), float(0.6 * std::sin(s * 0.35) - 1.0)});
        // The recorder checks the part size once a second.
        if (i % 1000 == 999) {
            const quint16 part = recorder.partNumber();
            recorder.checkPart();
            if (recorder.partNumber() != part && recorder.partNumber() >= aParts)
                break;
        }
    }
    recorder.stop();
    // The part just opened holds only its header.
    const QStringList empty = QDir(aFolder).entryList({QStringLiteral("*_part_%1.csv").arg(aParts)});
    for (const QString& name : empty)
        QFile::remove(QDir(aFolder).filePath(name));
    std::printf("wrote %d parts to %s\n", aParts, qPrintable(aFolder));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    if (args.contains(QStringLiteral("--write")))
        return writeRecording(option(QStringLiteral("--write"), QString()),
                              std::max(1, option(QStringLiteral("--parts"), QStringLiteral("1")).toInt()));
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: bench_recording_load <recording.csv> [--all-parts] [--runs N] [--zoom S]\n"
                             "       bench_recording_load --write <folder> --parts N\n");
        return 2;
    }
    const QString path = args.first();
    const int runs = std::max(1, option(QStringLiteral("--runs"), QStringLiteral("1")).toInt());
    const double zoom = option(QStringLiteral("--zoom"), QStringLiteral("10")).toDouble();
    const QStringList paths = args.contains(QStringLiteral("--all-parts"))
        ? recordingPartsOf(path, [](const QString& p) { return QFileInfo(p).isFile(); })
        : QStringList{path};
    qint64 bytes = 0;
    for (const QString& p : paths)
        bytes += QFileInfo(p).size();
    std::printf("files=%lld bytes=%lld\n", qint64(paths.size()), bytes);

    QList<qint64> times;
    qint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = openOnce(paths, zoom);
        if (run.rows < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(run.error));
            return 1;
        }
        rows = run.rows;
        times << run.ms;
        std::printf("run %d: %lld ms (index %lld ms, processor time %lld ms); zoom to %g s: %lld rows in %lld ms\n",
                    i + 1, run.ms, run.indexMs, run.cpuMs, zoom, run.zoomRows, run.zoomMs);
    }
    std::sort(times.begin(), times.end());
    std::printf("rows=%lld ms=%lld peak_rss_mb=%.0f\n", rows, times.at(times.size() / 2), peakResidentMb());
    return 0;
}
