/*
 * Checks the recorder's CSV files byte by byte, along with its state, signals and start results,
 * through part changes and failures. Some cases call writeRow directly with chosen times; others
 * push binary packets through a StreamDecoder, so that the decoder decides which samples become
 * rows and what elapsed time they carry. The shared setup, header constant and row reader all
 * assume the same layout: five header lines, then one line per sample. filePath() is empty once a
 * recording stops, so a case that reads the file afterwards takes the path while it is still open.
 * Each case works in its own temporary folder.
 */
#include "session/CsvRecorder.h"
#include "session/StreamDecoder.h"
#include "stream/TestPackets.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using TestPackets::packet;

namespace {

// Has no time zone given, so it is local time, as are the times made by secondsAt. File names and
// the header's save time are expected to be built from it.
const QDateTime kStart(QDate(2026, 7, 21), QTime(16, 50, 14));
const QByteArray kBom("\xEF\xBB\xBF");
// Built from kBom, which therefore has to be defined first. It holds five line feeds, the same
// count that rowsOf skips, and is 102 bytes long, which matters for the small part limits used
// further down.
const QByteArray kExampleHeader = kBom
    + "Save time: 21.07.2026 16.50.14\n"
      "Notes: bench test\n"
      "\n"
      "Time;Sample;Load [kN];Temp [C];Ch3 [V];Ch4 [mA]\n"
      "\n";

CsvRecordingSetup exampleSetup(const QString& folder)
{
    CsvRecordingSetup setup;
    setup.dataFolder = folder;
    // Channels 1 and 3 only, so that expected rows have an empty field both between values and at
    // the end. Cases that need another selection overwrite this.
    setup.saveChannel = {true, false, true, false};
    setup.names = {QStringLiteral("Load"), QStringLiteral("Temp"), QStringLiteral("Ch3"), QStringLiteral("Ch4")};
    setup.units = {QStringLiteral("kN"), QStringLiteral("C"), QStringLiteral("V"), QStringLiteral("mA")};
    // Works as a count of decimals in the rows: with 4, 12.3456f is written as 12.3456 and 0.0012f
    // as 0.0012. The elapsed time keeps its three decimals whatever is set here.
    setup.significantDigits = 4;
    return setup;
}

// Seconds since the epoch for a time on the day of kStart, with the milliseconds as the fraction.
// This is the unit writeRow takes for its first argument.
double secondsAt(const QTime& time)
{
    return QDateTime(kStart.date(), time).toMSecsSinceEpoch() / 1000.0;
}

// Gives an empty array when the file can't be opened, so a wrong path shows up as a failed
// comparison rather than as an error of its own.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the data rows alone. An empty or header-only file gives an empty list, because mid()
// past the end returns nothing; a last row still lacking its line feed is dropped too.
QByteArrayList rowsOf(const QString& path)
{
    QByteArrayList lines = readAll(path).split('\n');
    lines.removeLast();   // after the final line feed
    return lines.mid(5);
}

// The decoder feeding the recorder, at 100 packets a second.
struct RecordingRig
{
    // The packets made by feed all keep the default sequence number 0; only the device stamp moves
    // on from one to the next.
    StreamDecoder decoder;
    CsvRecorder recorder;
    StreamParameters parameters;
    // Device time in milliseconds of the next packet. It runs on across feed calls, so separate
    // batches join up without a gap.
    quint32 stamp = 1000;

    RecordingRig()
    {
        parameters.rateHz = 100;
        parameters.channelEnabled = {true, true, true, true};
        // The recorder is connected once for the rig's whole life. Whether samples become rows
        // then depends on the recorder being started, not on this call.
        decoder.setRecorder(&recorder);
        decoder.startMeasurement(0);
    }

    // One batch of consecutive packets, one period apart.
    void feed(const QList<std::array<float, 4>>& values)
    {
        QByteArray batch;
        for (const auto& v : values) {
            batch += packet(v, stamp);
            // 10 ms is one period at the 100 Hz set in the constructor. It is added for every
            // packet, including one the decoder will reject, so the time axis has no hole of its
            // own.
            stamp += 10;
        }
        decoder.decodeFullBatch(batch, parameters);
    }

    // Sends each packet as a batch of its own, unlike the list overload, which puts all its
    // packets into one decodeFullBatch call.
    void feed(int packets)
    {
        for (int i = 0; i < packets; ++i)
            feed({{1, 2, 3, 4}});
    }
};

} // namespace

class TestCsvRecorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exampleByteForByte();
    void channelSelection_data();
    void channelSelection();
    void nothingSelected();
    void headerStaysParseable();
    void rowsFollowAcceptedSamples();
    void partCheckFlushesRows();
    void partSplit();
    void sameSecondRestartKeepsBothFiles();
    void startWhileOpenIsRefused();
    void failingStartWarns();
    void failingPartOpenStopsRecording();
    void writeFailureStopsRecording();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// Qt Test runs this before each test function and each data row. The reset deletes the previous
// folder with its files, so file names start afresh and a case may expect an empty folder.
void TestCsvRecorder::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestCsvRecorder::exampleByteForByte()
{
    CsvRecorder recorder;
    QSignalSpy state(&recorder, &CsvRecorder::isRecordingInProgressChanged);
    QCOMPARE(recorder.start(exampleSetup(m_dir->path()), QStringLiteral("bench test"), kStart),
             CsvRecorder::StartResult::Started);
    QVERIFY(recorder.isRecordingInProgress());
    QCOMPARE(state.count(), 1);

    // The name is the start time, with dots in place of colons, followed by the part number, which
    // counts from 0.
    const QString path = m_dir->path() + "/21.07.2026 16.50.14_Save_part_0.csv";
    QCOMPARE(recorder.filePath(), path);

    // Channels 2 and 4 get values here that must not appear: their fields stay empty but keep
    // their separators, so every row has six fields.
    recorder.writeRow(secondsAt(QTime(16, 50, 14, 125)), 0.0, {12.3456f, 99.0f, 0.0012f, -5.0f});
    recorder.writeRow(secondsAt(QTime(16, 50, 14, 175)), 0.05, {12.3461f, 99.0f, 0.0013f, -5.0f});
    recorder.writeRow(secondsAt(QTime(16, 50, 15, 0)), 0.875, {12.5f, 0.0f, -1.0f, 0.0f});
    recorder.stop();
    QVERIFY(!recorder.isRecordingInProgress());
    // One change for the start and one for the stop; writing rows adds none.
    QCOMPARE(state.count(), 2);
    QCOMPARE(recorder.partNumber(), quint16(0));
    QVERIFY(recorder.filePath().isEmpty());

    QCOMPARE(readAll(path), kExampleHeader
                 + "2026-07-21T16:50:14.125;0.000;12.3456;;0.0012;\n"
                   "2026-07-21T16:50:14.175;0.050;12.3461;;0.0013;\n"
                   "2026-07-21T16:50:15.000;0.875;12.5000;;-1.0000;\n");
}

void TestCsvRecorder::channelSelection_data()
{
    QTest::addColumn<QList<bool>>("channels");
    QTest::addColumn<QList<bool>>("inUse");
    QTest::addColumn<bool>("temperature");
    QTest::addColumn<QByteArray>("row");

    const QList<bool> allInUse{true, true, true, true};
    QTest::newRow("only channel 2") << QList<bool>{false, true, false, false} << allInUse << false
                                    << QByteArray("2026-07-21T16:50:14.125;0.000;;2.0000;;");
    // Temperature alone is enough for the recording to start, yet it has no field in the row: the
    // four channel fields are simply left empty.
    QTest::newRow("only internal temperature") << QList<bool>{false, false, false, false} << allInUse << true
                                               << QByteArray("2026-07-21T16:50:14.125;0.000;;;;");
    QTest::newRow("all four") << QList<bool>{true, true, true, true} << allInUse << false
                              << QByteArray("2026-07-21T16:50:14.125;0.000;1.0000;2.0000;-3.0000;1000.2500");
    // A channel that is switched off is never recorded, even when its save box is ticked.
    QTest::newRow("channels 1 and 3 disabled") << QList<bool>{true, true, true, true}
                                               << QList<bool>{false, true, false, true} << false
                                               << QByteArray("2026-07-21T16:50:14.125;0.000;;2.0000;;1000.2500");
}

void TestCsvRecorder::channelSelection()
{
    QFETCH(QList<bool>, channels);
    QFETCH(QList<bool>, inUse);
    QFETCH(bool, temperature);
    QFETCH(QByteArray, row);

    CsvRecordingSetup setup = exampleSetup(m_dir->path());
    for (int ch = 0; ch < 4; ++ch) {
        setup.saveChannel[ch] = channels[ch];
        // exampleSetup doesn't touch channelInUse, so only this case sets it explicitly. A value
        // is written when both lists are true for the channel.
        setup.channelInUse[ch] = inUse[ch];
    }
    setup.saveTemperature = temperature;

    CsvRecorder recorder;
    QCOMPARE(recorder.start(setup, QStringLiteral("bench test"), kStart), CsvRecorder::StartResult::Started);
    const QString path = recorder.filePath();
    recorder.writeRow(secondsAt(QTime(16, 50, 14, 125)), 0.0, {1.0f, 2.0f, -3.0f, 1000.25f});
    recorder.stop();

    // The header names all four channels whatever is saved.
    QCOMPARE(readAll(path), kExampleHeader + row + '\n');
}

void TestCsvRecorder::nothingSelected()
{
    CsvRecordingSetup setup = exampleSetup(m_dir->path());
    setup.saveChannel = {false, false, false, false};

    CsvRecorder recorder;
    QSignalSpy warnings(&recorder, &CsvRecorder::showWarningMessage);
    QCOMPARE(recorder.start(setup, QString(), kStart), CsvRecorder::StartResult::NothingSelected);
    QVERIFY(!recorder.isRecordingInProgress());
    // The refusal comes before a file is created, and it is told by the return value alone,
    // without a warning.
    QVERIFY(QDir(m_dir->path()).isEmpty());
    QCOMPARE(warnings.count(), 0);
}

void TestCsvRecorder::headerStaysParseable()
{
    CsvRecordingSetup setup = exampleSetup(m_dir->path());
    // A semicolon in a name would add a column, and a line break in a unit would split the column
    // line. The expected header has a comma for the first and a space for the second.
    setup.names[1] = QStringLiteral("A;B");
    setup.units[3] = QStringLiteral("m\nA");

    CsvRecorder recorder;
    // Covers all three kinds of line break. The pair \r\n has to become a single space, not two.
    QCOMPARE(recorder.start(setup, QStringLiteral("first line\r\nsecond\nthird\rfourth"), kStart),
             CsvRecorder::StartResult::Started);
    const QString path = recorder.filePath();
    recorder.stop();

    const QByteArrayList lines = readAll(path).split('\n');
    QCOMPARE(lines.at(1), QByteArray("Notes: first line second third fourth"));
    QCOMPARE(lines.at(2), QByteArray());
    QCOMPARE(lines.at(3), QByteArray("Time;Sample;Load [kN];A,B [C];Ch3 [V];Ch4 [m A]"));
    QCOMPARE(lines.at(3).split(';').size(), 6);
}

void TestCsvRecorder::rowsFollowAcceptedSamples()
{
    RecordingRig rig;
    // This sample arrives while nothing is recorded. It must neither write a row nor start the
    // elapsed time, so the first row below begins at 0.000.
    rig.feed(1);   // before the recording
    QCOMPARE(rig.decoder.recordingElapsed(), 0.0);

    CsvRecordingSetup setup = exampleSetup(m_dir->path());
    setup.saveChannel = {true, true, true, true};
    setup.significantDigits = 1;
    QCOMPARE(rig.recorder.start(setup, QString(), kStart), CsvRecorder::StartResult::Started);
    const QString path = rig.recorder.filePath();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    rig.feed({{1, 2, 3, 4}, {5, 6, 7, 8}});
    // The NaN in channel 3 makes the decoder reject the whole packet. The four packets fall at 0,
    // 10, 20 and 30 ms; the one at 20 ms is lost, so the third row reads 0.030.
    rig.feed({{9, 9, nan, 9}, {0.5f, 0, 0, 0}});
    rig.recorder.stop();
    rig.feed(1);   // after it
    QCOMPARE(rig.decoder.recordingElapsed(), 0.0);

    const QByteArrayList rows = rowsOf(path);
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[0].endsWith(";0.000;1.0;2.0;3.0;4.0"));
    QVERIFY(rows[1].endsWith(";0.010;5.0;6.0;7.0;8.0"));
    // The rejected packet wrote no row, but its period is in the elapsed time.
    QVERIFY(rows[2].endsWith(";0.030;0.5;0.0;0.0;0.0"));

    // Rows carry the sample times, to the millisecond.
    const QDateTime first = QDateTime::fromString(QString::fromLatin1(rows[0].left(23)), Qt::ISODateWithMs);
    // The first 23 characters are the ISO time with milliseconds. The distance from first to last
    // is 30 ms, matching the elapsed column.
    const QDateTime last = QDateTime::fromString(QString::fromLatin1(rows[2].left(23)), Qt::ISODateWithMs);
    QVERIFY(first.isValid());
    QCOMPARE(first.msecsTo(last), 30);
}

void TestCsvRecorder::partCheckFlushesRows()
{
    CsvRecorder recorder;
    QCOMPARE(recorder.start(exampleSetup(m_dir->path()), QStringLiteral("bench test"), kStart),
             CsvRecorder::StartResult::Started);
    for (int i = 0; i < 10; ++i)
        recorder.writeRow(secondsAt(QTime(16, 50, 14, 125)) + i * 0.001, i * 0.001, {1, 2, 3, 4});

    // Rows wait in the file's buffer until the once-a-second part check flushes them;
    // read through another handle while the recording is still open.
    QCOMPARE(rowsOf(recorder.filePath()).size(), 0);
    // The macro keeps processing events while it waits, which lets the recorder's periodic check
    // run. Three intervals leave room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(recorder.filePath()).size(), 10, 3 * CsvRecorder::kPartCheckIntervalMs);
    QVERIFY(recorder.isRecordingInProgress());
    QCOMPARE(recorder.partNumber(), quint16(0));
}

void TestCsvRecorder::partSplit()
{
    QCOMPARE(CsvRecorder::kPartSizeLimit, qint64(51100000));

    RecordingRig rig;
    // Small enough to be passed within a few rows. A row is 46 bytes here, so 5 rows make 102 +
    // 230 = 332 bytes and 25 rows make 1252.
    rig.recorder.setPartSizeLimit(1000);
    QCOMPARE(rig.recorder.start(exampleSetup(m_dir->path()), QStringLiteral("bench test"), kStart),
             CsvRecorder::StartResult::Started);
    const QString part0 = rig.recorder.filePath();

    rig.feed(5);
    rig.recorder.checkPart();   // still below the limit
    QCOMPARE(rig.recorder.partNumber(), quint16(0));
    rig.feed(20);
    // The size is looked at only in the part check, so all 20 rows still went to part 0, which
    // ends up larger than the limit.
    rig.recorder.checkPart();
    QCOMPARE(rig.recorder.partNumber(), quint16(1));
    const QString part1 = rig.recorder.filePath();
    QCOMPARE(part1, m_dir->path() + "/21.07.2026 16.50.14_Save_part_1.csv");
    rig.feed(3);
    rig.recorder.stop();

    const QByteArray bytes0 = readAll(part0);
    const QByteArray bytes1 = readAll(part1);
    QVERIFY(bytes0.size() > 1000);
    QVERIFY(bytes0.startsWith(kExampleHeader));
    QVERIFY(bytes1.startsWith(kExampleHeader));

    const QByteArrayList rows0 = rowsOf(part0);
    const QByteArrayList rows1 = rowsOf(part1);
    // No sample is lost or repeated at the change: rows 0 to 24 end at 0.240, and the new part
    // goes on at 0.250 instead of starting again from zero.
    QCOMPARE(rows0.size(), 25);
    QCOMPARE(rows1.size(), 3);
    QCOMPARE(rows0.last().split(';').at(1), QByteArray("0.240"));
    QCOMPARE(rows1.first().split(';').at(1), QByteArray("0.250"));
}

void TestCsvRecorder::sameSecondRestartKeepsBothFiles()
{
    CsvRecorder recorder;
    const CsvRecordingSetup setup = exampleSetup(m_dir->path());
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        // The same start time on purpose: each run would get the name of the one before. The
        // number in brackets goes before "_Save_part_", and the first file keeps its plain name.
        QCOMPARE(recorder.start(setup, QStringLiteral("run %1").arg(i), kStart), CsvRecorder::StartResult::Started);
        paths << recorder.filePath();
        recorder.writeRow(secondsAt(QTime(16, 50, 14, 125)), 0.0, {float(i), 0, 0, 0});
        recorder.stop();
    }

    QCOMPARE(paths, (QStringList{m_dir->path() + "/21.07.2026 16.50.14_Save_part_0.csv",
                                 m_dir->path() + "/21.07.2026 16.50.14 (2)_Save_part_0.csv",
                                 m_dir->path() + "/21.07.2026 16.50.14 (3)_Save_part_0.csv"}));
    for (int i = 0; i < 3; ++i) {
        const QByteArray bytes = readAll(paths[i]);
        // Same save time in every header; each file keeps its own recording.
        QVERIFY(bytes.startsWith(kBom + "Save time: 21.07.2026 16.50.14\nNotes: run " + QByteArray::number(i) + '\n'));
        QCOMPARE(rowsOf(paths[i]), QByteArrayList{"2026-07-21T16:50:14.125;0.000;" + QByteArray::number(i) + ".0000;;0.0000;"});
    }
}

void TestCsvRecorder::startWhileOpenIsRefused()
{
    CsvRecorder recorder;
    QSignalSpy warnings(&recorder, &CsvRecorder::showWarningMessage);
    QCOMPARE(recorder.start(exampleSetup(m_dir->path()), QString(), kStart), CsvRecorder::StartResult::Started);
    const QString path = recorder.filePath();
    // Five seconds later means another file name, so the refusal can only come from the open
    // recording and not from a name clash.
    QCOMPARE(recorder.start(exampleSetup(m_dir->path()), QString(), kStart.addSecs(5)),
             CsvRecorder::StartResult::AlreadyOpen);

    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first(), (QList<QVariant>{"Warning", "Unable to access because file is open."}));
    QVERIFY(recorder.isRecordingInProgress());
    // The second start must leave the running recording as it was, still on its first file.
    QCOMPARE(recorder.filePath(), path);
}

void TestCsvRecorder::failingStartWarns()
{
    // The folder doesn't exist and the recorder is not expected to create it, so opening the first
    // part fails.
    CsvRecordingSetup setup = exampleSetup(m_dir->path() + "/missing");
    CsvRecorder recorder;
    QSignalSpy warnings(&recorder, &CsvRecorder::showWarningMessage);
    QSignalSpy state(&recorder, &CsvRecorder::isRecordingInProgressChanged);

    // Has to come before the call that logs. It also checks the log line, since Qt Test fails the
    // case if no matching message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GUI: recording stopped"));
    QCOMPARE(recorder.start(setup, QString(), kStart), CsvRecorder::StartResult::Failed);
    QVERIFY(!recorder.isRecordingInProgress());
    QVERIFY(!recorder.isFileOpen());
    // The recording never counted as begun, so there is no change to announce, not even a brief on
    // and off.
    QCOMPARE(state.count(), 0);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("Warning"));
    QVERIFY(warnings.first().at(1).toString().contains(QStringLiteral("21.07.2026 16.50.14_Save_part_0.csv")));
}

void TestCsvRecorder::failingPartOpenStopsRecording()
{
    RecordingRig rig;
    // Less than the 102 bytes of the header, so the very first part check already wants a new
    // part.
    rig.recorder.setPartSizeLimit(100);

    // Something already sits where the next part would go.
    QVERIFY(QDir(m_dir->path()).mkdir("21.07.2026 16.50.14_Save_part_1.csv"));

    QCOMPARE(rig.recorder.start(exampleSetup(m_dir->path()), QStringLiteral("bench test"), kStart),
             CsvRecorder::StartResult::Started);
    const QString part0 = rig.recorder.filePath();
    QSignalSpy warnings(&rig.recorder, &CsvRecorder::showWarningMessage);
    // Created after the start, so the single change counted below is the stop.
    QSignalSpy state(&rig.recorder, &CsvRecorder::isRecordingInProgressChanged);

    rig.feed(2);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GUI: recording stopped"));
    rig.recorder.checkPart();

    QVERIFY(!rig.recorder.isRecordingInProgress());
    QVERIFY(!rig.recorder.isFileOpen());
    QCOMPARE(state.count(), 1);
    // The number stays at the last part that was really opened.
    QCOMPARE(rig.recorder.partNumber(), quint16(0));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("Warning"));
    QVERIFY(warnings.first().at(1).toString().contains(QStringLiteral("_Save_part_1.csv")));

    // What was recorded before stays; later samples are not recorded anywhere.
    rig.feed(1);
    QCOMPARE(rowsOf(part0).size(), 2);
    QCOMPARE(rig.decoder.recordingElapsed(), 0.0);
}

void TestCsvRecorder::writeFailureStopsRecording()
{
#ifdef Q_OS_UNIX
    // Simulate a full disk: writes beyond the file size limit fail with EFBIG.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // recorder can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Runs on every way out, including the early return of a failed QCOMPARE; otherwise the limit
    // would stay in force for the rest of the process.
    auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    });
    struct rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // without special rights.
    limited.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);

    CsvRecorder recorder;
    QSignalSpy warnings(&recorder, &CsvRecorder::showWarningMessage);
    QCOMPARE(recorder.start(exampleSetup(m_dir->path()), QString(), kStart), CsvRecorder::StartResult::Started);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GUI: recording stopped"));
    // 200 rows of about 46 bytes come to some 9200, well over 4096. The loop ends early if a write
    // already stops the recording.
    for (int i = 0; i < 200 && recorder.isRecordingInProgress(); ++i)
        recorder.writeRow(secondsAt(QTime(16, 50, 14)) + i * 0.001, i * 0.001, {1, 2, 3, 4});
    // Rows may still sit in the file's buffer with no error seen so far; the part check flushes
    // them and meets the limit then.
    if (recorder.isRecordingInProgress())
        recorder.checkPart();

    QVERIFY(!recorder.isRecordingInProgress());
    QVERIFY(!recorder.isFileOpen());
    QCOMPARE(warnings.count(), 1);
    QVERIFY(warnings.first().at(1).toString().startsWith(QStringLiteral("Recording stopped: writing to ")));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

int main(int argc, char** argv)
{
    // Rows use the system number format; these cases expect a decimal point.
    qputenv("LC_ALL", "C.UTF-8");
    // Created after LC_ALL is set, because Qt takes up the environment's locale when the
    // application starts.
    QCoreApplication app(argc, argv);
    TestCsvRecorder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_csv_recorder.moc"
