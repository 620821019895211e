// What keeps a run going, without the window: the page changes a run survives, the end of a
// run on another page, publications, the question before a device change, and the check of a
// device that returns.
#include "session/ConfigurationBlock.h"
#include "session/DeviceReturnCheck.h"
#include "session/MeasurementRun.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A plug-in object as the run sees it: a "running" property with its notify signal.
class Publisher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    bool isRunning() const { return m_running; }
    void setRunning(bool on)
    {
        m_running = on;
        emit runningChanged();
    }
signals:
    void runningChanged();

private:
    bool m_running = false;
};

using Step = MeasurementRun::Step;

ConfigurationBlock sampleBlock()
{
    ConfigurationBlock block;
    block.setInteger(ConfigurationBlock::kEnableMaskSlot, 0b0101);
    block.setInteger(ConfigurationBlock::kFirmwareSlot, 404);
    block.setInteger(ConfigurationBlock::kRangeSlot + 2, 3);
    return block;
}

} // namespace

class TestMeasurementRun : public QObject
{
    Q_OBJECT

private slots:
    // Page visits in order, with or without a recording: what each does to the measurement.
    void pageChanges_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QList<int>>("steps");
        // measurements, post-processing, about, measurements
        QTest::newRow("no run") << false
                                << QList<int>{int(Step::Start), int(Step::Stop), int(Step::None), int(Step::Start)};
        QTest::newRow("recording") << true
                                   << QList<int>{int(Step::Start), int(Step::None), int(Step::None), int(Step::None)};
    }
    void pageChanges()
    {
        QFETCH(bool, recording);
        QFETCH(QList<int>, steps);
        MeasurementRun run;
        QList<int> seen;
        seen << int(run.showPage(true));
        run.setRecording(recording);
        seen << int(run.showPage(false)) << int(run.showPage(false)) << int(run.showPage(true));
        QCOMPARE(seen, steps);
        QVERIFY(run.isMeasuring());
    }

    void runEndingOnAnotherPageEndsTheKeptMeasurement()
    {
        MeasurementRun run;
        QSignalSpy noLongerNeeded(&run, &MeasurementRun::measurementNoLongerNeeded);
        QCOMPARE(run.showPage(true), Step::Start);
        run.setRecording(true);
        QCOMPARE(run.showPage(false), Step::None);
        QVERIFY(run.isKeptForRun());
        run.setRecording(false);
        QCOMPARE(noLongerNeeded.count(), 1);
        QVERIFY(!run.isMeasuring());
        // On the measurements page the end of a recording leaves the measurement alone.
        QCOMPARE(run.showPage(true), Step::Start);
        run.setRecording(true);
        run.setRecording(false);
        QCOMPARE(noLongerNeeded.count(), 1);
        QVERIFY(run.isMeasuring());
    }

    void publicationIsARunAsLongAsItsObjectRuns()
    {
        MeasurementRun run;
        Publisher publisher;
        QSignalSpy changed(&run, &MeasurementRun::changed);
        run.watchPublisher(&publisher);
        QVERIFY(!run.isOn());
        publisher.setRunning(true);
        QVERIFY(run.isPublishing());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(run.showPage(true), Step::Start);
        QCOMPARE(run.showPage(false), Step::None);
        // A recording beside it changes nothing until both have ended.
        run.setRecording(true);
        publisher.setRunning(false);
        QVERIFY(run.isOn());
        QCOMPARE(changed.count(), 1);
        run.setRecording(false);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!run.isMeasuring());
        // An object without the property is no publisher.
        QObject plain;
        run.watchPublisher(&plain);
        QVERIFY(!run.isOn());
    }

    void deviceChangeAsksFirstWhileRecording()
    {
        MeasurementRun run;
        QSignalSpy asked(&run, &MeasurementRun::questionAsked);
        QSignalSpy stopRequested(&run, &MeasurementRun::stopRecordingRequested);
        int actions = 0;
        QVERIFY(!run.holdForAnswer(QStringLiteral("A firmware update"), [&] { ++actions; }));
        QVERIFY(run.stopQuestion(QStringLiteral("A firmware update")).isEmpty());

        run.setRecording(true);
        QVERIFY(run.holdForAnswer(QStringLiteral("A firmware update"), [&] { ++actions; }));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toString(),
                 QStringLiteral("A recording is running. A firmware update will stop it."));
        // Staying: nothing runs, nothing stops.
        run.answer(false);
        QCOMPARE(actions, 0);
        QCOMPARE(stopRequested.count(), 0);
        // Agreeing: the recording stops, then the action runs, once.
        QVERIFY(run.holdForAnswer(QStringLiteral("A firmware update"), [&] { ++actions; }));
        run.answer(true);
        run.answer(true);
        QCOMPARE(stopRequested.count(), 1);
        QCOMPARE(actions, 1);
    }

    void returningDeviceIsCompared_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("same") << -1 << 0u << QString();
        QTest::newRow("range of a channel in use") << ConfigurationBlock::kRangeSlot + 2 << 4u
                                                   << QStringLiteral("channel 3 has another range");
        QTest::newRow("type of a channel in use") << ConfigurationBlock::kInputTypeSlot << 2u
                                                  << QStringLiteral("channel 1 has another input type");
        QTest::newRow("type of a channel off") << ConfigurationBlock::kInputTypeSlot + 1 << 2u << QString();
        QTest::newRow("channels switched on") << ConfigurationBlock::kEnableMaskSlot << 0b0111u
                                              << QStringLiteral("it has other channels switched on");
        QTest::newRow("rate") << ConfigurationBlock::kRateSlot << 2u << QString();
    }
    void returningDeviceIsCompared()
    {
        QFETCH(int, slot);
        QFETCH(quint32, value);
        QFETCH(QString, reason);
        DeviceReturnCheck check;
        check.begin(sampleBlock(), QStringLiteral("FT123"), 10000, true);
        QVERIFY(check.isPending());
        ConfigurationBlock returned = sampleBlock();
        if (slot >= 0)
            returned.setInteger(slot, value);
        QCOMPARE(check.blockDifference(returned.toBytes()), reason);
        check.end();
        QVERIFY(!check.isPending());
    }

    void returningDeviceIsTheSameOne()
    {
        DeviceReturnCheck check;
        check.begin(sampleBlock(), QStringLiteral("FT123"), 10000, true);
        QVERIFY(check.serialDifference(QStringLiteral("FT123")).isEmpty());
        QVERIFY(check.serialDifference(QString()).isEmpty());
        QCOMPARE(check.serialDifference(QStringLiteral("FT999")),
                 QStringLiteral("another device is on the port (serial number FT999 instead of FT123)"));
        // A block that is no configuration is never taken for the same one.
        QVERIFY(!check.blockDifference(QByteArray(100, '\0')).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMeasurementRun)
#include "tst_measurement_run.moc"
