// What MQTT publishing costs, against Debian's mosquitto on this computer, with nothing but
// its listener configured (every queue limit at its default):
//  1. CPU time of publishing 1000 samples a second beside the measurement, as a share of one
//     core (the process's time with the publisher minus its time without);
//  2. the resident memory while a 10-minute outage (600 000 samples) is spooled, every minute;
//  3. the paced catch-up of that outage once the broker is back, at the default pace and at
//     the fastest setting: how long it takes, as a multiple of real time, the CPU time of the
//     publisher's thread, and how many of its messages a subscriber in C and one in Python
//     (paho), both connected throughout, received.
// Usage: bench_mqtt_publish [seconds of the cost run, default 20]
#include "common/ProcessUsage.h"
#include "MqttConstants.h"
#include "MqttPublisher.h"
#include "MqttSampleFeed.h"
#include "MqttSampleSource.h"
#include "MqttTestBroker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using ProcessUsage::cpuSeconds;
using ProcessUsage::residentKiB;
using ProcessUsage::seconds;

constexpr int kOutageSeconds = 600;
constexpr int kSamplesPerBatch = 50;
constexpr quint64 kAheadOfSpool = MqttConstants::kMaxBatchesInHandOver / 2;

double kernelSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_stime);
}

// CPU time of the process's threads of this name (the publisher's is "MqttPublisher"), from
// /proc: user and system time in clock ticks.
double threadCpuSeconds(const QByteArray& aName)
{
    double total = 0.0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != aName || !stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name in parentheses: state is the 3rd, utime the 14th, stime the 15th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            total += double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return total;
}

// Keeps timers and queued signals running for aMs without exec(). The 1 ms sleep stops the loop
// from spinning, which would swamp the processor time being measured.
void runEvents(int aMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < aMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// The condition is tested before the clock, so one that already holds succeeds without handling
// any events.
bool waitFor(const std::function<bool()>& aCondition, int aTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!aCondition()) {
        if (clock.elapsed() > aTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// CPU share of one core used by the source alone, then by the source feeding the publisher.
void publishingCost(quint16 aPort, const QString& aSpool, int aSeconds)
{
    MqttSampleSource source;
    double start = cpuSeconds();
    double startKernel = kernelSeconds();
    source.start();
    runEvents(aSeconds * 1000);
    source.stop();
    const double alone = cpuSeconds() - start;
    const double aloneKernel = kernelSeconds() - startKernel;

    MqttTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = aPort;
    target.topicPrefix = QStringLiteral("bench/cost");
    MqttSampleFeed feed;
    QObject::connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
    QString error;
    if (!feed.start(target, aSpool, &error)) {
        std::printf("publishing cost: %s\n", qPrintable(error));
        return;
    }
    if (!waitFor([&] { return feed.status().state == MqttStatus::State::Connected; }, 10000)) {
        std::printf("publishing cost: the broker was not reached\n");
        return;
    }
    start = cpuSeconds();
    startKernel = kernelSeconds();
    source.start();
    runEvents(aSeconds * 1000);
    source.stop();
    const double published = cpuSeconds() - start;
    const double publishedKernel = kernelSeconds() - startKernel;
    std::printf("publishing at 1000 samples/s for %d s: %.3f s CPU with publishing, %.3f s without; "
                "cost %.2f %% of one core, of which %.2f %% in the kernel (%d messages/s acknowledged)\n",
                aSeconds, published, alone, 100.0 * (published - alone) / aSeconds,
                100.0 * (publishedKernel - aloneKernel) / aSeconds, feed.status().messagesPerSecond);
    feed.stop();
}

void outageCatchUp(MqttTestBroker& aBroker, const QString& aSpool, double aSpeed, bool aShowMemory)
{
    aBroker.stop();
    MqttTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = aBroker.port();
    target.topicPrefix = QStringLiteral("bench/outage");
    target.catchUpSpeed = aSpeed;
    MqttPublisher publisher;
    MqttStatus status;
    QObject::connect(&publisher, &MqttPublisher::statusChanged, [&](const MqttStatus& aStatus) { status = aStatus; });
    QString error;
    if (!publisher.start(target, aSpool, MqttPublisher::defaultLimits(), &error)) {
        std::printf("outage: %s\n", qPrintable(error));
        return;
    }

    const double t0 = std::floor(QDateTime::currentMSecsSinceEpoch() / 1000.0) - kOutageSeconds;
    const long before = residentKiB();
    if (aShowMemory)
        std::printf("resident memory before the outage: %ld KiB\n", before);
    QElapsedTimer spoolClock;
    spoolClock.start();
    const int batches = kOutageSeconds * 1000 / kSamplesPerBatch;
    for (int b = 0; b < batches; ++b) {
        QList<DeviceStreamData> batch;
        batch.reserve(kSamplesPerBatch);
        for (int s = 0; s < kSamplesPerBatch; ++s) {
            DeviceStreamData sample;
            const int n = b * kSamplesPerBatch + s;
            sample.timeOfMeasurement = t0 + n * 0.001;
            sample.analogData = {float(n) * 0.001f, 2.5f, -1.25f, float(std::sin(n * 0.01))};
            batch.append(sample);
        }
        // A batch the hand-over cannot take would be lost (and counted): stay within it.
        while (quint64(b) >= status.waitingMessages + kAheadOfSpool) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        publisher.enqueue(batch);
        if (aShowMemory && (b + 1) % (60 * 1000 / kSamplesPerBatch) == 0) {
            QCoreApplication::processEvents();
            std::printf("  %3d min of outage spooled: resident %ld KiB, %llu samples waiting\n",
                        (b + 1) * kSamplesPerBatch / 60000, residentKiB(),
                        static_cast<unsigned long long>(status.waitingSamples));
        }
    }
    waitFor([&] { return status.waitingMessages >= quint64(batches); }, 120000);
    std::printf("10-minute outage spooled in %.1f s; resident memory %ld KiB (%+ld KiB)\n",
                spoolClock.elapsed() / 1000.0, residentKiB(), residentKiB() - before);

    if (!aBroker.start(&error)) {
        std::printf("broker: %s\n", qPrintable(error));
        return;
    }
    // Subscribers connected before the publisher is back (its first retry comes later): one in
    // C on a thread of its own, and one in Python as a lab writes it.
    MqttTestSubscriber subscriber(QStringLiteral("bench-outage-%1").arg(aSpeed), target.topicPrefix, aBroker.port());
    subscriber.start();
    QProcess paho;
    QByteArray pahoLines;
    QObject::connect(&paho, &QProcess::readyReadStandardOutput, [&] { pahoLines += paho.readAllStandardOutput(); });
    paho.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(PAHO_SUBSCRIBER), QStringLiteral("127.0.0.1"), QString::number(aBroker.port()),
                target.topicPrefix, QStringLiteral("bench-paho-%1").arg(aSpeed)});
    waitFor([&] { return subscriber.isSubscribed() && pahoLines.startsWith("subscribed"); }, 10000);
    waitFor([&] { return status.state == MqttStatus::State::Connected; }, 20000);
    const double cpuBefore = threadCpuSeconds("MqttPublisher");
    QElapsedTimer catchUp;
    catchUp.start();
    const bool done = waitFor([&] { return status.waitingMessages == 0; }, 900000);
    const double seconds = catchUp.elapsed() / 1000.0;
    const double cpu = threadCpuSeconds("MqttPublisher") - cpuBefore;
    const auto pahoReceived = [&] {
        qsizetype sequences = 0;
        for (const QByteArray& line : pahoLines.split('\n'))
            sequences += !line.isEmpty() && line.front() >= '0' && line.front() <= '9';
        return sequences;
    };
    waitFor([&] { return subscriber.samples().sequences.size() >= batches && pahoReceived() >= batches; }, 10000);
    const qsizetype received = subscriber.samples().sequences.size();
    std::printf("catch-up of %d s of samples at %.0f x: %s in %.1f s from the connection, %.0f x real time; "
                "%.2f s CPU of the publisher's thread (%.0f us a message); of %d messages the C subscriber received %lld, the Python (paho) "
                "one %lld; %llu samples lost in the spool\n",
                kOutageSeconds, aSpeed, done ? "sent" : "NOT sent", seconds, kOutageSeconds / seconds, cpu,
                1e6 * cpu / batches, batches, static_cast<long long>(received),
                static_cast<long long>(pahoReceived()), static_cast<unsigned long long>(status.droppedSamples));
    paho.terminate();
    paho.waitForFinished(5000);
    publisher.stop();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::AsInstalled);
    QString error;
    if (!broker.prepare(&error) || !broker.start(&error)) {
        std::printf("broker: %s\n", qPrintable(error));
        return 1;
    }
    publishingCost(broker.port(), dir.filePath(QStringLiteral("spool-cost")), seconds);
    outageCatchUp(broker, dir.filePath(QStringLiteral("spool-outage")), MqttConstants::kDefaultCatchUpSpeed, true);
    outageCatchUp(broker, dir.filePath(QStringLiteral("spool-fastest")), MqttConstants::kMaxCatchUpSpeed, false);
    return 0;
}
