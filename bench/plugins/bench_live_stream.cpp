// What the live stream plug-in costs the program at 1000 samples a second with one client
// connected, as the share of one core: processor time of the program's threads (the main
// thread feeding the samples and the plug-in's network thread; the client's thread is left
// out) per second of stream. "StreamOff" is the same feed with the stream switched off, so the
// difference is the plug-in's share.
#include "plugins/PluginManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <functional>
#include <cmath>

namespace {

constexpr int kRateHz = 1000;
constexpr int kTickMs = 10;                 // the link hands samples over in batches like this
constexpr int kIterationMs = 2000;
constexpr char kPluginName[] = "webSocketStream";

double cpuSeconds(clockid_t aClock)
{
    timespec now{};
    clock_gettime(aClock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A client on a thread of its own that reads everything and counts the samples.
class Client : public QThread
{
public:
    explicit Client(quint16 aPort) : m_port(aPort) {}
    std::atomic<long> samples{0};
    std::atomic<bool> connected{false};

    double cpu() const
    {
        clockid_t clock;
        return pthread_getcpuclockid(m_thread, &clock) == 0 ? cpuSeconds(clock) : 0.0;
    }

protected:
    void run() override
    {
        m_thread = pthread_self();
        QWebSocket socket;
        QObject::connect(&socket, &QWebSocket::connected, [this] { connected = true; });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            samples += text.count(QStringLiteral("\"time\""));
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port)));
        exec();
    }

private:
    quint16 m_port;
    pthread_t m_thread{};
};

struct Fixture
{
    QQmlEngine engine;
    PluginManager manager;
    QObject* stream = nullptr;

    Fixture()
    {
        manager.loadPlugins(QStringLiteral(KORVEX4_PLUGIN_FOLDER));
        manager.registerPluginObjects(&engine);
        stream = engine.rootContext()->contextProperty(QString::fromLatin1(kPluginName)).value<QObject*>();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Runs the event loop (sleeping between events) until the condition holds or time is up.
void waitFor(const std::function<bool()>& aCondition, int aTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!aCondition() && timer.elapsed() < aTimeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void runFeed(benchmark::State& state, bool aStreamOn)
{
    Fixture& f = fixture();
    if (!f.stream) {
        state.SkipWithError("the live stream plug-in is not in " KORVEX4_PLUGIN_FOLDER);
        return;
    }
    std::unique_ptr<Client> client;
    if (aStreamOn) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        f.stream->setProperty("port", int(port));
        QMetaObject::invokeMethod(f.stream, "setRunning", Q_ARG(bool, true));
        client = std::make_unique<Client>(port);
        client->start();
        waitFor([&] { return f.stream->property("clientCount").toInt() == 1; }, 5000);
        if (f.stream->property("clientCount").toInt() != 1) {
            state.SkipWithError("the client did not connect");
            return;
        }
    }

    double programCpu = 0.0;
    double wall = 0.0;
    long fed = 0;
    double time = 1.765e9;
    const long clientBefore = client ? client->samples.load() : 0;
    for (auto _ : state) {
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer elapsed;
        long fedThisIteration = 0;
        // Every tick makes up the samples the device would have sent since the last one.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const long due = long(elapsed.elapsed()) * kRateHz / 1000;
            for (; fedThisIteration < due; ++fedThisIteration) {
                DeviceStreamData sample;
                time += 1.0 / kRateHz;
                sample.timeOfMeasurement = time;
                sample.analogData = {float(std::sin(time)), float(std::cos(time)), 7.25f, -0.5f};
                emit f.manager.sendMessageToPlugin(sample);
                ++fed;
            }
        });
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - (client ? client->cpu() : 0.0);
        elapsed.start();
        tick.start(kTickMs);
        waitFor([&] { return elapsed.elapsed() >= kIterationMs; }, kIterationMs + 1000);
        tick.stop();
        wall += elapsed.nsecsElapsed() * 1e-9;
        programCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - (client ? client->cpu() : 0.0) - cpuStart;
    }

    state.counters["core_share_percent"] = 100.0 * programCpu / wall;
    state.counters["samples_per_s"] = double(fed) / wall;
    if (client) {
        waitFor([&] { return client->samples.load() - clientBefore >= fed; }, 2000);
        state.counters["client_samples_per_s"] = double(client->samples.load() - clientBefore) / wall;
        state.counters["dropped_messages"] = f.stream->property("droppedMessages").toDouble();
        QMetaObject::invokeMethod(f.stream, "setRunning", Q_ARG(bool, false));
        client->quit();
        client->wait();
    }
}

void BM_StreamOff(benchmark::State& state) { runFeed(state, false); }
void BM_StreamOnOneClient(benchmark::State& state) { runFeed(state, true); }

BENCHMARK(BM_StreamOff)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamOnOneClient)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
