// What writing to InfluxDB costs, against Debian's influxd 1.6 on this computer:
//  1. CPU time of writing 1000 samples a second beside the measurement, as a share of one
//     core (the process's time with the writer minus its time without);
//  2. how fast a 10-minute outage (600 000 points waiting in the spool) is written once the
//     server is back, while the live stream goes on, as a multiple of real time;
//  3. the resident memory while the outage is spooled, every minute of data.
// Usage: bench_influx_write [seconds of the cost run, default 20]
#include "common/ProcessUsage.h"
#include "InfluxConstants.h"
#include "InfluxLines.h"
#include "InfluxSender.h"
#include "InfluxTestServer.h"
#include "InfluxWriter.h"
#include "MqttSampleSource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using ProcessUsage::cpuSeconds;
using ProcessUsage::residentKiB;
using ProcessUsage::seconds;

constexpr int kOutageSeconds = 600;
// Samples per append to the spool: 600 s at 1000 a second make 12000 records of 50.
constexpr int kSamplesPerRecord = 50;

// Polls the condition on the calling thread and runs this thread's events between polls, so timers
// and queued calls go on while it waits. The condition is tested before the clock, so one that
// already holds returns true even with a timeout of 0.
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

void runEvents(int aMs)
{
    // The condition never holds, so this runs events for the whole time and the result says
    // nothing.
    waitFor([] { return false; }, aMs);
}

InfluxTarget targetOf(const InfluxTestServer& aServer, const QString& aDevice)
{
    InfluxTarget target;
    QString error;
    InfluxTarget::parseUrl(aServer.writeUrl(QStringLiteral("bench")), &target, &error);
    target.deviceName = aDevice;
    return target;
}

InfluxLines::Fields allChannels()
{
    InfluxLines::Fields fields;
    fields.names = {QStringLiteral("Voltage"), QStringLiteral("Current"), QStringLiteral("Temperature"),
                    QStringLiteral("Load")};
    fields.recorded = {true, true, true, true};
    return fields;
}

// Each time comes from the sample's index and not from a running sum, so rounding does not build
// up and records join without a gap: the one from index 50 starts at aStart + 0.050, 1 ms after
// index 49.
QList<DeviceStreamData> samples(double aStart, qint64 aFirst, int aCount)
{
    QList<DeviceStreamData> batch;
    batch.reserve(aCount);
    for (int s = 0; s < aCount; ++s) {
        const qint64 n = aFirst + s;
        DeviceStreamData sample;
        sample.timeOfMeasurement = aStart + double(n) * 0.001;
        sample.analogData = {float(n) * 0.001f, 2.5f, -1.25f, float(std::sin(double(n) * 0.01))};
        batch.append(sample);
    }
    return batch;
}

// CPU share of one core used by the source alone, then by the source feeding the writer.
void writingCost(const InfluxTestServer& aServer, const QString& aSpool, int aSeconds)
{
    MqttSampleSource source;
    // The baseline runs the same source for the same time through the same event loop, so the
    // subtraction further down leaves what the writer adds.
    double start = cpuSeconds();
    source.start();
    runEvents(aSeconds * 1000);
    source.stop();
    const double alone = cpuSeconds() - start;

    InfluxWriter writer;
    writer.setFields(allChannels());
    QString error;
    if (!writer.start(targetOf(aServer, QStringLiteral("cost")), aSpool, &error)) {
        std::printf("writing cost: %s\n", qPrintable(error));
        return;
    }
    // Connected only after the baseline run, which must not reach the writer.
    QObject::connect(&source, &MqttSampleSource::sample, &writer, &InfluxWriter::onMessageReceived);
    // Read after the writer's start has returned and again before its stop, so neither call counts
    // as cost. With 0.9 s against 0.5 s over 20 s the cost is 2 % of a core.
    start = cpuSeconds();
    source.start();
    runEvents(aSeconds * 1000);
    source.stop();
    const double written = cpuSeconds() - start;
    std::printf("writing at 1000 samples/s for %d s: %.3f s CPU with writing, %.3f s without; "
                "cost %.2f %% of one core (%d points/s taken, state %d)\n",
                aSeconds, written, alone, 100.0 * (written - alone) / aSeconds, writer.status().pointsPerSecond,
                int(writer.status().state));
    writer.stop();
}

void outageCatchUp(InfluxTestServer& aServer, const QString& aSpool)
{
    // The server goes down before the sender opens, so that the records pile up in the spool.
    aServer.kill();
    QThread thread;
    thread.start();
    // Has no parent, as an object with one cannot be moved to another thread; it is deleted by
    // hand at the end.
    auto* sender = new InfluxSender(targetOf(aServer, QStringLiteral("outage")), aSpool, InfluxWriter::defaultLimits());
    sender->moveToThread(&thread);
    InfluxStatus status;
    QObject::connect(sender, &InfluxSender::statusChanged, [&](const InfluxStatus& aStatus) { status = aStatus; });
    QString error;
    // Blocks until open has run on the sender's thread, so no record is appended before it and
    // error is not written later.
    QMetaObject::invokeMethod(sender, [&] { sender->open(&error); }, Qt::BlockingQueuedConnection);
    const InfluxLines lines(QStringLiteral("outage"), allChannels());
    std::atomic<int> pending{0};
    const auto append = [&](double aStart, qint64 aFirst) {
        QByteArray text;
        const QList<DeviceStreamData> batch = samples(aStart, aFirst, kSamplesPerRecord);
        lines.append(text, batch);
        ++pending;
        // Runs later on the sender's thread, when batch and text of this call are gone: the first
        // time and the text are therefore copied into it. pending is raised before posting, so it
        // cannot fall below zero.
        QMetaObject::invokeMethod(sender, [&, first = batch.first().timeOfMeasurement, text] {
            sender->append(first, kSamplesPerRecord, text);
            --pending;
        });
    };

    // Ten minutes of measurement that the server did not see.
    const double outageStart = std::floor(QDateTime::currentMSecsSinceEpoch() / 1000.0) - kOutageSeconds;
    const long before = residentKiB();
    std::printf("resident memory before the outage: %ld KiB\n", before);
    QElapsedTimer spoolClock;
    spoolClock.start();
    const int records = kOutageSeconds * 1000 / kSamplesPerRecord;
    for (int r = 0; r < records; ++r) {
        append(outageStart, qint64(r) * kSamplesPerRecord);
        // Holds the loop while more than 200 records are queued. Otherwise their text would pile
        // up in memory, and the figures would show the queue instead of the spool.
        while (pending > 200)
            QThread::usleep(200);
        // True every 1200 records, first at r = 1199, which prints minute 1. The queue is emptied
        // first so that its text is not in the reading.
        if ((r + 1) % (60 * 1000 / kSamplesPerRecord) == 0) {
            waitFor([&] { return pending == 0; }, 10000);
            QCoreApplication::processEvents();
            std::printf("  %3d min of outage spooled: resident %ld KiB\n", (r + 1) * kSamplesPerRecord / 60000,
                        residentKiB());
        }
    }
    waitFor([&] { return status.waitingPoints >= quint64(records) * kSamplesPerRecord; }, 120000);
    std::printf("10-minute outage spooled in %.1f s; resident memory %ld KiB (%+ld KiB); %llu points waiting\n",
                spoolClock.elapsed() / 1000.0, residentKiB(), residentKiB() - before,
                static_cast<unsigned long long>(status.waitingPoints));

    // The live stream goes on while the backlog is written.
    const double liveStart = outageStart + kOutageSeconds;
    qint64 live = 0;
    QElapsedTimer liveClock;
    QTimer liveTimer;
    liveTimer.setInterval(InfluxConstants::kHandOverIntervalMs);
    QObject::connect(&liveTimer, &QTimer::timeout, [&] {
        // At one sample a millisecond the elapsed time is also the number of samples due. At 120
        // ms two records are out and the third waits for 150 ms; the loop makes up for late timer
        // ticks.
        while (live + kSamplesPerRecord <= liveClock.elapsed()) {
            append(liveStart, live);
            live += kSamplesPerRecord;
        }
    });
    if (!aServer.start(&error)) {
        std::printf("server: %s\n", qPrintable(error));
        return;
    }
    liveClock.start();
    liveTimer.start();
    QElapsedTimer catchUp;
    catchUp.start();
    // The live stream keeps adding points, so the backlog counts as written below 2000, two
    // seconds of live data, rather than at zero. The factor printed counts only the outage: 30 s
    // would give 20 x.
    const bool done = waitFor([&] { return status.waitingPoints < 2000 && status.state == InfluxStatus::State::Connected
                                           && catchUp.elapsed() > 1000; },
                              600000);
    const double took = catchUp.elapsed() / 1000.0;
    liveTimer.stop();
    std::printf("catch-up of %d s of points beside the live stream: %s in %.1f s from the server's start, "
                "%.0f x real time; %lld points in the database\n",
                kOutageSeconds, done ? "written" : "NOT written", took, kOutageSeconds / took,
                aServer.count(QStringLiteral("bench"), QStringLiteral("outage")));
    // Queued behind the appends still waiting, which refer to locals of this function, so they
    // have run when it returns. The sender is deleted on its own thread, before that thread is
    // told to quit.
    QMetaObject::invokeMethod(sender, [sender] {
        sender->finish();
        delete sender;
    }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, which also keeps the division by the
    // seconds valid.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    InfluxTestServer server(dir.filePath(QStringLiteral("influx")));
    QString error;
    if (!server.start(&error) || !server.createDatabase(QStringLiteral("bench"), &error)) {
        std::printf("server: %s\n", qPrintable(error));
        return 1;
    }
    // The cost run needs the server up and the outage run begins by killing it, so this order
    // matters. Each has its own spool folder, which keeps leftovers of the first out of the
    // second's count.
    writingCost(server, dir.filePath(QStringLiteral("spool-cost")), seconds);
    outageCatchUp(server, dir.filePath(QStringLiteral("spool-outage")));
    return 0;
}
