// korvex4-record --influx against Debian's influxd 1.6 that hangs (frozen: it takes
// connections and answers nothing): the request is given up after its time-out, the points
// wait, and once the server answers again every row is there once. A test of its own, since
// it waits for the time-out while the others run beside it.
#include "InfluxRecorder.h"

#include "record/RecordExit.h"
#include "sim/DeviceSimulator.h"

#include <QTemporaryDir>

namespace {

constexpr int kRecordTimeoutMs = 60000;

} // namespace

class TestInfluxTimeout : public QObject
{
    Q_OBJECT

private slots:
    void hungServerTimesOutAndGetsThePointsOnceThawed()
    {
        QTemporaryDir dir;
        DeviceSimulator::Options options;
        options.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(options);
        QVERIFY(sim.start());
        InfluxTestServer server(dir.filePath(QStringLiteral("hung")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        const QString out = dir.filePath(QStringLiteral("hung-out"));
        InfluxRecorder recorder;
        recorder.start({QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"), QStringLiteral("1000"),
                        QStringLiteral("--influx"), server.writeUrl(QStringLiteral("lab")), QStringLiteral("--device"),
                        QStringLiteral("rig-h"), QStringLiteral("--seconds"), QStringLiteral("14"),
                        QStringLiteral("--output"), out});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.errors().contains(QStringLiteral("InfluxDB: writing to")), 20000);
        server.freeze();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.errors().contains(QStringLiteral("no answer within 10 s")), 20000);
        server.thaw();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), kRecordTimeoutMs);
        QCOMPARE(recorder.process().exitCode(), int(RecordExit::Done));
        // A request given up may still have been written: its points land on themselves.
        QCOMPARE(server.points(QStringLiteral("lab"), QStringLiteral("rig-h")).times, rowTimes(out));
        sim.stop();
    }
};

QTEST_GUILESS_MAIN(TestInfluxTimeout)
#include "tst_influx_timeout.moc"
