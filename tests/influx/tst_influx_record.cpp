// korvex4-record --influx as a process against the simulated device and Debian's influxd 1.6:
// every row of the recording is one point with every recorded channel a field at the row's
// time, through a server killed for ten seconds in the middle, for two recorders side by side
// (one of them publishing to Mosquitto as well), and a recorder killed while points wait loses
// none of them.
#include "InfluxRecorder.h"
#include "MqttTestBroker.h"

#include "record/RecordExit.h"
#include "sim/DeviceSimulator.h"

#include <QTemporaryDir>

#include <csignal>

namespace {

// Records from simulated devices with the real program and compares its files row by row with the
// points in the database. The first test kills the server under two running recorders, the second
// kills a recorder while its server is down. In both the recording file is the reference: its
// times say which points have to exist. The database is created before the first recorder starts,
// and a server brought back has to answer at the URL the recorders were given.
constexpr int kRecordTimeoutMs = 60000;
// Used as milliseconds and also as a number of samples, which is the same at 1000 samples a
// second. Changing the rate in recorderArguments() would break that.
constexpr int kOutageMs = 10000;

QStringList recorderArguments(const DeviceSimulator& aSim, const QString& aUrl, const QString& aDevice)
{
    return {QStringLiteral("--port"), aSim.portPath(), QStringLiteral("--rate"), QStringLiteral("1000"),
            QStringLiteral("--influx"), aUrl, QStringLiteral("--device"), aDevice};
}

// Returns null when the simulator does not start, which callers check before using it. Names
// differ because each recorder running at the same time needs a device of its own.
std::unique_ptr<DeviceSimulator> startSimulator(const QTemporaryDir& aDir, const QString& aName)
{
    DeviceSimulator::Options options;
    options.linkPath = aDir.filePath(aName);
    auto sim = std::make_unique<DeviceSimulator>(options);
    return sim->start() ? std::move(sim) : nullptr;
}

} // namespace

class TestInfluxRecord : public QObject
{
    Q_OBJECT

private slots:
    // The outage has to fall inside the 20 seconds of recording, with rows stored before it, rows
    // waiting during it and rows arriving after it. The steps therefore follow the sample count
    // instead of fixed pauses.
    void everyRowIsOnePointThroughAnOutage()
    {
        QTemporaryDir dir;
        InfluxTestServer server(dir.filePath(QStringLiteral("influx")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        const auto sim = startSimulator(dir, QStringLiteral("ttyKORVEX0"));
        QVERIFY(sim);

        // Beside it, a recorder of two channels that publishes to a broker too.
        const auto otherSim = startSimulator(dir, QStringLiteral("ttyKORVEX9"));
        QVERIFY(otherSim);
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        MqttTestSubscriber subscriber(QStringLiteral("rig-b"), QStringLiteral("lab/rig-b"), broker.port());
        QVERIFY(subscriber.start());
        // The subscription has to stand before the recorder starts, since what is published
        // earlier might not reach the subscriber and its count would stay short.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);

        const QString out = dir.filePath(QStringLiteral("out"));
        const QString otherOut = dir.filePath(QStringLiteral("other"));
        InfluxRecorder recorder;
        recorder.start(recorderArguments(*sim, server.writeUrl(QStringLiteral("lab")), QStringLiteral("rig-a"))
                       + QStringList{QStringLiteral("--seconds"), QStringLiteral("20"), QStringLiteral("--output"), out});
        InfluxRecorder other;
        other.start(recorderArguments(*otherSim, server.writeUrl(QStringLiteral("lab")), QStringLiteral("rig-b"))
                    + QStringList{QStringLiteral("--seconds"), QStringLiteral("20"), QStringLiteral("--output"), otherOut,
                                  QStringLiteral("--channels"), QStringLiteral("1,3"), QStringLiteral("--publish"),
                                  QStringLiteral("mqtt://127.0.0.1:%1/lab/rig-b").arg(broker.port())});
        // Three seconds of points are in the database first, so the kill interrupts a working
        // connection rather than one still being made.
        QTRY_VERIFY_WITH_TIMEOUT(server.count(QStringLiteral("lab"), QStringLiteral("rig-a")) >= 3000, 20000);

        // Killed in the middle, back after ten seconds of recording.
        server.kill();
        const qint64 killedAt = recorder.samples();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.errors().contains(QStringLiteral("cannot write to")), 10000);
        // If the kill came at sample 3500, this waits for 13500, ten seconds of recording later.
        // The time allowed is twice that.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() >= killedAt + kOutageMs, 2 * kOutageMs);
        // The server has to come back during the recording; a recorder that had already ended
        // would leave the return to a running one untested.
        QVERIFY2(!recorder.finished(), qPrintable(recorder.errors()));
        QVERIFY2(server.start(&error), qPrintable(error));

        QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), kRecordTimeoutMs);
        QCOMPARE(recorder.process().exitCode(), int(RecordExit::Done));
        QTRY_VERIFY_WITH_TIMEOUT(other.finished(), kRecordTimeoutMs);
        QCOMPARE(other.process().exitCode(), int(RecordExit::Done));
        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(out + QLatin1Char('/') + files.first());
        QVERIFY(csv.valid);
        // 20 seconds at 1000 rows, with no gap for the outage: the trouble with the server must
        // not hold up the file.
        QCOMPARE(csv.rows.size(), 20000);

        const InfluxTestServer::Points points = server.points(QStringLiteral("lab"), QStringLiteral("rig-a"));
        // Every channel a field named after it, and the device tag.
        const QStringList header = csv.header.at(3).split(QLatin1Char(';'));
        QStringList fields;
        // Two columns precede the channels. The part from " [" on is cut off, so a heading such as
        // "T [C]" gives the field name "T".
        for (int ch = 0; ch < 4; ++ch)
            fields.append(header.at(2 + ch).section(QStringLiteral(" ["), 0, 0));
        QStringList expected = fields + QStringList{QStringLiteral("device"), QStringLiteral("time")};
        QStringList columns = points.columns;
        // Sorted on both sides, because which columns exist matters here and their order does not.
        expected.sort();
        columns.sort();
        QCOMPARE(columns, expected);

        // One point per row, at the row's time, with the row's values.
        QCOMPARE(points.times.size(), csv.rows.size());
        for (qsizetype i = 0; i < csv.rows.size(); ++i) {
            const QStringList row = csv.rows[i].split(QLatin1Char(';'));
            QCOMPARE(points.times[i], RecordCsv::rowTime(csv.rows[i]));
            for (int ch = 0; ch < 4; ++ch) {
                const QString text = row.at(2 + ch);
                // Digits after the point in the file's text: for "12.345" it is 6 - 2 - 1 = 3.
                const int decimals = int(text.size() - text.indexOf(QLatin1Char('.')) - 1);
                const double written = points.value(i, fields[ch]).toDouble();
                // The file's text is rounded and the database has the value itself, so they may
                // differ by half of the last digit, 0.0005 at three decimals. The 1e-9 allows for
                // the error of the floating point arithmetic.
                QVERIFY2(std::abs(written - text.toDouble()) <= 0.5 * std::pow(10.0, -decimals) + 1e-9,
                         qPrintable(QStringLiteral("row %1 %2: %3 in the file, %4 in the database")
                                        .arg(i).arg(fields[ch], text).arg(written)));
            }
            QCOMPARE(points.value(i, QStringLiteral("device")).toString(), QStringLiteral("rig-a"));
        }

        // The other recorder's rows, with its two channels only, and the same to the broker.
        const QList<qint64> otherRows = rowTimes(otherOut);
        QCOMPARE(otherRows.size(), 20000);
        const InfluxTestServer::Points otherPoints = server.points(QStringLiteral("lab"), QStringLiteral("rig-b"));
        QCOMPARE(otherPoints.times, otherRows);
        for (qsizetype i = 0; i < otherPoints.times.size(); ++i) {
            // Channels count from 1 in the option and from 0 here, so with "1,3" the indexes 1 and
            // 3 must have no value and 0 and 2 must have one.
            for (int ch = 0; ch < 4; ++ch)
                QCOMPARE(otherPoints.value(i, fields[ch]).isNull(), ch == 1 || ch == 3);
        }
        // Waited for, as messages can still be on their way through the broker after the recorder
        // has ended.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= otherRows.size(), 30000);
        sim->stop();
        otherSim->stop();
    }

    // The first recorder is ended by SIGKILL, which leaves it no chance to clean up or write
    // anything out. What the second run delivers for it can only come from the spool on disk.
    void killedRecorderLosesNothingThatWaits()
    {
        QTemporaryDir dir;
        InfluxTestServer server(dir.filePath(QStringLiteral("influx")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        server.kill();
        const auto sim = startSimulator(dir, QStringLiteral("ttyKORVEX1"));
        QVERIFY(sim);
        // Both runs share these arguments, so the second has the same device and database and
        // takes over the first one's spool.
        const QStringList arguments = recorderArguments(*sim, server.writeUrl(QStringLiteral("lab")), QStringLiteral("rig-k"));

        const QString firstOut = dir.filePath(QStringLiteral("first"));
        {
            InfluxRecorder recorder;
            // No --seconds, as the kill is what ends this run.
            recorder.start(arguments + QStringList{QStringLiteral("--output"), firstOut});
            QTRY_VERIFY_WITH_TIMEOUT(recorder.errors().contains(QStringLiteral("cannot write to")), 20000);
            // Three seconds of rows, so that far more waits than the last hand-over that may be
            // missing.
            QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() >= 3000, 20000);
            ::kill(pid_t(recorder.process().processId()), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), 5000);
        }
        // Started only after the first recorder is gone, so none of its points can have been
        // delivered by itself.
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString secondOut = dir.filePath(QStringLiteral("second"));
        InfluxRecorder recorder;
        recorder.start(arguments + QStringList{QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--output"),
                                               secondOut});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), kRecordTimeoutMs);
        QCOMPARE(recorder.process().exitCode(), int(RecordExit::Done));

        const QList<qint64> first = rowTimes(firstOut);
        const QList<qint64> second = rowTimes(secondOut);
        QVERIFY(first.size() >= 3000);
        QCOMPARE(second.size(), 2000);
        const QList<qint64> written = server.points(QStringLiteral("lab"), QStringLiteral("rig-k")).times;
        const QSet<qint64> stored(written.begin(), written.end());
        // The set drops duplicates, so equal sizes mean that no time occurs twice. It also makes
        // the lookups below quick.
        QCOMPARE(stored.size(), written.size());
        // The killed recorder's rows are all there, but for the last hand-over it had no time
        // to make; so are all of the second run's.
        for (const qint64 time : first) {
            // The margin is 100 ms, about 100 rows: if the last row is at 5000 ms, those up to
            // 4900 ms have to be stored and the later ones may be missing.
            if (time <= first.last() - 100)
                QVERIFY2(stored.contains(time), qPrintable(QString::number(time)));
        }
        for (const qint64 time : second)
            QVERIFY2(stored.contains(time), qPrintable(QString::number(time)));
        // Counts the same margin once for both runs: with 3400 rows in the first file, at least
        // 3400 + 2000 - 100 = 5300 points are needed.
        QVERIFY(written.size() >= first.size() + second.size() - 100);
        sim->stop();
    }
};

QTEST_GUILESS_MAIN(TestInfluxRecord)
#include "tst_influx_record.moc"
