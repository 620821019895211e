// The recorder's alarms and triggered captures on the real controller against the simulated
// device: the simulator holds channel 1 at levels the test chooses, and the events and captures
// must sit exactly on the samples that crossed them.
#include "RecordCsv.h"
#include "RecorderBench.h"

#include "alarms/EventLog.h"
#include "record/RecordRunner.h"
#include "session/MainWindow.h"
#include "sim/DeviceSimulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The recorder on channel 1 alone at 100/s, the level the simulator holds being the test's.
class AlarmBench : public RecorderBench
{
public:
    void begin(RecordOptions options)
    {
        options.rateHz = 100;
        options.channels = std::array<bool, 4>{true, false, false, false};
        options.quiet = true;
        RecorderBench::begin(options);
    }
};

double channel1(const QString& row)
{
    return QLocale::system().toDouble(row.section(QLatin1Char(';'), 2, 2));
}

// Index of the first row at or after `from` whose channel 1 value is `value`; -1 if none.
int firstRowWith(const RecordCsv& csv, double value, int from = 0)
{
    for (int i = from; i < csv.rows.size(); ++i) {
        if (channel1(csv.rows[i]) == value)
            return i;
    }
    return -1;
}

QStringList eventLines(const QString& recordingPath)
{
    QFile file(EventLog::pathFor(recordingPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

QString rowTime(const QString& row)
{
    return row.section(QLatin1Char(';'), 0, 0);
}

QStringList recordings(const QString& folder)
{
    return RecordCsv::files(folder).filter(QRegularExpression(QStringLiteral("_Save_part_\\d+\\.csv$")));
}

} // namespace

class TestRecordAlarms : public QObject
{
    Q_OBJECT

private slots:
    void alarmRaisedAndClearedOnTheSamples();
    void captureHoldsTheTimeAroundTheCrossing();
    void laterTriggerExtendsTheCaptureBeyondTheArmedTime();
};

void TestRecordAlarms::alarmRaisedAndClearedOnTheSamples()
{
    AlarmBench bench;
    QVERIFY(bench.started());
    bench.sim().setChannelLevel(1, 0.5f);
    RecordOptions options;
    options.seconds = 2.5;
    options.alarms = {AlarmRule::parse(QStringLiteral("1 > 0.9 for 100ms")).rule};
    bench.begin(options);

    QVERIFY(bench.waitForSamples(60));
    bench.sim().setChannelLevel(1, 1.0f);
    QVERIFY(bench.waitForSamples(120));
    bench.sim().setChannelLevel(1, 0.5f);
    QVERIFY(bench.waitForEnd());
    QCOMPARE(bench.runner().exitStatus(), RecordExit::Done);

    const QStringList files = recordings(bench.out());
    QCOMPARE(files.size(), 1);
    const QString path = bench.out() + QLatin1Char('/') + files.first();
    const RecordCsv csv = RecordCsv::read(path);
    QCOMPARE(csv.firstBrokenRow(10), -1);
    const int high = firstRowWith(csv, 1.0);
    const int low = firstRowWith(csv, 0.5, high);
    QVERIFY(high > 0 && low > high + 10);

    // Raised on the sample that completed 100 ms above the level, cleared on the first one below.
    const QStringList events = eventLines(path);
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[0], QStringLiteral("Time;Channel;Event;Value;Text"));
    QCOMPARE(events[1].section(QLatin1Char(';'), 0, 2), rowTime(csv.rows[high + 10]) + QStringLiteral(";1;alarm raised"));
    QCOMPARE(events[1].section(QLatin1Char(';'), 4), QStringLiteral("1 > 0.9 for 100ms"));
    QCOMPARE(events[2].section(QLatin1Char(';'), 0, 2), rowTime(csv.rows[low]) + QStringLiteral(";1;alarm cleared"));
    // The worst value of the alarm, written like the recording's values.
    QCOMPARE(events[2].section(QLatin1Char(';'), 3, 3), csv.rows[high].section(QLatin1Char(';'), 2, 2));

    // Standard error carries the same lines.
    const QStringList printed = bench.errors().filter(QRegularExpression(QStringLiteral("^event: ")));
    QCOMPARE(printed, (QStringList{QStringLiteral("event: ") + events[1], QStringLiteral("event: ") + events[2]}));
}

void TestRecordAlarms::captureHoldsTheTimeAroundTheCrossing()
{
    AlarmBench bench;
    QVERIFY(bench.started());
    bench.sim().setChannelLevel(1, 1.0f);
    RecordOptions options;
    options.seconds = 2.0;
    options.triggers = {AlarmRule::parse(QStringLiteral("1 rises 2.5")).rule};
    options.preSeconds = 0.5;
    options.postSeconds = 0.3;
    bench.begin(options);

    QVERIFY(bench.waitForSamples(80));
    bench.sim().setChannelLevel(1, 3.0f);
    QVERIFY(bench.waitForEnd());
    QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errors().join('\n')));

    // No continuous recording: one capture, named apart, printed when it was written.
    const QStringList files = recordings(bench.out());
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().contains(QStringLiteral(" trigger_Save_part_0.csv")));
    const QString path = bench.out() + QLatin1Char('/') + files.first();
    QCOMPARE(bench.outputs(), QStringList{QDir::toNativeSeparators(path)});

    // 50 rows before the crossing, the crossing, 30 rows after: 0.5 s and 0.3 s at 100/s.
    const RecordCsv csv = RecordCsv::read(path);
    QVERIFY(csv.valid);
    QCOMPARE(csv.firstBrokenRow(10), -1);
    QCOMPARE(csv.rows.size(), 81);
    QCOMPARE(firstRowWith(csv, 3.0), 50);
    QCOMPARE(channel1(csv.rows[49]), 1.0);
    QCOMPARE(csv.rows.first().section(QLatin1Char(';'), 1, 1), QStringLiteral("0.000"));
    QCOMPARE(RecordCsv::rowTime(csv.rows.last()) - RecordCsv::rowTime(csv.rows.first()), qint64(800));

    const QStringList events = eventLines(path);
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1].section(QLatin1Char(';'), 0, 2), rowTime(csv.rows[50]) + QStringLiteral(";1;trigger"));
}

void TestRecordAlarms::laterTriggerExtendsTheCaptureBeyondTheArmedTime()
{
    AlarmBench bench;
    QVERIFY(bench.started());
    bench.sim().setChannelLevel(1, 1.0f);
    RecordOptions options;
    options.seconds = 1.2;
    options.triggers = {AlarmRule::parse(QStringLiteral("1 rises 2.5 hysteresis 0.5")).rule};
    options.preSeconds = 0.2;
    options.postSeconds = 0.6;
    bench.begin(options);

    QVERIFY(bench.waitForSamples(60));
    bench.sim().setChannelLevel(1, 3.0f);
    QVERIFY(bench.waitForSamples(80));
    bench.sim().setChannelLevel(1, 1.0f);
    QVERIFY(bench.waitForSamples(95));
    bench.sim().setChannelLevel(1, 3.0f);
    // The armed time ends during the capture; the capture still gets its full time after the
    // second trigger.
    QVERIFY(bench.waitForEnd());
    QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errors().join('\n')));

    const QStringList files = recordings(bench.out());
    QCOMPARE(files.size(), 1);
    const QString path = bench.out() + QLatin1Char('/') + files.first();
    const RecordCsv csv = RecordCsv::read(path);
    QCOMPARE(csv.firstBrokenRow(10), -1);
    const int first = firstRowWith(csv, 3.0);
    const int second = firstRowWith(csv, 3.0, firstRowWith(csv, 1.0, first));
    QCOMPARE(first, 20);
    QVERIFY(second > first);
    QCOMPARE(csv.rows.size(), second + 61);

    const QStringList events = eventLines(path);
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[1], rowTime(csv.rows[first]) + QStringLiteral(";1;trigger;")
                            + csv.rows[first].section(QLatin1Char(';'), 2, 2) + QStringLiteral(";1 rises 2.5 hysteresis 0.5"));
    QCOMPARE(events[2].section(QLatin1Char(';'), 0, 2), rowTime(csv.rows[second]) + QStringLiteral(";1;trigger"));
    QVERIFY(events[2].endsWith(QStringLiteral("; capture extended")) || events[2].endsWith(QStringLiteral(", capture extended")));
}

QTEST_GUILESS_MAIN(TestRecordAlarms)
#include "tst_record_alarms.moc"
