// A long unattended run of the program's objects against the simulated device: the program
// assembled as start-up does (controller, view models, QML window), connected at 1000 samples
// per second with all four channels, the measurements page shown and a recording on, while a
// fault is injected into the device every few minutes (stall, garbage, CRC errors, sequence gap,
// unplug for 3 s). Once a minute it prints resident memory, processor share and how late the
// event loop ran; at the end it matches the device's packet log, the packets the link accepted
// and the recording's rows, and prints the verdict. Run through scripts/soak.sh.
#include "SoakAccounting.h"
#include "common/DrivenProgram.h"

#include "plot/CustomPlotItem.h"
#include "plot/RecordingFileReader.h"
#include "qml/SceneGraphStartup.h"
#include "link/Protocol.h"
#include "link/serial_port.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace SoakAccounting;

namespace {

// Waited twice: between choosing the channels and showing the measurements page, and again before
// checking that the measurement runs.
constexpr int kSettleMs = 2000;
// Counted from just before the event loop starts, so it has to cover connecting, the configuration
// download and both settling waits.
constexpr int kStartDeadlineMs = 60000;
// Both the period of the heartbeat timer and the amount taken off each measured gap, so an on-time
// beat comes out as 0 ms late.
constexpr int kHeartbeatMs = 50;
constexpr int kLateLimitMs = 1000;       // the event loop must never be held up longer
constexpr int kLateReportMs = 250;       // delays worth a line of their own
constexpr int kDrainAfterStopMs = 1500;  // batches in flight when the recording stops
// Applied to the slope of resident memory after the plot has filled; growth before that point is
// expected and not judged.
constexpr double kFlatLimitMbPerHour = 20.0;
// Bytes of one record in accepted.bin: sequence number at 0, time stamp at 2, four floats from 6.
// AcceptedTap::onBatch writes and AcceptedTap::load reads by these offsets, so both must change
// together.
constexpr qint64 kRecordSize = 2 + 4 + 16;
// The session may handle one batch before the tap sees it, at either end of the recording.
constexpr qint64 kBatchSlack = 50;
// A loss on the line is put down to a fault when it falls no later than this many seconds after
// it.
constexpr double kLossAfterFaultS = 20.0;

// The faults in turn, one every few minutes. "unplug 3": the cable is out for 3 s.
const char* const kFaults[] = {"stall 5", "garbage 400", "crc 25", "seq-gap 7", "unplug 3"};

// Flushed line by line, because output to a pipe or file is otherwise held back in a buffer and
// would be lost if the run were killed.
void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// User plus system time of the whole process, summed over its threads, so a share worked out from
// it can pass 100 % of one core.
double processSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Reads the VmRSS line of Linux's /proc, which is in kB: "VmRSS: 204800 kB" gives 200.0. Returns
// -1 when the file or the line is not there.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The packets the link hands to the session, appended to a file (not kept in memory: the
// resident size is one of the things watched).
class AcceptedTap : public QObject
{
public:
    explicit AcceptedTap(const QString& path) : m_file(path) { m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    // Runs in the main thread through the queued connection made in main(), so the timers there
    // can read m_count without a lock.
    void onBatch(qulonglong, ushort dataLength, const QByteArray& data)
    {
        // The configuration block travels the same way; only measurement packets count.
        if (dataLength == Protocol::kConfigModeEmission)
            return;
        // Steps through whole packets; a remainder shorter than one packet at the end of the batch
        // is not recorded or counted.
        for (qsizetype at = 0; at + Protocol::kPacketSize <= data.size(); at += Protocol::kPacketSize) {
            const QByteArrayView p = QByteArrayView(data).sliced(at, Protocol::kPacketSize);
            char record[kRecordSize];
            const quint16 seq = Protocol::packetSequence(p);
            const quint32 stamp = Protocol::packetTimestamp(p);
            // Copied field by field in the machine's own byte order, which keeps struct padding
            // out of the file; load() reads it back the same way in the same process.
            std::memcpy(record, &seq, 2);
            std::memcpy(record + 2, &stamp, 4);
            for (int ch = 0; ch < 4; ++ch) {
                const float v = Protocol::channelValue(p, ch);
                std::memcpy(record + 6 + 4 * ch, &v, 4);
            }
            m_file.write(record, kRecordSize);
            ++m_count;
        }
    }

    qint64 count() const { return m_count; }
    void close() { m_file.close(); }

    // Reads the file back in the order of acceptance, so a packet's place in the list is its
    // accepted index. The tap must be closed first, or its last buffered records are not yet in
    // the file. A file that does not open gives an empty list, and an incomplete last record is
    // ignored.
    static QList<AcceptedPacket> load(const QString& path)
    {
        QFile f(path);
        QList<AcceptedPacket> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QByteArray bytes = f.readAll();
        out.reserve(bytes.size() / kRecordSize);
        for (qsizetype at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
            AcceptedPacket a;
            std::memcpy(&a.sequence, bytes.constData() + at, 2);
            std::memcpy(&a.stamp, bytes.constData() + at + 2, 4);
            std::memcpy(a.values.data(), bytes.constData() + at + 6, 16);
            out.append(a);
        }
        return out;
    }

private:
    QFile m_file;
    qint64 m_count = 0;
};

// Rows of the recording's parts, and the number of decimals its values were written with.
QList<Row> readRows(const QStringList& parts, int* decimals)
{
    // Rows of successive parts go into one list in the order the parts are given, so matching runs
    // across part boundaries. A part that cannot be opened adds no rows.
    QList<Row> rows;
    RecordingRowParser parser;
    RecordingRow parsed;
    *decimals = -1;
    for (const QString& path : parts) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Counted anew for each part, since the header lines are skipped at the top of every one.
        int line = 0;
        while (!f.atEnd()) {
            const QByteArray text = f.readLine();
            if (line++ < RecordingFormat::headerLines)
                continue;
            if (!parser.parse(QByteArrayView(text).trimmed(), parsed))
                continue;
            // Settled once, by the first parsed row that has a value field: "1.234500" has its
            // point at 1 and a length of 8, giving 6 decimals. A decimal comma counts as well.
            // With no such row it stays -1, which the caller raises to 0.
            if (*decimals < 0) {
                const QList<QByteArray> fields = text.trimmed().split(RecordingFormat::fieldSeparator);
                if (fields.size() > RecordingFormat::firstValueField) {
                    const QByteArray v = fields[RecordingFormat::firstValueField];
                    const qsizetype dot = qMax(v.indexOf('.'), v.indexOf(','));
                    *decimals = dot < 0 ? 0 : int(v.size() - dot - 1);
                }
            }
            Row row;
            // Rounded rather than cut off, because a key such as 1.234 s may come out a hair under
            // 1234 once multiplied.
            row.timeMs = std::llround(parsed.key * 1000.0);
            // A channel without a value becomes NaN, so that it cannot be mistaken for a measured
            // zero.
            for (int ch = 0; ch < 4; ++ch)
                row.values[ch] = parsed.present[ch] ? parsed.values[ch] : std::nan("");
            rows.append(row);
        }
    }
    return rows;
}

// A fault as sent to the simulator; atS is in seconds on the run clock, which starts with the
// recording.
struct FaultEvent
{
    double atS = 0;
    QString what;
};

// One sample of minuteTimer, covering sampleEvery seconds rather than always a minute. The
// processor share, worst delay and frames belong to that interval alone, while accepted is the
// running total since the tap was connected.
struct Minute
{
    int index = 0;
    double rssMb = 0;
    double cpuPercent = 0;
    qint64 accepted = 0;
    qint64 maxLateMs = 0;
    qint64 frames = 0;
};

} // namespace

// Sets up the device and the program, lets signals and timers drive the run inside app.exec(),
// then does the accounts once the loop has ended. Exit status: 0 when the verdicts hold, 1 when
// one fails, 2 for bad arguments or a device or program that did not start, 3 when the measurement
// or recording did not begin.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Qt Quick Controls takes its style when its QML is first loaded, so this has to come before
    // program.load().
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    SceneGraphStartup::chooseBackend();

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Long run of the program against the simulated device."));
    cli.addHelpOption();
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the run."), QStringLiteral("S"),
                                        QStringLiteral("3600"));
    const QCommandLineOption faultOpt(QStringLiteral("fault-every"), QStringLiteral("Seconds between faults."),
                                      QStringLiteral("S"), QStringLiteral("180"));
    const QCommandLineOption sampleOpt(QStringLiteral("sample-every"), QStringLiteral("Seconds between memory samples."),
                                       QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption simOpt(QStringLiteral("sim"), QStringLiteral("The simulator program."), QStringLiteral("PATH"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Folder for the logs of the run."),
                                    QStringLiteral("DIR"));
    cli.addOptions({secondsOpt, faultOpt, sampleOpt, simOpt, outOpt});
    cli.process(app);
    const int seconds = cli.value(secondsOpt).toInt();
    // Text that is not a number converts to 0 and so ends up at 5 s here; the run length has no
    // such floor and a 0 there is refused below.
    const int faultEvery = qMax(5, cli.value(faultOpt).toInt());
    const int sampleEvery = qMax(5, cli.value(sampleOpt).toInt());
    const QString out = cli.value(outOpt);
    if (seconds <= 0 || out.isEmpty() || cli.value(simOpt).isEmpty()) {
        std::fprintf(stderr, "soak: --seconds, --sim and --out are needed\n");
        return 2;
    }
    QDir().mkpath(out);
    const QString sentLog = out + QStringLiteral("/sent.log");
    const QString acceptedLog = out + QStringLiteral("/accepted.bin");

    // The device, in a process of its own so that only the program is measured.
    QProcess sim;
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.setStandardErrorFile(out + QStringLiteral("/sim.err"));
    sim.start(cli.value(simOpt), {QStringLiteral("--link"), out + QStringLiteral("/ttyKORVEX-soak"),
                                  QStringLiteral("--packet-log"), sentLog, QStringLiteral("--seed"), QStringLiteral("7")});
    // Waits for the first output as well as the start, because the simulator's first line names
    // the port and nothing can connect before it is known.
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "soak: the simulator did not start\n");
        return 2;
    }
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QFile simOut(out + QStringLiteral("/sim.out"));
    simOut.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Connected after the port line has been read, so sim.out holds what follows it. The remainder
    // is fetched after the simulator has ended.
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, &app, [&] { simOut.write(sim.readAllStandardOutput()); });
    // Put into the environment before DrivenProgram is built, so the port name is already there
    // when the program's objects are created.
    qputenv("KORVEX4_PORT", QFile::encodeName(port));
    say(QStringLiteral("soak: device on %1, %2 s, a fault every %3 s, logs in %4").arg(port).arg(seconds).arg(faultEvery).arg(out));

    DrivenProgram program;
    if (!program.load()) {
        std::fprintf(stderr, "soak: root document did not load\n");
        return 2;
    }
    MainWindow& controller = program.controller;
    QObject* root = program.root;
    auto* window = qobject_cast<QQuickWindow*>(root);

    // Connected before the link is opened at the end of the set-up, so the accepted count starts
    // with the first batch.
    AcceptedTap tap(acceptedLog);
    QObject::connect(controller.serialPort(), &serial_port::serial_read_data, &tap, &AcceptedTap::onBatch,
                     Qt::QueuedConnection);

    qint64 frames = 0;
    // When the root is not a window nothing is connected and the frame count stays 0.
    if (window)
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&frames] { ++frames; }, Qt::DirectConnection);

    QElapsedTimer run;
    // How late the event loop runs: a short timer that should fire on time.
    QElapsedTimer beat;
    qint64 maxLateMinute = 0;
    qint64 maxLate = 0;
    qint64 lateBeats = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    // A blocked loop holds this timer up too, so a delay is measured and printed once the loop is
    // free again. A gap of 380 ms counts as 330 ms late, which is over the 250 ms for a line of
    // its own.
    QObject::connect(&heartbeat, &QTimer::timeout, &app, [&] {
        const qint64 late = beat.restart() - kHeartbeatMs;
        maxLateMinute = qMax(maxLateMinute, late);
        maxLate = qMax(maxLate, late);
        if (late > kLateReportMs) {
            ++lateBeats;
            say(QStringLiteral("soak: %1 s  event loop %2 ms late").arg(run.elapsed() / 1000.0, 0, 'f', 1).arg(late));
        }
    });

    // From here on, the state shared by the handlers below. They capture it by reference, which
    // works because main() does not leave this scope while the event loop runs.
    QList<FaultEvent> faults;
    QList<Minute> minutes;
    QString recordingPath;
    // Accepted counts just before the recording is asked for and just before it is stopped; the
    // accounts compare the first and last row with them.
    qint64 acceptedAtStart = -1;
    qint64 acceptedAtStop = -1;
    double cpuAtStart = 0;
    double cpuAtMinute = 0;
    qint64 framesAtMinute = 0;
    // Index of the first sample at which the plot has reached its point limit, or -1 until then.
    qint64 capMinute = -1;
    bool started = false;
    int failure = 0;

    QTimer faultTimer;
    int nextFault = 0;
    QObject::connect(&faultTimer, &QTimer::timeout, &app, [&] {
        // Goes round the list for as long as the run lasts: with five faults and the default 180
        // s, each kind comes back every 15 minutes.
        const QString what = QString::fromLatin1(kFaults[nextFault++ % int(std::size(kFaults))]);
        // The simulator takes one command per line on its standard input, hence the line end. The
        // time is noted right after, to be set beside the losses later.
        sim.write(what.toLatin1() + '\n');
        faults.append({run.elapsed() / 1000.0, what});
        say(QStringLiteral("soak: %1 s  fault: %2").arg(run.elapsed() / 1000.0, 0, 'f', 1).arg(what));
    });

    // The link's count each second, to place losses in time.
    QList<qint64> acceptedPerSecond;
    QTimer secondTimer;
    // Entry 0 is the count after one second of recording, entry 1 after two; timeOfAccepted turns
    // a place in this list back into seconds.
    QObject::connect(&secondTimer, &QTimer::timeout, &app, [&] { acceptedPerSecond.append(tap.count()); });

    QTimer minuteTimer;
    QObject::connect(&minuteTimer, &QTimer::timeout, &app, [&] {
        Minute m;
        m.index = minutes.size() + 1;
        m.rssMb = residentMb();
        const double cpu = processSeconds();
        // Share of one core over the nominal interval: 3 s of processor time in a 60 s sample is 5
        // %.
        m.cpuPercent = 100.0 * (cpu - cpuAtMinute) / sampleEvery;
        cpuAtMinute = cpu;
        m.accepted = tap.count();
        m.maxLateMs = maxLateMinute;
        // Cleared for the next sample; maxLate keeps the worst delay of the whole run for the
        // verdict.
        maxLateMinute = 0;
        m.frames = frames - framesAtMinute;
        framesAtMinute = frames;
        // Takes one accepted packet since the start as one point in each graph, so the plot counts
        // as full once that many have come in.
        if (capMinute < 0 && m.accepted - acceptedAtStart >= CustomPlotItem::maxPointsPerGraph)
            capMinute = m.index;
        minutes.append(m);
        say(QStringLiteral("soak: sample %1  rss %2 MB  cpu %3 %  accepted %4  max late %5 ms  frames %6  link %7%8")
                .arg(m.index)
                .arg(m.rssMb, 0, 'f', 1)
                .arg(m.cpuPercent, 0, 'f', 1)
                .arg(m.accepted)
                .arg(m.maxLateMs)
                .arg(m.frames)
                .arg(controller.linkStateText())
                .arg(capMinute == m.index ? QStringLiteral("  (plot at its point limit)") : QString()));
    });

    // Ends the run in steps. The path and the accepted count are taken before the stop, so they
    // belong to the recording while it was still on. The loop then keeps turning so that batches
    // already queued reach the tap, and after the exit handler it gets another 500 ms before
    // quitting.
    auto finish = [&] {
        faultTimer.stop();
        minuteTimer.stop();
        secondTimer.stop();
        recordingPath = controller.recordingFilePath();
        acceptedAtStop = tap.count();
        controller.onStopSavePushButtonClicked();
        say(QStringLiteral("soak: recording stopped after %1 s").arg(run.elapsed() / 1000.0, 0, 'f', 1));
        QTimer::singleShot(kDrainAfterStopMs, &app, [&] {
            controller.onExitGUIHandler();
            QTimer::singleShot(500, &app, [] { QCoreApplication::quit(); });
        });
    };

    // Does nothing once the recording has begun, so a run longer than the deadline is not cut
    // short.
    QTimer::singleShot(kStartDeadlineMs, &app, [&] {
        if (!started) {
            std::fprintf(stderr, "soak: no recording within the deadline\n");
            failure = 3;
            QCoreApplication::quit();
        }
    });

    // Without this guard the download after each unplug would start a second recording and set the
    // clocks and counts back in the middle of the run.
    bool configured = false;
    QObject::connect(&controller, &MainWindow::configurationProcessingCompleted, &app, [&] {
        if (configured)
            return;   // later downloads (after a reconnect) change nothing here
        configured = true;
        program.chooseFullRateOnAllChannels();
        QTimer::singleShot(kSettleMs, &app, [&] {
            program.showPage(QStringLiteral("measurements.qml"));
            QTimer::singleShot(kSettleMs, &app, [&] {
                if (!controller.isMeasurementRunning()) {
                    std::fprintf(stderr, "soak: the measurement did not start\n");
                    failure = 3;
                    return QCoreApplication::quit();
                }
                // Read before the recording is asked for, so the first row should be this packet
                // or one shortly after it.
                acceptedAtStart = tap.count();
                controller.onSaveFilePushButtonClicked(QStringLiteral("soak"));
                if (!controller.isRecordingInProgress()) {
                    std::fprintf(stderr, "soak: the recording did not start\n");
                    failure = 3;
                    return QCoreApplication::quit();
                }
                started = true;
                recordingPath = controller.recordingFilePath();
                say(QStringLiteral("soak: recording to %1").arg(recordingPath));
                // The clocks start together once the recording is confirmed, so fault times and
                // per-second counts share one zero. beat has to run before the heartbeat timer
                // does, since each beat measures from the one before.
                run.start();
                beat.start();
                cpuAtStart = cpuAtMinute = processSeconds();
                framesAtMinute = frames;
                heartbeat.start(kHeartbeatMs);
                faultTimer.start(faultEvery * 1000);
                minuteTimer.start(sampleEvery * 1000);
                secondTimer.start(1000);
                QTimer::singleShot(seconds * 1000, &app, finish);
            });
        });
    });
    // Done last, with the handlers in place: this sets off the chain of configuration, settling,
    // measurements page, settling again and recording.
    controller.on_connect_comboBox_currentIndexChanged(1);
    app.exec();

    // The run clock is valid only if a recording began; otherwise the length is 0 and the
    // divisions by it further down are skipped.
    const double wallS = run.isValid() ? run.elapsed() / 1000.0 : 0;
    const double cpuS = processSeconds() - cpuAtStart;
    heartbeat.stop();
    // Closing writes out the buffered records, and the simulator is made to end, so both logs are
    // complete before they are read below.
    tap.close();
    sim.write("quit\n");
    if (!sim.waitForFinished(10000))
        sim.kill();
    simOut.write(sim.readAllStandardOutput());
    simOut.close();
    if (failure)
        return failure;

    // ---- the accounts ----------------------------------------------------------------------
    QFile sentFile(sentLog);
    sentFile.open(QIODevice::ReadOnly);
    const QList<SentPacket> sent = parseSentLog(sentFile.readAll());
    const QList<AcceptedPacket> accepted = AcceptedTap::load(acceptedLog);
    const QStringList parts = recordingPartsOf(recordingPath, [](const QString& p) { return QFileInfo::exists(p); });
    int decimals = 0;
    const QList<Row> rows = readRows(parts, &decimals);

    // Two separate comparisons: the link against what the device wrote, then the recording against
    // what the link accepted. A packet lost on the line is therefore not held against the
    // recording.
    const LinkReport link = matchLink(sent, accepted);
    // The first row is the first packet the session handled after the start; a batch can be
    // handled before the tap sees it.
    const auto rec = matchRecording(accepted, rows, qMax(0, decimals), qMax<qint64>(0, acceptedAtStart - 1000),
                                               acceptedAtStart + 1000);

    say(QStringLiteral("\nsoak: ==== result after %1 s of recording ====").arg(wallS, 0, 'f', 0));
    say(QStringLiteral("device: %1 packets written whole, %2 written with a spoiled CRC; %3 faults injected")
            .arg(link.sentGood).arg(link.sentSpoiled).arg(faults.size()));
    say(QStringLiteral("link: %1 packets accepted, %2 accepted that the device never wrote, %3 written whole but not accepted")
            .arg(link.accepted).arg(link.acceptedUnknown).arg(link.lostTotal()));

    // Place each loss on the line in time and beside the fault just before it.
    auto timeOfAccepted = [&](qint64 index) {
        // Finds the first second whose count reached the index, which works because the counts
        // never fall. With counts 1000, 2000, 3000 an index of 1500 gives 2 s; an index past the
        // last count gives one second after the end.
        const auto it = std::lower_bound(acceptedPerSecond.cbegin(), acceptedPerSecond.cend(), index);
        return double(it - acceptedPerSecond.cbegin() + 1);
    };
    bool unexplainedLoss = false;
    for (const LossRun& loss : link.lost) {
        if (loss.beforeAccepted <= acceptedAtStart)
            continue;   // before the recording: not part of the run
        const double at = timeOfAccepted(loss.beforeAccepted);
        QString near;
        // Faults are in order of time and the last match stays, so a loss goes to the latest fault
        // that fits. A fault at 180 s covers losses placed from 179 to 200 s; the second before it
        // allows for times known only to the second.
        for (const FaultEvent& f : faults)
            if (at >= f.atS - 1 && at <= f.atS + kLossAfterFaultS)
                near = f.what;
        if (near.isEmpty())
            unexplainedLoss = true;
        say(QStringLiteral("  lost on the line: %1 packets before accepted packet %2 (about %3 s)%4")
                .arg(loss.count).arg(loss.beforeAccepted).arg(at, 0, 'f', 0)
                .arg(near.isEmpty() ? QStringLiteral(", after no fault") : QStringLiteral(", after fault \"%1\"").arg(near)));
    }

    // Both ends are included, hence the 1.
    const qint64 span = rec.lastAccepted - rec.firstAccepted + 1;
    say(QStringLiteral("recording: %1 parts, %2 rows, %3 decimals; rows match accepted packets %4 to %5 (%6 packets)")
            .arg(parts.size()).arg(rec.rows).arg(decimals).arg(rec.firstAccepted).arg(rec.lastAccepted).arg(span));
    say(QStringLiteral("recording: %1 rows matched by sequence of packets, time and values; %2 accepted packets missing, "
                       "%3 written twice, %4 rows matching no packet, %5 times not rising; time axis anchored %6 times")
            .arg(rec.matched).arg(rec.missingTotal()).arg(rec.duplicates).arg(rec.unknownRows).arg(rec.timeNotRising)
            .arg(rec.anchors));
    for (const LossRun& m : rec.missing)
        say(QStringLiteral("  missing from the file: %1 packets before accepted packet %2").arg(m.count).arg(m.beforeAccepted));
    // Indexes count from 0, so the last packet before the stop is acceptedAtStop - 1. If the count
    // was 100000 and the last row is packet 100019, the end slack is -20: the session was one
    // batch of 20 ahead of the tap, which kBatchSlack allows.
    const qint64 startSlack = rec.firstAccepted - acceptedAtStart;
    const qint64 endSlack = acceptedAtStop - 1 - rec.lastAccepted;
    say(QStringLiteral("recording: first row is accepted packet %1 after the start, last row %2 before the stop")
            .arg(startSlack).arg(endSlack));

    // Memory once the plot holds its maximum number of points.
    bool memoryFlat = true;
    QString memoryLine;
    QList<const Minute*> afterCap;
    // The sample in which the limit was reached is left out, since memory was still growing during
    // part of it.
    for (const Minute& m : minutes)
        if (capMinute >= 0 && m.index > capMinute)
            afterCap.append(&m);
    if (afterCap.size() >= 3) {
        // Least-squares slope of the resident size over the samples after the cap.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        // Starting values beyond any real size, replaced by the first sample.
        double lo = 1e18, hi = 0;
        for (const Minute* m : afterCap) {
            // In hours, so the slope comes out in MB per hour: 0.5 MB more at each 60 s sample is
            // 30 MB/hour and fails the limit of 20.
            const double x = m->index * double(sampleEvery) / 3600.0;
            sx += x; sy += m->rssMb; sxx += x * x; sxy += x * m->rssMb;
            lo = qMin(lo, m->rssMb);
            hi = qMax(hi, m->rssMb);
        }
        const double n = afterCap.size();
        // The divisor cannot be zero, because the samples have different indexes and there are at
        // least three.
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        // One-sided: falling memory counts as flat.
        memoryFlat = slope <= kFlatLimitMbPerHour;
        memoryLine = QStringLiteral("memory after the plot limit (%1 samples): %2 to %3 MB, first %4, last %5, trend %6 MB/hour")
                         .arg(afterCap.size()).arg(lo, 0, 'f', 1).arg(hi, 0, 'f', 1).arg(afterCap.first()->rssMb, 0, 'f', 1)
                         .arg(afterCap.last()->rssMb, 0, 'f', 1).arg(slope, 0, 'f', 1);
    }
    // Too short to reach the plot's limit and sample after it: no verdict rather than a "yes".
    const bool memoryJudged = afterCap.size() >= 3;
    QString memoryVerdict = memoryFlat ? QStringLiteral("yes") : QStringLiteral("NO");
    if (!memoryJudged) {
        // Estimates the run that would have been long enough: the time to fill the plot at the
        // rate seen, plus three samples, rounded up to whole minutes. With 60 s samples those add
        // 180 s. If nothing was accepted, 1 packet a second stands in to avoid dividing by zero.
        const qint64 acceptedInRun = acceptedAtStop - acceptedAtStart;
        const double perSecond = wallS > 0 && acceptedInRun > 0 ? acceptedInRun / wallS : 1.0;
        const double neededS = CustomPlotItem::maxPointsPerGraph / perSecond + 3.0 * sampleEvery;
        memoryVerdict = QStringLiteral("not judged (run shorter than %1 min)").arg(qint64(std::ceil(neededS / 60.0)));
        memoryLine = QStringLiteral("memory: ") + memoryVerdict;
    }
    say(memoryLine);
    say(QStringLiteral("processor: %1 % of one core over the run (%2 s of %3 s)")
            .arg(wallS > 0 ? 100.0 * cpuS / wallS : 0, 0, 'f', 1).arg(cpuS, 0, 'f', 1).arg(wallS, 0, 'f', 0));
    // Stays -1 when the run ended before its first sample.
    qint64 minFrames = -1;
    for (const Minute& m : minutes)
        minFrames = minFrames < 0 ? m.frames : qMin(minFrames, m.frames);
    say(QStringLiteral("answering: event loop at most %1 ms late, %2 times more than %3 ms; fewest frames drawn in a sample: %4")
            .arg(maxLate).arg(lateBeats).arg(kLateReportMs).arg(minFrames));

    // The time axis is rebuilt only when the port came back after an unplug.
    qint64 unplugs = 0;
    for (const FaultEvent& f : faults)
        unplugs += f.what.startsWith(QLatin1String("unplug")) ? 1 : 0;
    // One anchoring belongs to the start and at most one more to each unplug, so two unplugs allow
    // three. Fewer are accepted.
    const bool anchorsOk = rec.anchors <= 1 + unplugs;
    say(QStringLiteral("recording: %1 rows with a wrong time; time axis anchored %2 times for %3 unplugs%4")
            .arg(rec.wrongTimes).arg(rec.anchors).arg(unplugs)
            .arg(anchorsOk ? QString() : QStringLiteral(" (more than the unplugs explain)")));
    // The first row may come up to 50 packets after the count at the start but not before it; the
    // last row may lie up to 50 past the count at the stop but not short of it.
    const bool recordingOk = rec.clean() && anchorsOk && startSlack >= 0 && startSlack <= kBatchSlack && endSlack <= 0
                             && endSlack >= -kBatchSlack;
    // Losses beside a fault are expected; a packet the device never wrote fails the link at any
    // time.
    const bool linkOk = link.acceptedUnknown == 0 && !unexplainedLoss;
    const bool answering = maxLate <= kLateLimitMs;
    say(QStringLiteral("soak: every accepted packet in the file once: %1; line losses only at faults: %2; memory flat: %3; "
                       "answered throughout: %4")
            .arg(QLatin1String(recordingOk ? "yes" : "NO"), QLatin1String(linkOk ? "yes" : "NO"), memoryVerdict,
                 QLatin1String(answering ? "yes" : "NO")));
    // A run too short to judge memory can still return 0, because memoryFlat keeps its starting
    // value of true.
    return recordingOk && linkOk && memoryFlat && answering ? 0 : 1;
}
