// Records at 1000 samples per second in real time, as the decoder hands rows over (a batch
// every 10 ms), and times the recorder's once-a-second check, which writes the second's rows
// and syncs them to the disk. The check runs on the main thread, so it must stay well inside
// the live view's 15 ms frame. For comparison the same bytes are written to a second file
// without the sync.
//
// bench_recording_sync [--folder DIR] [--seconds S]
//   DIR defaults to a fresh folder beside the program (a real disk; /tmp may be memory).
#include "platform/FileSync.h"
#include "session/CsvRecorder.h"
#include "session/SessionTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kRate = 1000;
constexpr int kBatchMs = 10;

struct Stats
{
    double median = 0.0;
    double p99 = 0.0;
    double max = 0.0;
};

Stats statsOf(QList<double> ms)
{
    Stats s;
    if (ms.isEmpty())
        return s;
    std::sort(ms.begin(), ms.end());
    s.median = ms.at(ms.size() / 2);
    s.p99 = ms.at(std::min<qsizetype>(ms.size() - 1, qsizetype(std::ceil(ms.size() * 0.99)) - 1));
    s.max = ms.last();
    return s;
}

void print(const char* what, const Stats& s)
{
    std::printf("%-44s median %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, s.median, s.p99, s.max);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const QString folder = QDir(option(QStringLiteral("--folder"),
                                       QCoreApplication::applicationDirPath() + QStringLiteral("/sync-bench")))
                               .absolutePath();
    const int seconds = std::max(2, option(QStringLiteral("--seconds"), QStringLiteral("20")).toInt());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    CsvRecorder recorder;
    CsvRecordingSetup setup;
    setup.dataFolder = folder;
    setup.saveChannel = {true, true, true, true};
    setup.names = {QStringLiteral("Load"), QStringLiteral("Temp"), QStringLiteral("Ch3"), QStringLiteral("Ch4")};
    setup.units = {QStringLiteral("kN"), QStringLiteral("C"), QStringLiteral("V"), QStringLiteral("mA")};
    const QDateTime start = QDateTime::currentDateTime();
    if (recorder.start(setup, QStringLiteral("sync bench"), start) != CsvRecorder::StartResult::Started) {
        std::fprintf(stderr, "cannot start a recording in %s\n", qPrintable(folder));
        return 1;
    }
    QFile plain(folder + QStringLiteral("/unsynced.bin"));
    if (!plain.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "cannot write to %s\n", qPrintable(plain.fileName()));
        return 1;
    }

    QList<double> checks;
    QList<double> plainWrites;
    QList<double> plainSyncs;
    QList<double> batches;
    QElapsedTimer clock;
    clock.start();
    qint64 row = 0;
    const double startSeconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    qint64 lastSize = 0;
    for (int tick = 1; tick <= seconds * 1000 / kBatchMs; ++tick) {
        // Wait for the batch's time: the disk sees the recording's real pace.
        const qint64 due = qint64(tick) * kBatchMs;
        if (clock.elapsed() < due)
            QThread::msleep(quint64(due - clock.elapsed()));
        QElapsedTimer batch;
        batch.start();
        for (int i = 0; i < kRate * kBatchMs / 1000; ++i, ++row) {
            const double s = double(row) / kRate;
            recorder.writeRow(startSeconds + s, s,
                              {float(12.5 + 3.0 * std::sin(s * 0.9)), float(23.0 + 0.01 * double(row % 97)),
                               float(-6.0 * std::cos(s * 2.1)), float(0.6 * std::sin(s * 0.35) - 1.0)});
        }
        batches.append(double(batch.nsecsElapsed()) / 1e6);
        if (tick % (CsvRecorder::kPartCheckIntervalMs / kBatchMs) != 0)
            continue;

        QElapsedTimer check;
        check.start();
        recorder.checkPart();
        checks.append(double(check.nsecsElapsed()) / 1e6);
        if (!recorder.isRecordingInProgress()) {
            std::fprintf(stderr, "the recording stopped: %s\n", qPrintable(recorder.stopMessage()));
            return 1;
        }

        // The same second of bytes, written without and then with the sync alone.
        const QFileInfo part(recorder.filePath());
        const qint64 size = part.size();
        const QByteArray second(qsizetype(std::max<qint64>(size - lastSize, 1)), 'x');
        lastSize = size;
        QElapsedTimer write;
        write.start();
        plain.write(second);
        plainWrites.append(double(write.nsecsElapsed()) / 1e6);
        write.restart();
        FileSync::dataSync(plain);
        plainSyncs.append(double(write.nsecsElapsed()) / 1e6);
    }
    recorder.stop();

    std::printf("%d s at %d rows/s into %s (%lld rows, %.0f bytes a second)\n", seconds, kRate, qPrintable(folder),
                static_cast<long long>(row), double(lastSize) / seconds);
    print("row batch of 10 ms (10 rows):", statsOf(batches));
    print("once-a-second check (write + data sync):", statsOf(checks));
    print("same bytes, write only:", statsOf(plainWrites));
    print("same bytes, data sync only:", statsOf(plainSyncs));
    std::printf("live view frame: %d ms\n", SessionTiming::current().displayMs);
    QDir(folder).removeRecursively();
    return 0;
}
