// Cost of the alarms on the sample path at the highest rate: 4 channels with 4 rules each
// checked on every sample, with and without the ring a recording on trigger keeps; the ring's
// memory for 60 s before a trigger at 1000/s; and how long after its sample an event is on the
// disk. "cpu_per_1000_samples" is the processor time one second of samples at 1000 a second
// costs, so 1 ms there means 0.1 % of one core.

#include "alarms/AlarmEngine.h"
#include "alarms/EventLog.h"
#include "alarms/SampleRing.h"
#include "session/AlarmMonitor.h"
#include "session/CsvRecorder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kSamplesPerSecond = 1000;

// Four rules per channel: above with a delay, below, a band with hysteresis, above again.
QList<AlarmRule> sixteenRules()
{
    QList<AlarmRule> rules;
    for (int ch = 1; ch <= 4; ++ch) {
        for (const QString& text : {QStringLiteral("%1 > 0.9 for 100ms hysteresis 0.05"), QStringLiteral("%1 < -0.9"),
                                    QStringLiteral("%1 outside -0.95..0.95 for 2s hysteresis 0.01"),
                                    QStringLiteral("%1 > 0.99 hysteresis 0.1")})
            rules.append(AlarmRule::parse(text.arg(ch)).rule);
    }
    return rules;
}

// A second of a sine that crosses the levels a few times, plus noise, per channel.
std::vector<std::array<float, 4>> oneSecond()
{
    std::vector<std::array<float, 4>> samples(kSamplesPerSecond);
    for (int i = 0; i < kSamplesPerSecond; ++i) {
        for (int ch = 0; ch < 4; ++ch)
            samples[size_t(i)][size_t(ch)] = float(std::sin(2 * M_PI * (i / 250.0 + ch * 0.1)) + 0.01 * ((i * 7919) % 13 - 6));
    }
    return samples;
}

void engineOnly(benchmark::State& state)
{
    AlarmEngine engine;
    engine.setRules(sixteenRules());
    engine.setRateHz(kSamplesPerSecond);
    const auto samples = oneSecond();
    double t = 1767555303.0;
    size_t events = 0;
    for (auto _ : state) {
        for (const auto& s : samples) {
            events += engine.check(t, s).size();
            t += 0.001;
        }
    }
    benchmark::DoNotOptimize(events);
    state.counters["cpu_per_1000_samples"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["events_per_second"] = double(events) / double(state.iterations());
}
BENCHMARK(engineOnly)->Name("check 4 channels x 4 rules, 1000 samples")->Unit(benchmark::kMicrosecond);

// The whole monitor as the decoder calls it, armed for a recording on trigger (the ring takes
// every sample), with a trigger rule that never fires.
void monitorArmed(benchmark::State& state)
{
    QTemporaryDir dir;
    AlarmMonitor monitor;
    monitor.setRules(sixteenRules(), {AlarmRule::parse(QStringLiteral("1 rises 50")).rule});
    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    setup.saveChannel = {true, true, true, true};
    monitor.capture()->arm(setup, QString(), {60.0, 10.0, TriggerCapture::Retrigger::Extend}, kSamplesPerSecond);
    const auto samples = oneSecond();
    double t = 1767555303.0;
    for (auto _ : state) {
        for (const auto& s : samples) {
            monitor.onSample(t, s, kSamplesPerSecond);
            t += 0.001;
        }
    }
    state.counters["cpu_per_1000_samples"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ring_MB"] = double(monitor.capture()->ringBytes()) / 1e6;
}
BENCHMARK(monitorArmed)->Name("monitor with the 60 s ring, 1000 samples")->Unit(benchmark::kMicrosecond);

// Memory of the ring for 60 s before a trigger at 1000/s, and the time one push takes.
void ringSixtySeconds(benchmark::State& state)
{
    SampleRing ring;
    ring.reserveFor(60.0, kSamplesPerSecond);
    const std::array<float, 4> values{1, 2, 3, 4};
    double t = 0.0;
    for (auto _ : state) {
        ring.push(t, values);
        t += 0.001;
    }
    state.counters["ring_bytes"] = double(ring.memoryBytes());
    state.counters["samples_held"] = double(ring.capacity());
}
BENCHMARK(ringSixtySeconds)->Name("ring for 60 s at 1000/s, one push")->Unit(benchmark::kNanosecond);

// From the call with the sample that raises an alarm to its line being in the events file on
// the disk (the call writes and flushes it before returning). A batch is 20 ms of samples.
void eventOnDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    CsvRecorder recorder;
    AlarmMonitor monitor;
    monitor.followRecorder(&recorder);
    monitor.setRules({AlarmRule::parse(QStringLiteral("1 > 0.5")).rule}, {});
    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    setup.saveChannel = {true, false, false, false};
    recorder.start(setup, QString(), QDateTime::currentDateTime());
    double t = 1767555303.0;
    double worstUs = 0.0;
    for (auto _ : state) {
        monitor.onSample(t, {0.0f, 0, 0, 0}, kSamplesPerSecond);
        t += 0.001;
        QElapsedTimer clock;
        clock.start();
        monitor.onSample(t, {1.0f, 0, 0, 0}, kSamplesPerSecond);   // raised: the line is written and flushed
        worstUs = std::max(worstUs, clock.nsecsElapsed() / 1000.0);
        t += 0.001;
    }
    const qint64 size = QFileInfo(monitor.eventsFilePath()).size();
    recorder.stop();
    state.counters["worst_us"] = worstUs;
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(eventOnDisk)->Name("alarm raised and cleared, events on the disk")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
