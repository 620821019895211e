// The recording reader on strings: rows in the program's own format and in forms it did not
// write, files that are cut short or are no recording at all, split recordings.
#include "plot/RecordingFileReader.h"

#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Selection = std::array<bool, RecordingFormat::channelCount>;
constexpr Selection kAll{true, true, true, true};

const QByteArray kHeader = "\xEF\xBB\xBFSave time: 21.07.2026 16.50.14\nNotes: bench\n\n"
                           "Time;Sample;Load [kN];Temp [C];Ch3 [V];Ch4 [mA]\n\n";

// The expected key of a row: seconds since the epoch with the milliseconds as fraction. A time
// without an offset is read as local time, so the expected value moves with the machine's time
// zone, and the parser has to follow it.
double keyOf(const QString& isoTime)
{
    return QDateTime::fromString(isoTime, Qt::ISODateWithMs).toMSecsSinceEpoch() / 1000.0;
}

// What one read gave. The data is taken even when ok is false, so a test must look at ok first.
struct Read
{
    bool ok = false;
    QString error;
    RecordingData data;
};

// Feeds the text in chunks of aChunk bytes, as the file loop does.
Read readText(const QByteArray& aText, const Selection& aSelected = kAll, qsizetype aChunk = 1 << 20,
              const QLocale& aLocale = QLocale::c())
{
    RecordingFileReader reader(aSelected, aLocale);
    reader.beginFile(QStringLiteral("test.csv"));
    // The last chunk is clipped because sliced() must stay inside the text. An empty text skips
    // the loop, so the reader then sees a file that began and ended without a byte. A chunk size
    // of zero would never finish.
    for (qsizetype at = 0; at < aText.size(); at += aChunk)
        reader.addBytes(QByteArrayView(aText).sliced(at, std::min(aChunk, aText.size() - at)));
    Read read;
    // Only the end of the input shows that the last line has no line feed, so the data is taken
    // after this call.
    read.ok = reader.endFile(read.error);
    read.data = reader.takeData();
    return read;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" first fills
// the table that the other runs through row by row. A helper must not become a private slot, or it
// would run as a test too.
class TestRecordingReader : public QObject
{
    Q_OBJECT

private slots:
    void rowParsing_data();
    void rowParsing();
    void fastTimeMatchesGeneralParse();
    void commaLocale();
    void fileReading_data();
    void fileReading();
    void notARecording_data();
    void notARecording();
    void chunkingDoesNotMatter();
    void severalFilesFormOneRecording();
    void cancelStopsTheRead();
    void partsOfSplitRecording_data();
    void partsOfSplitRecording();
};

// Invalid rows leave time and values empty, since rowParsing() returns before it reads them. Valid
// rows must list four values, one per channel.
void TestRecordingReader::rowParsing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QList<double>>("values"); // NaN: absent

    const double absent = qQNaN();
    // The second field, the sample time, yields no value: channel 1 is the third field. The empty
    // fourth field makes channel 2 absent, not zero.
    QTest::newRow("own format") << QByteArray("2026-07-21T16:50:14.125;0.000;12.3456;;-0.0012;7")
                                << true << "2026-07-21T16:50:14.125" << QList<double>{12.3456, absent, -0.0012, 7};
    // The carriage return sticks to the last field and must not cost channel 4 its 4.5.
    QTest::newRow("carriage return") << QByteArray("2026-07-21T16:50:14.125;0.000;1.5;2.5;3.5;4.5\r")
                                     << true << "2026-07-21T16:50:14.125" << QList<double>{1.5, 2.5, 3.5, 4.5};
    QTest::newRow("short row") << QByteArray("2026-07-21T16:50:14.125;0.000;7.5") << true
                               << "2026-07-21T16:50:14.125" << QList<double>{7.5, absent, absent, absent};
    // The last number has 20 digits and lies above the signed 64-bit maximum of about 9.22e18, so
    // summing its digits in such an integer would overflow.
    QTest::newRow("general number forms") << QByteArray("2026-07-21T16:50:14.125;0;1e3;+2.5;.5;12345678901234567890")
                                          << true << "2026-07-21T16:50:14.125"
                                          << QList<double>{1000, 2.5, 0.5, 12345678901234567890.0};
    // Number parsers commonly accept "nan" and "inf", so these need turning away explicitly. The
    // row itself stays valid, as its time is good.
    QTest::newRow("text, nan and inf are absent") << QByteArray("2026-07-21T16:50:14.125;0;abc;nan;inf;-")
                                                  << true << "2026-07-21T16:50:14.125"
                                                  << QList<double>{absent, absent, absent, absent};
    QTest::newRow("time without milliseconds") << QByteArray("2026-07-21T16:50:14;0;1;2;3;4") << true
                                               << "2026-07-21T16:50:14.000" << QList<double>{1, 2, 3, 4};
    QTest::newRow("truncated time") << QByteArray("2026-07-21T16:50:1") << false << "" << QList<double>{};
    // A time with no field after it is no row, even though its fraction could be read.
    QTest::newRow("time alone") << QByteArray("2026-07-21T16:50:14.2") << false << "" << QList<double>{};
    QTest::newRow("column header") << QByteArray("Time;Sample;Load [kN];Temp [C];Ch3 [V];Ch4 [mA]") << false << ""
                                   << QList<double>{};
    // Each number is within its usual range, month 2 and day 30; only a check against the length
    // of the month refuses it.
    QTest::newRow("impossible date") << QByteArray("2026-02-30T16:50:14.125;0;1;2;3;4") << false << ""
                                     << QList<double>{};
    // Plain arithmetic would turn this into 16:51:00.125 without complaint; the row has to be
    // refused instead.
    QTest::newRow("second 60") << QByteArray("2026-07-21T16:50:60.125;0;1;2;3;4") << false << ""
                               << QList<double>{};
}

void TestRecordingReader::rowParsing()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(QString, time);
    QFETCH(QList<double>, values);

    // A new parser for each table row, so no minute cached from an earlier one can influence the
    // result.
    RecordingRowParser parser(QLocale::c());
    RecordingRow row;
    QCOMPARE(parser.parse(line, row), valid);
    if (!valid)
        return;
    QCOMPARE(row.key, keyOf(time));
    for (int n = 0; n < RecordingFormat::channelCount; ++n) {
        // Presence is checked for all channels, the value only where present: what an absent
        // channel holds in values is not part of the contract tested here.
        QCOMPARE(row.present[n], !qIsNaN(values[n]));
        if (row.present[n])
            QCOMPARE(row.values[n], values[n]);
    }
}

void TestRecordingReader::fastTimeMatchesGeneralParse()
{
    // Rows across a day, a month end and a year end, read with a cached minute and without.
    const QStringList times{"2026-07-21T16:50:14.125", "2026-07-21T16:50:59.999", "2026-07-21T16:51:00.000",
                            "2026-07-31T23:59:59.999", "2026-08-01T00:00:00.001", "2026-12-31T23:59:59.500",
                            "2027-01-01T00:00:00.000", "1999-03-28T02:30:00.250", "2026-03-29T01:59:59.999",
                            "2026-10-25T02:30:00.000"};
    // One parser serves the whole list, so the order matters: the first two times share 16:50, the
    // third starts a new minute, and 1999 follows 2027. The last three lie at clock changes in
    // Central Europe and test those only on a machine set to such a zone.
    RecordingRowParser parser(QLocale::c());
    for (const QString& time : times) {
        double seconds = 0;
        QVERIFY2(parser.parseTime(time.toLatin1(), seconds), qPrintable(time));
        const QDateTime general = QDateTime::fromString(time, Qt::ISODateWithMs);
        QCOMPARE(seconds, general.toMSecsSinceEpoch() / 1000.0);
    }
}

void TestRecordingReader::commaLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    RecordingRowParser parser(german);
    RecordingRow row;
    // The sample field has a decimal comma as well. In the last field the point groups thousands,
    // so 1.234,5 is 1234.5.
    QVERIFY(parser.parse("2026-07-21T16:50:14.125;0,050;12,3456;-0,5;3;1.234,5", row));
    QCOMPARE(row.values[0], 12.3456);
    QCOMPARE(row.values[1], -0.5);
    QCOMPARE(row.values[2], 3.0);
    // Not the recorder's form, but the locale's own: the general parser takes it.
    QVERIFY(row.present[3]);
    QCOMPARE(row.values[3], 1234.5);
    // A point is no decimal separator here.
    double value = 0;
    // Refusing the text or reading the point as a group separator, giving 125, both pass; only
    // 12.5 fails.
    QVERIFY(!parser.parseNumber("12.5", value) || value != 12.5);
}

void TestRecordingReader::fileReading_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<Selection>("selected");
    QTest::addColumn<QList<int>>("points"); // per channel
    QTest::addColumn<qint64>("rowCount");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<qint64>("missing");
    QTest::addColumn<qint64>("cut");

    // Channels 2 and 4 are empty in both rows, as in a recording that did not save them.
    const QByteArray two = "2026-07-21T16:50:14.125;0.000;12.3456;;0.0012;\n"
                           "2026-07-21T16:50:14.175;0.050;12.3461;;0.0013;\n";
    QTest::newRow("one row, all channels") << QByteArray("2026-07-21T16:50:14.125;0.000;1;2;3;4\n") << kAll
                                           << QList<int>{1, 1, 1, 1} << qint64(1) << qint64(0) << qint64(0) << qint64(0);
    // The empty channels 2 and 4 are not selected here, so they do not count as missing.
    QTest::newRow("unselected channels get nothing") << two << Selection{true, false, true, false}
                                                     << QList<int>{2, 0, 2, 0} << qint64(2) << qint64(0) << qint64(0) << qint64(0);
    // Two rows with channel 2 empty give two missing values, while both rows still count as read.
    QTest::newRow("unsaved channel selected: no points, counted")
        << two << Selection{false, true, false, false} << QList<int>{0, 0, 0, 0} << qint64(2) << qint64(0)
        << qint64(2) << qint64(0);
    // The recorder ends every row with a line feed: a last line without one is left out and told.
    QTest::newRow("truncated last line after a power loss")
        << two + "2026-07-21T16:50:14.2" << Selection{true, false, true, false} << QList<int>{2, 0, 2, 0}
        << qint64(2) << qint64(0) << qint64(0) << qint64(1);
    // 12.3 is a readable number but may be the start of 12.3456, so the row must not add a third
    // point.
    QTest::newRow("last line cut inside a value")
        << two + "2026-07-21T16:50:14.225;0.100;12.3" << Selection{true, false, true, false}
        << QList<int>{2, 0, 2, 0} << qint64(2) << qint64(0) << qint64(0) << qint64(1);
    // The stray line has no time at its start: it is counted as skipped and the rows after it are
    // still read.
    QTest::newRow("line break inside a note pushed into the rows")
        << QByteArray("second line of the note\n") + two << Selection{true, false, true, false}
        << QList<int>{2, 0, 2, 0} << qint64(2) << qint64(1) << qint64(0) << qint64(0);
    QTest::newRow("blank lines are no rows") << QByteArray("\n\r\n") + two + "\n" << Selection{true, false, false, false}
                                             << QList<int>{2, 0, 0, 0} << qint64(2) << qint64(0) << qint64(0) << qint64(0);
    // A header without rows is a valid, empty recording, unlike the empty file in
    // notARecording_data().
    QTest::newRow("header only") << QByteArray() << kAll << QList<int>{0, 0, 0, 0} << qint64(0) << qint64(0)
                                 << qint64(0) << qint64(0);
}

void TestRecordingReader::fileReading()
{
    QFETCH(QByteArray, rows);
    QFETCH(Selection, selected);
    QFETCH(QList<int>, points);
    QFETCH(qint64, rowCount);
    QFETCH(qint64, skipped);
    QFETCH(qint64, missing);

    const Read read = readText(kHeader + rows, selected);
    QVERIFY2(read.ok, qPrintable(read.error));
    for (int n = 0; n < RecordingFormat::channelCount; ++n) {
        // Keys and values of a channel run in parallel, so both must have the expected length. The
        // zero check below works only while no table row holds a real 0 as a channel value.
        QCOMPARE(read.data.keys[n].size(), points[n]);
        QCOMPARE(read.data.values[n].size(), points[n]);
        // Never a made-up zero.
        QVERIFY(!read.data.values[n].contains(0.0));
    }
    QCOMPARE(read.data.rows, rowCount);
    QCOMPARE(read.data.skippedRows, skipped);
    QCOMPARE(read.data.missingValues, missing);
    // QTEST fetches the "cut" column itself, which is why it is not fetched above.
    QTEST(read.data.cutLastRows, "cut");
    // first() needs a non-empty list. Every table row that gives channel 1 points must start its
    // recording at this time.
    if (points[0] > 0)
        QCOMPARE(read.data.keys[0].first(), keyOf("2026-07-21T16:50:14.125"));
}

void TestRecordingReader::notARecording_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");

    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one, after 8 of the 20 bytes.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0 ", 20) << "not a text file";
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("two lines") << QByteArray("a;b\n1;2\n") << "no column header";
    QTest::newRow("another program's CSV")
        << QByteArray("date,time,value\n14.12.2026,10:00:00,1.5\n14.12.2026,10:00:01,1.6\n"
                      "14.12.2026,10:00:02,1.7\n14.12.2026,10:00:03,1.8\n14.12.2026,10:00:04,1.9\n")
        << "date and time";
}

void TestRecordingReader::notARecording()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const Read read = readText(text);
    QVERIFY(!read.ok);
    // The message has to name the file given to beginFile() and contain the reason, so rewording
    // an error in the reader can fail here.
    QVERIFY2(read.error.contains(QStringLiteral("test.csv")) && read.error.contains(reason), qPrintable(read.error));
}

void TestRecordingReader::chunkingDoesNotMatter()
{
    QByteArray text = kHeader;
    // Rows are 100 ms apart: i = 37 gives second 13, milliseconds 700 and the values 9.25 and
    // -9.25. Steps of 0.25 are exact in binary.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("2026-07-21T16:50:%1.%2;0.000;%3;;-%3;\r\n")
                    .arg(10 + i / 10)
                    .arg(i % 10 * 100, 3, 10, QLatin1Char('0'))
                    .arg(i * 0.25)
                    .toLatin1();
    const Read whole = readText(text);
    // One byte at a time splits the byte order mark and each CR LF pair; 7 and 64 put the cuts at
    // shifting places within the rows.
    for (qsizetype chunk : {1, 7, 64}) {
        const Read pieces = readText(text, kAll, chunk);
        QVERIFY(pieces.ok);
        QCOMPARE(pieces.data.rows, qint64(200));
        for (int n = 0; n < RecordingFormat::channelCount; ++n) {
            QCOMPARE(pieces.data.keys[n], whole.data.keys[n]);
            QCOMPARE(pieces.data.values[n], whole.data.values[n]);
        }
    }
    QVERIFY(whole.data.sorted);
}

void TestRecordingReader::severalFilesFormOneRecording()
{
    QTemporaryDir dir;
    const QStringList texts{"2026-07-21T16:50:14.000;0.000;1;;;\n2026-07-21T16:50:14.500;0.500;2;;;\n",
                            "2026-07-21T16:50:15.000;1.000;3;;;\n", "2026-07-21T16:50:15.500;1.500;4;;;\n"};
    QStringList paths;
    for (int part = 0; part < texts.size(); ++part) {
        paths << dir.filePath(QStringLiteral("x_Save_part_%1.csv").arg(part));
        // The file object closes at the end of each pass, which writes its buffer out before
        // readFiles() opens the part.
        QFile file(paths.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kHeader + texts[part].toLatin1());
    }
    QList<qint64> progress;
    // Pieces of 16 bytes make for many progress calls: the 97-byte header of each part alone needs
    // seven.
    const auto result = RecordingFileReader::readFiles(
        paths, {true, false, false, false}, [&](qint64 done, qint64 total) { progress << done * 100 / total; },
        nullptr, 16);
    QCOMPARE(result.outcome, RecordingFileReader::Outcome::Loaded);
    QCOMPARE(result.data.values[0], (QList<double>{1, 2, 3, 4}));
    QVERIFY(result.data.sorted);
    // The share read rises over all parts to the whole.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.last(), qint64(100));
    QVERIFY(progress.size() > 10);

    // A part that is missing fails the whole read and names the file.
    paths.insert(1, dir.filePath(QStringLiteral("gone.csv")));
    const auto missing = RecordingFileReader::readFiles(paths, kAll);
    QCOMPARE(missing.outcome, RecordingFileReader::Outcome::Failed);
    QVERIFY(missing.error.contains(QStringLiteral("gone.csv")));

    // Time running backwards (a clock set back between parts) is reported for sorting.
    const auto reversed = RecordingFileReader::readFiles({paths[2], paths[0]}, kAll);
    // The insert above moved part 1 to index 2, so 16:50:15.000 is read before 16:50:14.000. The
    // reader only reports the disorder.
    QVERIFY(!reversed.data.sorted);
}

void TestRecordingReader::cancelStopsTheRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kHeader);
    // 2000 rows of 38 bytes are 76000 bytes, nearly 300 pieces of 256, so a cancel at the third
    // call comes long before the end.
    for (int i = 0; i < 2000; ++i)
        file.write("2026-07-21T16:50:14.125;0.000;1;2;3;4\n");
    file.close();

    std::atomic<bool> cancel{false};
    int calls = 0;
    const auto result = RecordingFileReader::readFiles(
        {path}, kAll,
        [&](qint64, qint64) {
            if (++calls == 3)
                cancel = true;
        },
        &cancel, 256);
    QCOMPARE(result.outcome, RecordingFileReader::Outcome::Canceled);
    // No further progress call may follow the one that set the flag.
    QCOMPARE(calls, 3);
    // Three pieces are 768 bytes, room for about 17 rows after the header, yet a canceled read
    // hands over none of them.
    QCOMPARE(result.data.rows, qint64(0));
}

void TestRecordingReader::partsOfSplitRecording_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("parts");

    const QString base = QStringLiteral("/data/21.07.2026 16.50.14_Save_part_");
    const QStringList three{base + "0.csv", base + "1.csv", base + "2.csv"};
    QTest::newRow("first of three") << three[0] << three << three;
    QTest::newRow("middle of three") << three[1] << three << three;
    QTest::newRow("single part") << three[0] << QStringList{three[0]} << QStringList{three[0]};
    // Going back from part 3 stops at the missing part 2, so part 0 is left out although it
    // exists.
    QTest::newRow("gap ends the run") << base + "3.csv" << QStringList{three[0], base + "3.csv", base + "4.csv"}
                                      << QStringList{base + "3.csv", base + "4.csv"};
    QTest::newRow("not a part") << QStringLiteral("/data/run.csv") << QStringList{} << QStringList{"/data/run.csv"};
    // Part 1 exists, but 01 must not be taken for it; the chosen path comes back alone.
    QTest::newRow("leading zero is another name") << base + "01.csv" << three << QStringList{base + "01.csv"};
}

void TestRecordingReader::partsOfSplitRecording()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, parts);
    const QSet<QString> files(existing.begin(), existing.end());
    // Existence is asked through the callback, so the set stands in for the disk and no file is
    // needed. The comparison also fixes the order of the parts.
    QCOMPARE(recordingPartsOf(chosen, [&](const QString& path) { return files.contains(path); }), parts);
}

QTEST_GUILESS_MAIN(TestRecordingReader)
#include "tst_recording_reader.moc"
