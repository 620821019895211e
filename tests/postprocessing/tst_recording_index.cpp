// Recordings written by the real recorder and read back through the block index: every
// sample, its time and its value as written, across parts, midnight, a clock change in a time
// zone with summer time and a comma-decimal locale; the measurements between two cursors
// against values computed here from the written samples; a range exported and opened again.
#include "plot/RecordingBlockIndex.h"
#include "plot/RecordingRange.h"
#include "plot/RecordingSpanReader.h"
#include "session/CsvRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// July times here are UTC+2 and winter times UTC+1. The rows meant to cross midnight or the end of
// summer time do so only in this zone, so main() sets it before anything converts a time.
const char kTimeZone[] = "Europe/Berlin";
const char kCommaLocale[] = "de_DE.UTF-8";
// One sample in this many drops far below the rest: more rows than a block apart.
constexpr int kSpikeRows = 1499;

// One row as it must read back. An unsaved channel holds no value, so check the channel before
// dereferencing.
struct Sample
{
    qint64 ms = 0;
    std::array<std::optional<double>, 4> values;   // as written (rounded to the decimals)
};

// Parts are in part-number order and samples in row order, so samples.at(i) is row i of the whole
// recording whichever part holds it. Both lists are empty when the recorder did not start.
struct Written
{
    QStringList parts;
    QList<Sample> samples;
};

using Flags = std::array<bool, 4>;

// Depends only on channel and row, so a run can be repeated exactly. Channel n normally stays
// within n-10 to n+10; rows 0, 1499, 2998 and so on drop by 40, to n-30 at most, so every drop
// lies below all ordinary rows. Channel 0 at row 0 gives 0 + 0 - 40 = -40.
double signal(int channel, int i)
{
    return 10.0 * std::sin(0.05 * i + channel) + channel - (i % kSpikeRows == 0 ? 40.0 : 0.0);
}

// Writes aRows samples aPeriodMs apart from aStartMs (UTC) with the recorder, checking the part
// size every 50 rows as its timer would.
Written record(const QString& aFolder, const Flags& aSaved, const QStringList& aNames, int aDecimals,
               qint64 aStartMs, int aPeriodMs, int aRows, qint64 aPartLimit)
{
    // A limit of 0 is not passed on, which leaves the recorder's own default in force.
    CsvRecorder recorder;
    if (aPartLimit > 0)
        recorder.setPartSizeLimit(aPartLimit);
    CsvRecordingSetup setup;
    setup.dataFolder = aFolder;
    setup.saveChannel = aSaved;
    setup.significantDigits = aDecimals;
    for (int n = 0; n < 4; ++n) {
        // QStringList::value() gives an empty name when the list is shorter than four.
        setup.names[n] = aNames.value(n);
        setup.units[n] = QStringLiteral("V");
    }
    Written written;
    if (recorder.start(setup, QStringLiteral("round trip"), QDateTime::fromMSecsSinceEpoch(aStartMs))
        != CsvRecorder::StartResult::Started)
        return written;
    for (int i = 0; i < aRows; ++i) {
        // Each time is computed from the start and not added up, so no error builds up over the
        // rows; i is widened before the multiplication.
        const qint64 ms = aStartMs + qint64(i) * aPeriodMs;
        std::array<float, 4> values{};
        Sample sample;
        sample.ms = ms;
        for (int n = 0; n < 4; ++n) {
            // The expected value takes the recorder's path: narrowed to float, then printed with
            // the same decimals and parsed back. Channel 1 at row 1 is 9.67423..., so with 2
            // decimals 9.67 is expected. Rounding the original double instead could differ in the
            // last decimal.
            values[n] = float(signal(n, i));
            if (aSaved[n])
                sample.values[n] = QString::number(double(values[n]), 'f', aDecimals).toDouble();
        }
        // Both times are in seconds: the first since the epoch, the second since the start. Row
        // 500 at 3 ms passes 1.5 as the second.
        recorder.writeRow(double(ms) / 1000.0, double(i) * aPeriodMs / 1000.0, values);
        written.samples << sample;
        // True after rows 50, 100, 150 and so on (i = 49, 99, 149). A recording shorter than 50
        // rows never has its size checked here.
        if (i % 50 == 49)
            recorder.checkPart();
    }
    recorder.stop();
    QDir dir(aFolder);
    const QStringList names = dir.entryList({QStringLiteral("*_part_*.csv")}, QDir::Files);
    // The folder listing is sorted by name, which puts part 10 before part 2, so each part is
    // looked up by its number. The text up to ".csv" keeps "_part_1.csv" from also matching
    // "_part_11.csv". Numbers must run from 0 without a gap, or the lookup yields an empty name.
    for (int part = 0; part < names.size(); ++part) {
        const QString name = names.filter(QStringLiteral("_part_%1.csv").arg(part)).value(0);
        written.parts << dir.filePath(name);
    }
    return written;
}

bool isCommaProcess()
{
    // Asks the locale in force and not the environment variable main() reads, so the answer
    // follows what Qt really uses for numbers.
    return QLocale::system().decimalPoint() == QStringLiteral(",");
}

} // namespace

// QTest runs the private slots in the order declared and calls a slot once for each row of its
// _data table. Most tests record into a folder of their own; only cursorStatistics() keeps its
// recording in the members, to share it between its rows.
class TestRecordingIndex : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void overviewKeepsEveryExtreme();
    void cursorStatistics_data();
    void cursorStatistics();
    void exportedRangeOpensAgain();
    void cutLastRowIsLeftOutAndTold_data();
    void cutLastRowIsLeftOutAndTold();
    void numbersReadInTheOtherLocale();
    void wholeRepeatedHourAt1000PerSecond();

private:
    // Filled by the first row of cursorStatistics() and only read afterwards, together with
    // m_index.
    Written m_recording;   // for the measurements
    // QTemporaryDir deletes its folder when destroyed; as a member it keeps the recorded parts on
    // disk for all rows of cursorStatistics().
    QTemporaryDir m_dir;
    RecordingBlockIndex m_index;
};

// Row numbers to expect at the clock change: "clock change" starts at 02:30 local time, falls back
// to 02:00 at row 900 (1800 s at 2 s a row), and row 1800 shows the same wall clock as row 0, one
// hour later.
void TestRecordingIndex::roundTrip_data()
{
    QTest::addColumn<Flags>("saved");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("start");   // UTC
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("rows");
    // 0 stands for the default limit. QTest checks each value's type against its column, so the
    // numbers below need the qint64 cast.
    QTest::addColumn<qint64>("partLimit");
    // Picks the process a row runs in: roundTrip() skips it when the system locale has the other
    // decimal separator, so covering the whole table takes two runs.
    QTest::addColumn<bool>("comma");

    const QStringList plain{"Load", "Temp", "Ch3", "Ch4"};
    const Flags all{true, true, true, true};
    QTest::newRow("all channels") << all << plain << 4 << "2026-07-21T14:50:14.125Z" << 1 << 3000 << qint64(0) << false;
    QTest::newRow("disabled channels") << Flags{false, true, false, true} << plain << 2 << "2026-07-21T14:50:14.000Z"
                                       << 7 << 2000 << qint64(0) << false;
    // Semicolons also separate the columns of the file, so unprotected names would shift the
    // columns; the third name is empty.
    QTest::newRow("names with the separator") << all << QStringList{"Load;kN", "a;b;c", "", "Ch4"} << 3
                                              << "2026-07-21T14:50:14.000Z" << 2 << 1500 << qint64(0) << false;
    // Starts at 23:59:58.500 local time. At 3 ms a row midnight comes after 1500 ms, at row 500 of
    // 2000.
    QTest::newRow("midnight") << all << plain << 4 << "2026-07-21T21:59:58.500Z" << 3 << 2000 << qint64(0) << false;
    QTest::newRow("several parts") << all << plain << 4 << "2026-07-21T14:50:14.000Z" << 1 << 5000 << qint64(40000)
                                   << false;
    // Summer time ends at 01:00 UTC: the wall clock reads 02:00 to 03:00 twice.
    QTest::newRow("clock change") << all << plain << 4 << "2026-10-25T00:30:00.000Z" << 2000 << 3600 << qint64(0)
                                  << false;
    // Rows 0 to 599 read 02:50:00 to 02:59:59, then row 600 reads 02:00:00: the wall clock jumps
    // back while the recording is being split into parts.
    QTest::newRow("clock change across parts") << all << plain << 2 << "2026-10-25T00:50:00.000Z" << 1000 << 3000
                                               << qint64(25000) << false;
    QTest::newRow("comma locale") << all << plain << 4 << "2026-07-21T14:50:14.000Z" << 5 << 2000 << qint64(30000)
                                  << true;
}

void TestRecordingIndex::roundTrip()
{
    QFETCH(Flags, saved);
    QFETCH(QStringList, names);
    QFETCH(int, decimals);
    QFETCH(QString, start);
    QFETCH(int, periodMs);
    QFETCH(int, rows);
    QFETCH(qint64, partLimit);
    QFETCH(bool, comma);
    if (comma != isCommaProcess())
        QSKIP(comma ? "runs in the comma-locale process" : "runs in the point-locale process");

    QTemporaryDir dir;
    // The trailing Z makes this UTC, so the start does not depend on the zone set in main().
    const qint64 startMs = QDateTime::fromString(start, Qt::ISODateWithMs).toMSecsSinceEpoch();
    const Written written = record(dir.path(), saved, names, decimals, startMs, periodMs, rows, partLimit);
    QVERIFY(!written.parts.isEmpty());
    // Checks both ways: a row with a limit must really have split, and one without must have
    // stayed in one file. Otherwise a case could pass without testing what its name says.
    QCOMPARE(written.parts.size() > 1, partLimit > 0);

    RecordingBlockIndex index;
    QString error;
    QCOMPARE(RecordingBlockIndex::build(index, written.parts, error), RecordingBlockIndex::Outcome::Loaded);
    QCOMPARE(index.rows(), qint64(rows));
    QCOMPARE(index.skippedRows(), qint64(0));

    RecordingSpan span;
    // Asks for all four channels, saved or not; an unsaved one must come back as an empty series
    // and not as an error.
    QVERIFY2(RecordingSpanReader(index).readSpan(index.firstKey(), index.lastKey(), {true, true, true, true}, span,
                                                 error),
             qPrintable(error));
    QCOMPARE(span.rows, qint64(rows));
    for (int n = 0; n < 4; ++n) {
        const RecordingSeries& series = span.channels[n];
        // For an unsaved channel the size is 0, so the loop below does not run and never
        // dereferences an empty optional.
        QCOMPARE(series.keys.size(), saved[n] ? rows : 0);
        for (int i = 0; i < series.keys.size(); ++i) {
            const Sample& sample = written.samples.at(i);
            // Compared as whole milliseconds because QCOMPARE allows doubles a relative difference
            // of 1e-12, which is nearly 2 ms on a key of about 1.78e9 seconds. A double of that
            // size still resolves about 0.24 microseconds, so rounding recovers the exact
            // millisecond.
            QCOMPARE(qRound64(series.keys.at(i) * 1000.0), sample.ms);
            QCOMPARE(series.values.at(i), *sample.values[n]);
        }
        const ChannelSummary summary = index.summary(n);
        QCOMPARE(summary.count, saved[n] ? qint64(rows) : 0);
    }
}

void TestRecordingIndex::overviewKeepsEveryExtreme()
{
    QTemporaryDir dir;
    const qint64 startMs = QDateTime::fromString("2026-07-21T14:50:14.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    const int rows = 20000;
    const Written written = record(dir.path(), {true, true, true, true}, {"a", "b", "c", "d"}, 4, startMs, 1, rows, 0);
    RecordingBlockIndex index;
    QString error;
    QCOMPARE(RecordingBlockIndex::build(index, written.parts, error, {}, nullptr, 2),
             RecordingBlockIndex::Outcome::Loaded);
    for (int n = 0; n < 4; ++n) {
        const RecordingSeries overview = recordingOverview(index, n);
        // 20000 rows must shrink to fewer than 200 points, so the drops cannot be kept simply by
        // keeping everything.
        QVERIFY(overview.keys.size() < rows / 100);
        // Every one-sample drop is in the overview at its own time.
        for (int i = 0; i < rows; i += kSpikeRows) {
            const double key = double(written.samples.at(i).ms) / 1000.0;
            // indexOf compares for exact equality, so the overview must carry the sample's own
            // time; the start or middle of its block would give -1.
            const qsizetype at = overview.keys.indexOf(key);
            QVERIFY2(at >= 0, qPrintable(QString::number(i)));
            QCOMPARE(overview.values.at(at), *written.samples.at(i).values[n]);
        }
        // The lowest value comes from a drop and the highest from an ordinary row, so the two ends
        // of the summary are tested independently.
        double min = qInf();
        double max = -qInf();
        for (const Sample& sample : written.samples) {
            min = std::min(min, *sample.values[n]);
            max = std::max(max, *sample.values[n]);
        }
        QCOMPARE(index.summary(n).min, min);
        QCOMPARE(index.summary(n).max, max);
    }
}

void TestRecordingIndex::cursorStatistics_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<double>("shiftMs");   // cursors between two samples
    QTest::newRow("inside one block") << 100 << 300 << 0.0;
    // With rows 2 ms apart, both cursors stand 0.4 ms after a row: row 37 falls outside, row 4321
    // inside, leaving 4284 rows. Row 37 is still the one nearest the first cursor.
    QTest::newRow("across many blocks") << 37 << 4321 << 0.4;
    // The first cursor is the later one; the result must be the same as for 1000 to 4000.
    QTest::newRow("reversed") << 4000 << 1000 << 0.0;
    QTest::newRow("whole recording") << 0 << 4999 << 0.0;
}

void TestRecordingIndex::cursorStatistics()
{
    QFETCH(int, fromRow);
    QFETCH(int, toRow);
    QFETCH(double, shiftMs);
    // Only the first row of the table to run records and indexes; the others reuse the result, so
    // nothing below may change it.
    if (m_recording.samples.isEmpty()) {
        QVERIFY(m_dir.isValid());
        const qint64 startMs = QDateTime::fromString("2026-07-21T14:50:14.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
        // Channel 1 is left unsaved to exercise the empty statistics, and the limit splits the
        // 5000 rows so that ranges cross part boundaries.
        m_recording = record(m_dir.path(), {true, false, true, true}, {"a", "b", "c", "d"}, 4, startMs, 2, 5000, 60000);
        QVERIFY(m_recording.parts.size() > 1);
        QString error;
        QCOMPARE(RecordingBlockIndex::build(m_index, m_recording.parts, error), RecordingBlockIndex::Outcome::Loaded);
    }
    const double from = (double(m_recording.samples.at(fromRow).ms) + shiftMs) / 1000.0;
    const double to = (double(m_recording.samples.at(toRow).ms) + shiftMs) / 1000.0;
    RecordingRangeStatistics stats;
    QString error;
    QVERIFY2(RecordingRangeStatistics::compute(m_index, from, to, stats, error), qPrintable(error));

    // A positive shift puts the lower cursor past its own row, so counting starts one later; the
    // upper row stays in. This holds for shifts from 0 to under 1 ms, half the row spacing, beyond
    // which the nearest sample would change as well.
    const int low = std::min(fromRow, toRow) + (shiftMs > 0 ? 1 : 0);
    const int high = std::max(fromRow, toRow);
    for (int n = 0; n < 4; ++n) {
        // The saved channels do not change during a recording, so the first sample speaks for all
        // rows.
        if (!m_recording.samples.first().values[n]) {
            QCOMPARE(stats.channels[n].count, qint64(0));
            QVERIFY(!stats.sampleAtFrom[n]);
            continue;
        }
        long double sum = 0;
        long double squares = 0;
        double min = qInf();
        double max = -qInf();
        for (int i = low; i <= high; ++i) {
            const double v = *m_recording.samples.at(i).values[n];
            sum += v;
            squares += (long double)v * v;
            min = std::min(min, v);
            max = std::max(max, v);
        }
        const int count = high - low + 1;
        const double mean = double(sum / count);
        const double rms = double(std::sqrt(squares / count));
        // A second pass about the mean, divided by the count and not by count - 1: for the values
        // 1 and 3 the variance is 2 / 2 = 1. The index must use the same definition.
        long double deviations = 0;
        for (int i = low; i <= high; ++i) {
            const long double d = *m_recording.samples.at(i).values[n] - (long double)mean;
            deviations += d * d;
        }
        const double std = double(std::sqrt(deviations / count));
        const ChannelSummary& got = stats.channels[n];
        QCOMPARE(got.count, qint64(count));
        QCOMPARE(got.min, min);
        QCOMPARE(got.max, max);
        // Sums taken in another order or precision differ in their last bits, so these three get a
        // small tolerance.
        QVERIFY(std::abs(got.mean - mean) < 1e-9);
        QVERIFY(std::abs(got.rms() - rms) < 1e-9);
        QVERIFY(std::abs(std::sqrt(got.variance()) - std) < 1e-9);
        // The nearest sample to each cursor, with its own time.
        const Sample& atFrom = m_recording.samples.at(std::min(fromRow, toRow));
        // With reversed cursors sampleAtFrom still belongs to the earlier one: row 1000 for 4000
        // to 1000.
        QCOMPARE(stats.sampleAtFrom[n]->value, *atFrom.values[n]);
        // QCOMPARE lets keys of this size differ by about 1.8 ms, less than the 2 ms between rows,
        // so a neighbouring sample still fails.
        QCOMPARE(stats.sampleAtFrom[n]->key, double(atFrom.ms) / 1000.0);
        QCOMPARE(stats.sampleAtTo[n]->value, *m_recording.samples.at(high).values[n]);
    }
}

void TestRecordingIndex::exportedRangeOpensAgain()
{
    QTemporaryDir dir;
    const qint64 startMs = QDateTime::fromString("2026-07-21T14:50:14.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    // Covers what an export must carry over: a name containing the separator, an unsaved channel,
    // and a range that can span parts.
    const Written written = record(dir.path(), {true, true, false, true}, {"a", "b;c", "d", "e"}, 3, startMs, 4, 3000,
                                   50000);
    RecordingBlockIndex index;
    QString error;
    QCOMPARE(RecordingBlockIndex::build(index, written.parts, error), RecordingBlockIndex::Outcome::Loaded);
    const int fromRow = 250;
    const int toRow = 2750;
    const QString out = dir.filePath(QStringLiteral("range.csv"));
    const qint64 rows = RecordingRangeExport::write(index, written.samples.at(fromRow).ms / 1000.0,
                                                    written.samples.at(toRow).ms / 1000.0, out, error);
    // Both ends belong to the range: 2750 - 250 + 1 = 2501 rows.
    QCOMPARE(rows, qint64(toRow - fromRow + 1));

    QFile original(written.parts.first());
    QFile exported(out);
    QVERIFY(original.open(QIODevice::ReadOnly) && exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> originalLines = original.readAll().split('\n');
    const QList<QByteArray> exportedLines = exported.readAll().split('\n');
    // The header must match the first part's byte for byte, including any carriage return, since
    // only the line feed is split off.
    QCOMPARE(exportedLines.mid(0, RecordingFormat::headerLines), originalLines.mid(0, RecordingFormat::headerLines));

    RecordingBlockIndex again;
    QCOMPARE(RecordingBlockIndex::build(again, {out}, error), RecordingBlockIndex::Outcome::Loaded);
    QCOMPARE(again.rows(), rows);
    RecordingSpan span;
    QVERIFY(RecordingSpanReader(again).readSpan(again.firstKey(), again.lastKey(), {true, true, true, true}, span,
                                                error));
    // Row i of the exported file is row 250 + i of the recording.
    for (int i = 0; i < span.channels[1].keys.size(); ++i) {
        QCOMPARE(qRound64(span.channels[1].keys.at(i) * 1000.0), written.samples.at(fromRow + i).ms);
        QCOMPARE(span.channels[1].values.at(i), *written.samples.at(fromRow + i).values[1]);
    }
    QCOMPARE(span.channels[2].keys.size(), 0);
    // The range covers the whole recording and the target is one of the parts being read; this
    // must give -1 and not a row count.
    QCOMPARE(RecordingRangeExport::write(index, 0, 1e12, written.parts.first(), error), qint64(-1));
}

void TestRecordingIndex::cutLastRowIsLeftOutAndTold_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("tail");   // what a power cut left after the last whole row
    const QByteArray zeros(4096, '\0');
    // 1200 rows 1 ms apart end at 15.199, so this tail is the start of the next row. Its last
    // field still parses as a number; only the absent line feed tells that the row is incomplete.
    QTest::newRow("cut inside a value") << 1200 << QByteArray("2026-07-21T14:50:15.200;1.200;-3.1");
    QTest::newRow("cut inside the time") << 1200 << QByteArray("2026-07-21T14:5");
    QTest::newRow("cut, then zeros the disk never wrote") << 1200 << QByteArray("2026-07-21T14:50:15.2") + zeros;
    QTest::newRow("only zeros after the last row") << 1200 << zeros;
    // No whole row at all: the recorder is started and stopped, and the tail follows the header
    // directly.
    QTest::newRow("the only row cut") << 0 << QByteArray("2026-07-21T14:50:14.000;0.0");
}

// A power cut leaves a part whose last row has no line feed (and possibly zeros after it): the
// part opens, with every whole row, and the page is told the last one was incomplete.
void TestRecordingIndex::cutLastRowIsLeftOutAndTold()
{
    QFETCH(int, rows);
    QFETCH(QByteArray, tail);
    QTemporaryDir dir;
    const qint64 startMs = QDateTime::fromString("2026-07-21T14:50:14.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    const Written written = record(dir.path(), {true, true, true, true}, {"a", "b", "c", "d"}, 4, startMs, 1, rows, 0);
    QCOMPARE(written.parts.size(), 1);
    QFile part(written.parts.first());
    // Append mode puts the tail right after the recorder's last byte.
    QVERIFY(part.open(QIODevice::Append));
    QVERIFY(part.write(tail) == tail.size());
    part.close();

    RecordingBlockIndex index;
    QString error;
    QCOMPARE(RecordingBlockIndex::build(index, written.parts, error), RecordingBlockIndex::Outcome::Loaded);
    QCOMPARE(index.rows(), qint64(rows));
    // The cut row must count neither as skipped nor as having missing values; it shows only in
    // partsWithCutLastRow(), by file name without the folder.
    QCOMPARE(index.skippedRows(), qint64(0));
    QCOMPARE(index.missingValues(), qint64(0));
    QCOMPARE(index.partsWithCutLastRow(), QStringList{QFileInfo(written.parts.first()).fileName()});
    // Without rows there is no first or last key to read between.
    if (rows > 0) {
        RecordingSpan span;
        QVERIFY(RecordingSpanReader(index).readSpan(index.firstKey(), index.lastKey(), {true, false, false, false},
                                                    span, error));
        QCOMPARE(span.channels[0].values.size(), qsizetype(rows));
        QCOMPARE(span.channels[0].values.last(), *written.samples.last().values[0]);
    }
}

// A recording made on a desktop with the other decimal separator: this process writes in its
// own locale and reads as a program in the other one would (the comma process of this test
// does the reverse).
void TestRecordingIndex::numbersReadInTheOtherLocale()
{
    const QLocale other = isCommaProcess() ? QLocale::c() : QLocale(QLocale::German, QLocale::Germany);
    // The test proves something only if the two separators really differ.
    QVERIFY(other.decimalPoint() != QLocale::system().decimalPoint());
    QTemporaryDir dir;
    const qint64 startMs = QDateTime::fromString("2026-07-21T14:50:14.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    // Three decimals are the hard case: to a German QLocale "9.674" is a valid 9674, the point
    // being its group separator, and "9,674" is the same to the C locale. A wrong guess would give
    // a number and no error.
    const Written written = record(dir.path(), {true, false, true, true}, {"a", "b", "c", "d"}, 3, startMs, 5, 2000, 0);
    QVERIFY(!written.parts.isEmpty());

    RecordingBlockIndex index;
    QString error;
    QCOMPARE(RecordingBlockIndex::build(index, written.parts, error, {}, nullptr, 0, other),
             RecordingBlockIndex::Outcome::Loaded);
    // One for each row of the unsaved channel, so no value of a saved channel was counted as
    // missing.
    QCOMPARE(index.missingValues(), qint64(2000));   // channel 2, never saved
    RecordingSpan span;
    QVERIFY(RecordingSpanReader(index).readSpan(index.firstKey(), index.lastKey(), {true, true, true, true}, span,
                                                error));
    // The plain file reader must agree with the index on the same file and locale; it gets the
    // bytes between beginFile() and endFile().
    RecordingFileReader plain({true, true, true, true}, other);
    QFile file(written.parts.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    plain.beginFile(file.fileName());
    plain.addBytes(file.readAll());
    QVERIFY(plain.endFile(error));
    for (int n : {0, 2, 3}) {
        QCOMPARE(span.channels[n].values.size(), qsizetype(2000));
        QCOMPARE(plain.data().values[n].size(), qsizetype(2000));
        for (int i = 0; i < 2000; ++i) {
            QCOMPARE(span.channels[n].values.at(i), *written.samples.at(i).values[n]);
            QCOMPARE(plain.data().values[n].at(i), *written.samples.at(i).values[n]);
        }
    }
}

// Summer time ends at 01:00 UTC: the wall clock reads 02:00 to 03:00 twice. At 1000 samples a
// second every row of the repeated hour, and the rows after it, lie where they were measured.
void TestRecordingIndex::wholeRepeatedHourAt1000PerSecond()
{
    QTemporaryDir dir;
    constexpr int kRate = 1000;
    // 5 s before the change, the 3600 s of the repeated hour and 5 s after it: row 5000 is the
    // first of the repeated hour and row 3605000 the first after it.
    constexpr int kSeconds = 3600 + 10;
    const qint64 startMs = QDateTime::fromString("2026-10-25T00:59:55.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    // Driven directly and not through record(): time and value follow from the row number, so no
    // list of 3.61 million samples is needed.
    CsvRecorder recorder;
    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    setup.saveChannel = {true, false, false, false};
    setup.significantDigits = 1;
    QCOMPARE(recorder.start(setup, QStringLiteral("repeated hour"), QDateTime::fromMSecsSinceEpoch(startMs)),
             CsvRecorder::StartResult::Started);
    constexpr qint64 kRows = qint64(kRate) * kSeconds;
    for (qint64 i = 0; i < kRows; ++i) {
        // The value is the second of the row, so a row counted in the wrong second shows.
        recorder.writeRow(double(startMs + i) / 1000.0, double(i) / kRate, {float(i / kRate), 0.0f, 0.0f, 0.0f});
        // Once per recorded minute, beginning with row 0. No limit is set, so the split checked
        // below comes from the recorder's default.
        if (i % (60 * kRate) == 0)
            recorder.checkPart();
    }
    recorder.stop();
    QStringList parts;
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("*_part_*.csv")}, QDir::Files);
    for (int part = 0; part < names.size(); ++part)
        parts << dir.filePath(names.filter(QStringLiteral("_part_%1.csv").arg(part)).value(0));
    QVERIFY(parts.size() > 1);

    RecordingBlockIndex index;
    QString error;
    QCOMPARE(RecordingBlockIndex::build(index, parts, error, {}, nullptr, 2), RecordingBlockIndex::Outcome::Loaded);
    QCOMPARE(index.rows(), kRows);
    qint64 row = 0;
    qint64 worstMs = 0;
    qint64 worstRow = -1;
    // The callback only notes the largest error, because a QCOMPARE inside a lambda would leave
    // the lambda and not the test.
    QVERIFY(RecordingSpanReader(index).forEachRow(
        0, int(index.blocks().size()),
        [&](double key, const RecordingRow&, QByteArrayView) {
            // At 1 ms a row, row r belongs at startMs + r. A row put in the wrong one of the two
            // hours would be 3600000 ms off.
            const qint64 off = qAbs(qRound64(key * 1000.0) - (startMs + row));
            if (off > worstMs) {
                worstMs = off;
                worstRow = row;
            }
            ++row;
        },
        error));
    QCOMPARE(row, kRows);
    QVERIFY2(worstMs == 0, qPrintable(QStringLiteral("row %1 is placed %2 ms off").arg(worstRow).arg(worstMs)));

    // The last second of the repeated hour, as cursors would take it: its 1000 rows, all of it.
    const double from = double(startMs + 3604 * 1000) / 1000.0;
    // 0.999 s reaches the 1000th row, the last of that second.
    const double to = from + 0.999;
    RecordingSpan span;
    QVERIFY(RecordingSpanReader(index).readSpan(from, to, {true, false, false, false}, span, error));
    qint64 inside = 0;
    for (qsizetype i = 0; i < span.channels[0].keys.size(); ++i) {
        const double key = span.channels[0].keys.at(i);
        // Adding 0.999 can round to just under the last row's key; the 1e-6 s margin covers that
        // and is far below the 1 ms between rows. Rows returned from outside the cursors are not
        // counted.
        if (key >= from - 1e-6 && key <= to + 1e-6) {
            ++inside;
            QCOMPARE(span.channels[0].values.at(i), 3604.0);
        }
    }
    QCOMPARE(inside, qint64(kRate));
}

int main(int argc, char** argv)
{
    // A time zone with summer time, and (when asked) a locale that writes a decimal comma.
    qputenv("TZ", kTimeZone);
    // Makes the C library take up the new TZ, before any time is converted.
    tzset();
    if (qEnvironmentVariable("KORVEX_TEST_LOCALE") == QLatin1String("comma")) {
        // Without the locale installed the process ends with 0, so the run counts as passed though
        // no test ran.
        if (!std::setlocale(LC_ALL, kCommaLocale)) {
            std::printf("locale %s is not installed\n", kCommaLocale);
            return 0;
        }
        // LC_ALL outranks LANG and the other LC_ variables. It must be set before
        // QCoreApplication, which initialises the C locale from the environment.
        qputenv("LC_ALL", kCommaLocale);
    } else {
        // Fixes the decimal point whatever the desktop's own locale is.
        qputenv("LC_ALL", "C.UTF-8");
    }
    QCoreApplication app(argc, argv);
    TestRecordingIndex test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recording_index.moc"
