/*
 * Feeds hand-built device packets to the stream decoder and checks the samples, statistics texts,
 * idle values and CSV rows that come out. Signal spies or a slot catch what the decoder emits; the
 * recorder, where a test attaches one, writes a real file in a temporary folder that is read back
 * and compared with the emitted samples. The device stamps inside the packets drive the time axis,
 * so a test steers pauses, bad stamps and the normal pace by the stamps alone. A measurement has
 * to be started before full batches are decoded, while idle batches need none.
 */
#include "session/CsvRecorder.h"
#include "session/StreamDecoder.h"
#include "stream/TestPackets.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using TestPackets::packet;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Fields not set here keep their defaults, and tests rely on them: four decimals (7 is shown as
// "7.0000 V"), plot refresh on, and a session that is not yet initialised.
StreamParameters parametersAt(quint16 rateHz)
{
    StreamParameters p;
    p.rateHz = rateHz;
    p.channelEnabled = {true, true, true, true};
    p.units = {QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V")};
    return p;
}

// The index must be below spy.count(), as QList::at() asserts on anything else; callers compare
// the count first.
DeviceStreamData sampleAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<DeviceStreamData>();
}

} // namespace

// Each test builds its own decoder, so no time base, counter or statistics carry over from one
// test or data row to the next.
class TestStreamDecoder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void heldSample_data();
    void heldSample();
    void heldSampleWrittenWhenTheRecordingCloses();
    void packetLimit_data();
    void packetLimit();
    void plausibility_data();
    void plausibility();
    void statisticsRestartAfterReset();
    void statisticsTexts();
    void statisticsWaitForFirstSample();
    void statisticsHeldWhilePlotHeld();
    void idleValuesOnlyAfterSessionInitialised();
    void anHourAtFullRateKeepsExactMilliseconds();
};

// QtTest calls this before each test function and data row. A failOnWarning() filter does not
// outlast the test function, so it has to be installed again each time.
void TestStreamDecoder::init()
{
    // Time base anomalies must show up exactly where a case expects them.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^12e ")));
}

// The time base itself is tested as a table of its own; here the samples follow it: a packet
// held back after a jump comes out with the next one, under its own time and with its own values.
void TestStreamDecoder::heldSample_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<quint32>>("stamps");
    QTest::addColumn<int>("implausibleIndex");      // -1: every packet plausible
    QTest::addColumn<QList<int>>("samplesAfter");   // samples emitted after each batch
    QTest::addColumn<QList<double>>("timesMs");     // per sample, from the first
    QTest::addColumn<int>("gapEvents");
    QTest::addColumn<QString>("logPattern");        // expected warning, empty for none

    // From 1050 to 6050 is 5000 ms where one period is 50, so the third packet is held and the
    // count stays at 2. Stamp 6100 lies one period after 6050 and confirms the pause: both packets
    // come out together, at 5050 and 5100 ms. The 4950 in the warning is the step less one normal
    // period.
    QTest::newRow("real 5 s pause at 20 Hz")
        << 20 << QList<quint32>{1000, 1050, 6050, 6100, 6150} << -1 << QList<int>{1, 2, 2, 4, 5}
        << QList<double>{0, 50, 5050, 5100, 5150} << 1
        << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=4950 dts1=5000 toplam_olay=1$");
    // 9999 is held like a real jump, but 1030 then lies two periods after 1010, so no pause took
    // place. The held packet gets the free place at 20 ms instead of its own stamp, and no gap is
    // counted.
    QTest::newRow("single bad stamp")
        << 100 << QList<quint32>{1000, 1010, 9999, 1030} << -1 << QList<int>{1, 2, 2, 4}
        << QList<double>{0, 10, 20, 30} << 0 << QString();
    // The held packet still serves to confirm the gap, which is counted, but its NaN keeps it from
    // becoming a sample: the batch that releases it adds one sample, at 5100 ms, not two.
    QTest::newRow("held packet with a NaN: its time passes, no sample")
        << 20 << QList<quint32>{1000, 1050, 6050, 6100} << 2 << QList<int>{1, 2, 2, 3}
        << QList<double>{0, 50, 5100} << 1
        << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=4950 dts1=5000 toplam_olay=1$");
    // The sample after the rejected one must lie at 30 ms; 20 ms would mean that a rejected packet
    // does not move the time base on.
    QTest::newRow("NaN packet advances the axis without a sample")
        << 100 << QList<quint32>{1000, 1010, 1020, 1030} << 2 << QList<int>{1, 2, 2, 3}
        << QList<double>{0, 10, 30} << 0 << QString();
}

void TestStreamDecoder::heldSample()
{
    QFETCH(int, rate);
    QFETCH(QList<quint32>, stamps);
    QFETCH(int, implausibleIndex);
    QFETCH(QList<int>, samplesAfter);
    QFETCH(QList<double>, timesMs);
    QFETCH(int, gapEvents);
    QFETCH(QString, logPattern);

    // ignoreMessage() also demands the message: the test fails if it never comes. An ignored
    // warning does not trip the filter set in init().
    if (!logPattern.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logPattern));

    QTemporaryDir dir;
    CsvRecorder recorder;
    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    // Only channel 1 is saved while the NaN travels in channel 3, so the rows also show that a
    // packet is rejected as a whole, whichever channels are recorded.
    setup.saveChannel = {true, false, false, false};
    QCOMPARE(recorder.start(setup, QString(), QDateTime::currentDateTime()), CsvRecorder::StartResult::Started);

    StreamDecoder decoder;
    decoder.setRecorder(&recorder);
    QSignalSpy samples(&decoder, &StreamDecoder::newValueReceived);
    const StreamParameters parameters = parametersAt(quint16(rate));
    decoder.startMeasurement(0);

    QList<float> packetOf;   // each packet's index travels in channel 1
    // One packet per batch, so the count after each call shows exactly which packet was held and
    // which one released it.
    for (int i = 0; i < stamps.size(); ++i) {
        const float ch3 = i == implausibleIndex ? kNaN : 3.0f;
        decoder.decodeFullBatch(packet({float(i), 2.0f, ch3, 4.0f}, stamps[i]), parameters);
        QCOMPARE(samples.count(), samplesAfter[i]);
        if (i != implausibleIndex)
            packetOf << float(i);
    }
    QCOMPARE(decoder.timeGapEventCount(), gapEvents);
    QCOMPARE(samples.count(), timesMs.size());

    const double first = sampleAt(samples, 0).timeOfMeasurement;
    // The first packet anchors the axis to the wall clock.
    QVERIFY(std::fabs(first - QDateTime::currentMSecsSinceEpoch() / 1000.0) < 5.0);
    for (int s = 0; s < samples.count(); ++s) {
        const DeviceStreamData sample = sampleAt(samples, s);
        // With packet 2 rejected, sample 2 must carry the value 3. This catches a held packet that
        // comes out with the values of the one after it.
        QCOMPARE(sample.analogData.first(), packetOf[s]);
        const double ms = (sample.timeOfMeasurement - first) * 1000.0;
        // Times are seconds since the epoch, about 1.7e9, where neighbouring doubles lie some 0.24
        // microseconds apart. An exact comparison would fail on rounding alone, so one microsecond
        // is allowed.
        QVERIFY2(std::fabs(ms - timesMs[s]) < 1e-3,
                 qPrintable(QStringLiteral("sample %1 at %2 ms, expected %3 ms").arg(s).arg(ms).arg(timesMs[s])));
    }

    // The rows carry the same times, and their elapsed time counts from the first.
    const QString path = recorder.filePath();
    recorder.stop();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Five lines come before the rows, blank ones included, since this split keeps empty parts.
    // Limiting the length to the sample count also drops the empty piece after the last line
    // break.
    const QByteArrayList rows = file.readAll().split('\n').mid(5, samples.count());
    QCOMPARE(rows.size(), samples.count());
    for (int s = 0; s < rows.size(); ++s) {
        const QList<QByteArray> fields = rows[s].split(';');
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
        // A row holds whole milliseconds, so the sample's time is rounded the same way before
        // comparing.
        QCOMPARE(at.toMSecsSinceEpoch(), std::llround(sampleAt(samples, s).timeOfMeasurement * 1000.0));
        // Elapsed time is compared as text, in seconds with three decimals: 50 ms must read 0.050.
        QCOMPARE(fields[1], QByteArray::number(timesMs[s] / 1000.0, 'f', 3));
    }
}

// The recording closes while a packet is held: its row is still written, one period on.
void TestStreamDecoder::heldSampleWrittenWhenTheRecordingCloses()
{
    QTemporaryDir dir;
    CsvRecorder recorder;
    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    setup.saveChannel = {true, false, false, false};
    QCOMPARE(recorder.start(setup, QString(), QDateTime::currentDateTime()), CsvRecorder::StartResult::Started);

    StreamDecoder decoder;
    decoder.setRecorder(&recorder);
    QSignalSpy samples(&decoder, &StreamDecoder::newValueReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^12e TS_GAP: .* dts1=7990 ")));
    decoder.startMeasurement(0);
    decoder.releaseHeldSample();   // nothing held: nothing happens
    decoder.decodeFullBatch(packet({0, 0, 0, 0}, 1000) + packet({1, 0, 0, 0}, 1010), parametersAt(100));
    // 9000 is 7990 ms after 1010 and would be held, but 9010 in the same batch follows it by one
    // period and settles the gap, so both samples come out within this one call.
    decoder.decodeFullBatch(packet({2, 0, 0, 0}, 9000) + packet({3, 0, 0, 0}, 9010), parametersAt(100));
    // Another jump, of 10990 ms, this time with no packet after it to tell a pause from a bad
    // stamp.
    decoder.decodeFullBatch(packet({4, 0, 0, 0}, 20000), parametersAt(100));
    QCOMPARE(samples.count(), 4);   // the packet after the jump decided it; the last jump waits

    // The release must come before the recorder stops, or the row would have no open file to go
    // to. The undecided jump is not applied: the sample lands 10 ms after the last one, not 10990.
    // No gap warning may appear either, as only the one for 7990 is expected.
    decoder.releaseHeldSample();
    QCOMPARE(samples.count(), 5);
    QCOMPARE(sampleAt(samples, 4).analogData.first(), 4.0f);
    QCOMPARE(std::llround((sampleAt(samples, 4).timeOfMeasurement - sampleAt(samples, 3).timeOfMeasurement) * 1000.0),
             10);
    // A second release finds nothing held, so the sample is not emitted or written twice.
    decoder.releaseHeldSample();
    QCOMPARE(samples.count(), 5);

    const QString path = recorder.filePath();
    recorder.stop();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArrayList lines = file.readAll().split('\n');
    // The file ends with a line break, which leaves an empty last part after the split.
    lines.removeLast();
    QCOMPARE(lines.size() - 5, 5);
    QVERIFY(lines.last().startsWith(
        QDateTime::fromMSecsSinceEpoch(std::llround(sampleAt(samples, 4).timeOfMeasurement * 1000.0))
            .toString(Qt::ISODateWithMs).toLatin1() + ';'));
}

void TestStreamDecoder::packetLimit_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("batchBytes");
    QTest::addColumn<int>("decoded");

    // The limit per batch is the rate divided by 50, but at least one: 1000 gives 20, 200 gives 4,
    // and 4 still gives 1. Packets beyond it are dropped, not kept for the next batch.
    QTest::newRow("30 packets at 1000/s") << 1000 << 30 * 40 << 20;
    QTest::newRow("30 packets at 500/s") << 500 << 30 * 40 << 10;
    QTest::newRow("30 packets at 200/s") << 200 << 30 * 40 << 4;
    QTest::newRow("30 packets at 100/s") << 100 << 30 * 40 << 2;
    QTest::newRow("30 packets at 50/s") << 50 << 30 * 40 << 1;
    QTest::newRow("30 packets at 4/s") << 4 << 30 * 40 << 1;
    QTest::newRow("5 packets at 1000/s") << 1000 << 5 * 40 << 5;
    // 60 bytes are one whole packet of 40 and 20 left over; the incomplete rest is ignored.
    QTest::newRow("a packet and a half") << 1000 << 60 << 1;
    QTest::newRow("shorter than a packet") << 1000 << 39 << 0;
}

void TestStreamDecoder::packetLimit()
{
    QFETCH(int, rate);
    QFETCH(int, batchBytes);
    QFETCH(int, decoded);

    StreamDecoder decoder;
    QSignalSpy samples(&decoder, &StreamDecoder::newValueReceived);
    decoder.startMeasurement(0);
    // Stamps lie one period apart, 1000 / rate in whole milliseconds, which comes out even for
    // each rate in the table. An uneven rate would make the stamps drift from the period.
    const QByteArray batch = TestPackets::batch(30, 1000, 1000 / quint32(rate)).left(batchBytes);
    decoder.decodeFullBatch(batch, parametersAt(quint16(rate)));

    QCOMPARE(samples.count(), decoded);
    for (int i = 0; i < decoded; ++i) {
        // The values name the packet's index, so this shows that the first packets of the batch
        // are kept, in order.
        const QList<float> expected{float(i), float(i) + 0.5f, -float(i), 1.0f};
        QCOMPARE(sampleAt(samples, i).analogData, expected);
    }
}

void TestStreamDecoder::plausibility_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("accepted");

    // The limit of one million is itself rejected, on either side. Floats just below it lie 0.0625
    // apart, so 999999.9f is stored as 999999.875 and stays under the limit.
    QTest::newRow("999999.9") << 0 << 999999.9f << true;
    QTest::newRow("-999999.9") << 1 << -999999.9f << true;
    QTest::newRow("1000000") << 2 << 1000000.0f << false;
    QTest::newRow("-1000000") << 3 << -1000000.0f << false;
    QTest::newRow("NaN") << 1 << kNaN << false;
    QTest::newRow("+infinity") << 0 << kInf << false;
    QTest::newRow("-infinity") << 3 << -kInf << false;
}

void TestStreamDecoder::plausibility()
{
    QFETCH(int, channel);
    QFETCH(float, value);
    QFETCH(bool, accepted);

    StreamDecoder decoder;
    QSignalSpy samples(&decoder, &StreamDecoder::newValueReceived);
    const StreamParameters parameters = parametersAt(100);
    decoder.startMeasurement(0);
    // A good packet first gives a count of 1 to compare with, so a rejected second packet shows as
    // no change.
    decoder.decodeFullBatch(packet({1, 2, 3, 4}, 1000), parameters);

    std::array<float, 4> values{1, 2, 3, 4};
    values[channel] = value;
    decoder.decodeFullBatch(packet(values, 1010), parameters);

    QCOMPARE(samples.count(), accepted ? 2 : 1);
    // A rejected packet leaves the statistics alone.
    QCOMPARE(decoder.statisticsCount(), accepted ? 2 : 1);
    if (accepted)
        QCOMPARE(sampleAt(samples, 1).analogData.at(channel), value);
}

void TestStreamDecoder::statisticsRestartAfterReset()
{
    StreamDecoder decoder;
    StreamParameters parameters = parametersAt(100);
    parameters.significantDigits = 2;
    decoder.startMeasurement(0);
    // These extremes would show in the minimum or maximum below if the reset left anything behind.
    decoder.decodeFullBatch(packet({-50, 100, 7, 0}, 1000) + packet({80, -3, 9, 1}, 1010), parameters);

    decoder.resetStatistics();
    QCOMPARE(decoder.statisticsCount(), 0);
    decoder.decodeFullBatch(packet({1.25f, -2.5f, 3, 4}, 1020), parameters);

    const StatisticsData stats = decoder.buildStatistics(parameters);
    const QStringList first{QStringLiteral("1.25 V"), QStringLiteral("-2.50 V"), QStringLiteral("3.00 V"), QStringLiteral("4.00 V")};
    // After a single sample the current value, minimum, maximum and mean are all the same.
    QCOMPARE(stats.channelValues, first);
    QCOMPARE(stats.channelMins, first);
    QCOMPARE(stats.channelMaxs, first);
    QCOMPARE(stats.channelMeans, first);

    // A new measurement restarts them too, with the first sample after the start.
    decoder.startMeasurement(0);
    // The stamp leaps from 1020 to 5000, yet the packet counts at once. If the start kept the old
    // time base, the packet would be held and the count would be 0.
    decoder.decodeFullBatch(packet({10, 20, 30, 40}, 5000), parameters);
    QCOMPARE(decoder.statisticsCount(), 1);
    QCOMPARE(decoder.buildStatistics(parameters).channelMins.first(), QStringLiteral("10.00 V"));
}

void TestStreamDecoder::statisticsTexts()
{
    StreamDecoder decoder;
    QSignalSpy statistics(&decoder, &StreamDecoder::newStatisticsDataAvailable);
    QSignalSpy reference(&decoder, &StreamDecoder::referenceDateTimeUpdated);
    StreamParameters parameters = parametersAt(100);
    parameters.significantDigits = 3;
    // A disabled channel gives an empty text, while an empty unit still leaves the space after the
    // number.
    parameters.channelEnabled = {true, false, true, true};
    parameters.units = {QStringLiteral("kN"), QStringLiteral("V"), QString(), QStringLiteral("°C")};
    decoder.startMeasurement(0);

    // 40 batches at 100/s: the texts are due on the 40th, not before.
    const std::array<std::array<float, 4>, 2> values{{{12.5f, 1, -1, 1000.25f}, {-0.5f, 2, -3, 20}}};
    for (int b = 0; b < 40; ++b) {
        const auto& v = values[b % 2];
        decoder.decodeFullBatch(packet(v, 1000 + 20 * b) + packet(v, 1010 + 20 * b), parameters);
        QCOMPARE(statistics.count(), b == 39 ? 1 : 0);
    }
    QCOMPARE(reference.count(), 1);

    const StatisticsData stats = statistics.first().first().value<StatisticsData>();
    // The last batch, b = 39, is odd, so the current values come from the second set.
    QCOMPARE(stats.channelValues, (QStringList{"-0.500 kN", "", "-3.000 ", "20.000 °C"}));
    QCOMPARE(stats.channelMaxs, (QStringList{"12.500 kN", "", "-1.000 ", "1000.250 °C"}));
    QCOMPARE(stats.channelMins, (QStringList{"-0.500 kN", "", "-3.000 ", "20.000 °C"}));
    // Each set was sent 40 times with two packets in 20 batches, so the mean is halfway between
    // them: (12.5 - 0.5) / 2 = 6 and (1000.25 + 20) / 2 = 510.125.
    QCOMPARE(stats.channelMeans, (QStringList{"6.000 kN", "", "-2.000 ", "510.125 °C"}));

    // The counter starts again: the next update is 40 batches later.
    for (int b = 40; b < 79; ++b)
        decoder.decodeFullBatch(packet(values[0], 1000 + 20 * b), parameters);
    QCOMPARE(statistics.count(), 1);
    // Index 79 is the fortieth batch after the update at 39. These batches hold one packet instead
    // of two, so it is batches that count towards the update, not packets.
    decoder.decodeFullBatch(packet(values[0], 1000 + 20 * 79), parameters);
    QCOMPARE(statistics.count(), 2);
}

void TestStreamDecoder::statisticsWaitForFirstSample()
{
    StreamDecoder decoder;
    QSignalSpy statistics(&decoder, &StreamDecoder::newStatisticsDataAvailable);
    const StreamParameters parameters = parametersAt(20);   // the counter advances by 2
    decoder.startMeasurement(0);
    decoder.resetStatistics();

    // An update is due when the counter reaches 40, here after 20 batches. 30 batches take it past
    // that, but with no accepted sample there is nothing to show.
    for (int b = 0; b < 30; ++b)
        decoder.decodeFullBatch(packet({kNaN, 0, 0, 0}, 1000 + 50 * b), parameters);
    QCOMPARE(statistics.count(), 0);

    // The overdue update goes out with the first accepted sample, without waiting for another 20
    // batches.
    decoder.decodeFullBatch(packet({7, 0, 0, 0}, 1000 + 50 * 30), parameters);
    QCOMPARE(statistics.count(), 1);
    QCOMPARE(statistics.first().first().value<StatisticsData>().channelMeans.first(), QStringLiteral("7.0000 V"));
}

void TestStreamDecoder::statisticsHeldWhilePlotHeld()
{
    StreamDecoder decoder;
    QSignalSpy statistics(&decoder, &StreamDecoder::newStatisticsDataAvailable);
    StreamParameters parameters = parametersAt(4);   // the counter advances by 10
    parameters.shouldRefreshPlot = false;
    decoder.startMeasurement(0);

    // At 10 a batch an update would be due every fourth batch, so only the held plot keeps the
    // count at 0.
    for (int b = 0; b < 100; ++b)
        decoder.decodeFullBatch(packet({float(b), 0, 0, 0}, 1000 + 250 * b), parameters);
    QCOMPARE(statistics.count(), 0);
    QCOMPARE(decoder.statisticsCount(), 100);   // still accumulating

    parameters.shouldRefreshPlot = true;
    // The missed updates are not made up for: one goes out, on the first batch after the hold
    // ends.
    decoder.decodeFullBatch(packet({100, 0, 0, 0}, 1000 + 250 * 100), parameters);
    QCOMPARE(statistics.count(), 1);
    QCOMPARE(statistics.first().first().value<StatisticsData>().channelMaxs.first(), QStringLiteral("100.0000 V"));
}

void TestStreamDecoder::idleValuesOnlyAfterSessionInitialised()
{
    StreamDecoder decoder;
    QSignalSpy idle(&decoder, &StreamDecoder::newAnalogInputValuesAvailable);
    QSignalSpy samples(&decoder, &StreamDecoder::newValueReceived);
    StreamParameters parameters = parametersAt(20);
    parameters.significantDigits = 2;

    for (int b = 0; b < 40; ++b)
        decoder.decodeIdleBatch(packet({1, 2, 3, 4}, 1000 + 50 * b), parameters);
    QCOMPARE(idle.count(), 0);

    parameters.sessionInitialised = true;
    // At 2 a batch, 40 is reached on the twentieth batch. The 40 batches before the session was
    // initialised must not have counted, or the first update would come earlier.
    for (int b = 0; b < 20; ++b) {
        // Only the first packet of a batch counts.
        decoder.decodeIdleBatch(packet({-1.5f, 0.004f, 1234.5f, 7}, 1000) + packet({9, 9, 9, 9}, 1050), parameters);
        QCOMPARE(idle.count(), b == 19 ? 1 : 0);
    }
    // Idle values are sent as four texts without units, rounded to the set decimals: 0.004 becomes
    // 0.00.
    QCOMPARE(idle.first(), (QList<QVariant>{"-1.50", "0.00", "1234.50", "7.00"}));

    // Idle decoding neither makes samples nor touches statistics.
    QCOMPARE(samples.count(), 0);
    QCOMPARE(decoder.statisticsCount(), 0);
}

QTEST_GUILESS_MAIN(TestStreamDecoder)
#include "tst_stream_decoder.moc"

// An hour at 1000/s: every sample lies exactly one millisecond after the one before, as the
// device clock says, in the whole milliseconds a recording writes.
void TestStreamDecoder::anHourAtFullRateKeepsExactMilliseconds()
{
    // 20 is the most packets decoded from one batch at 1000/s; a larger batch would lose samples
    // and break the count below.
    constexpr int kPerBatch = 20;
    constexpr int kBatches = 3600 * 1000 / kPerBatch;
    StreamDecoder decoder;
    const StreamParameters parameters = parametersAt(1000);
    decoder.startMeasurement(0);

    qint64 previousMs = -1;
    qint64 count = 0;
    qint64 offPeriod = 0;
    // Each sample is checked as it passes; a QSignalSpy would keep all 3,600,000 of them in
    // memory.
    connect(&decoder, &StreamDecoder::newValueReceived, this, [&](const DeviceStreamData& sample) {
        const qint64 ms = std::llround(sample.timeOfMeasurement * 1000.0);
        if (previousMs >= 0 && ms - previousMs != 1)
            ++offPeriod;
        previousMs = ms;
        ++count;
    });
    QByteArray batch = TestPackets::batch(kPerBatch, 1, 1);
    for (int b = 0; b < kBatches; ++b) {
        // The batch is built once and only its stamps are rewritten, four big-endian bytes at
        // offset 23 of each 40-byte packet. They run on across batches: b = 1, i = 0 gives 21,
        // right after the 20 that ended the batch before.
        for (int i = 0; i < kPerBatch; ++i)
            qToBigEndian<quint32>(quint32(1 + b * kPerBatch + i), batch.data() + i * 40 + 23);
        decoder.decodeFullBatch(batch, parameters);
    }
    QCOMPARE(count, qint64(kBatches) * kPerBatch);
    QCOMPARE(offPeriod, qint64(0));
}
