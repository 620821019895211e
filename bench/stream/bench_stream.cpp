// Cost of the per-packet path at the highest rate: decoding, statistics, the sample
// signal with one direct receiver and, with recording on, one CSV row.
// "cpu_per_1000_packets" is the processor time that one second of packets at 1000 a
// second costs, so 10 ms there means 1 % of one core.

#include "session/CsvRecorder.h"
#include "session/StreamDecoder.h"
#include "stream/TestPackets.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPacketsPerBatch = 20;
constexpr int kBatchesPerFile = 2500;   // 50000 rows, a few MB, then the file starts over

QList<QByteArray> makeBatches(int count)
{
    QList<QByteArray> batches;
    quint32 stamp = 1000;
    for (int b = 0; b < count; ++b) {
        QByteArray batch;
        for (int i = 0; i < kPacketsPerBatch; ++i, ++stamp)
            batch += TestPackets::packet({1.2345f + i, -20.5f, 1000.125f, 0.0001f * b}, stamp);
        batches << batch;
    }
    return batches;
}

void runStream(benchmark::State& state, bool recording)
{
    QTemporaryDir dir;
    StreamDecoder decoder;
    CsvRecorder recorder;
    decoder.setRecorder(&recorder);

    double sink = 0.0;
    QObject::connect(&decoder, &StreamDecoder::newValueReceived, &decoder,
                     [&sink](const DeviceStreamData& sample) { sink += sample.analogData.at(0); });

    StreamParameters parameters;
    parameters.rateHz = 1000;
    parameters.channelEnabled = {true, true, true, true};
    parameters.units = {QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V")};

    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    setup.saveChannel = {true, true, true, true};
    setup.names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    setup.units = parameters.units;

    auto startRecording = [&] {
        if (recording && recorder.start(setup, QStringLiteral("bench"), QDateTime::currentDateTime())
                != CsvRecorder::StartResult::Started)
            state.SkipWithError("cannot create the recording file");
    };

    const QList<QByteArray> batches = makeBatches(kBatchesPerFile);
    decoder.startMeasurement(QDateTime::currentMSecsSinceEpoch());
    startRecording();

    qint64 packets = 0;
    int next = 0;
    for (auto _ : state) {
        decoder.decodeFullBatch(batches[next], parameters);
        packets += kPacketsPerBatch;
        if (++next % 50 == 0)
            recorder.checkPart();   // once a second at 1000 packets a second
        if (next == kBatchesPerFile) {
            next = 0;
            state.PauseTiming();
            if (recording) {
                const QString path = recorder.filePath();
                recorder.stop();
                QFile::remove(path);
                startRecording();
            }
            // The time stamps start over with the batches: anchor again.
            decoder.startMeasurement(QDateTime::currentMSecsSinceEpoch());
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(sink);
    recorder.stop();

    state.SetItemsProcessed(packets);
    state.counters["cpu_per_1000_packets"] =
        benchmark::Counter(double(packets) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FullDecodeWithRecording(benchmark::State& state) { runStream(state, true); }
void BM_FullDecodeWithoutRecording(benchmark::State& state) { runStream(state, false); }

BENCHMARK(BM_FullDecodeWithRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullDecodeWithoutRecording)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
