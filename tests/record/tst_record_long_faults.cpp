// The console recorder through faults that outlast the link's own limits: a long stall and a
// long unplug. Each case is an entry of its own, so ctest runs them side by side.
#include "RecordCsv.h"
#include "RecorderBench.h"

#include "link/DeviceSeeker.h"
#include "link/LinkTiming.h"
#include "record/RecordRunner.h"
#include "session/MainWindow.h"
#include "session/SessionTiming.h"
#include "sim/DeviceSimulator.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kRateHz = 100;
constexpr int kSeconds = 20;
constexpr int kRows = kRateHz * kSeconds;

using Bench = RecorderBench;

// The recorder for 20 s of measured time at 100/s.
RecordOptions twentySeconds()
{
    RecordOptions options;
    options.rateHz = kRateHz;
    options.seconds = kSeconds;
    options.quiet = true;
    return options;
}

// The one file of the recording: 20 s of rows, six fields each, time never going back, and
// one gap of at least the given length.
void checkFile(Bench& bench, qint64 minGapMs)
{
    const QStringList files = RecordCsv::files(bench.out());
    QCOMPARE(files.size(), 1);
    const RecordCsv csv = RecordCsv::read(bench.out() + QLatin1Char('/') + files.first());
    QVERIFY(csv.valid);
    QVERIFY(csv.endsWithLineFeed);
    QCOMPARE(csv.rows.size(), int(bench.runner().recordedSamples()));
    QVERIFY2(csv.rows.size() >= kRows - 5 && csv.rows.size() <= kRows, qPrintable(QString::number(csv.rows.size())));
    qint64 longestStep = 0;
    for (int i = 1; i < csv.rows.size(); ++i) {
        QCOMPARE(csv.rows[i].count(QLatin1Char(';')), 5);
        const qint64 step = RecordCsv::rowTime(csv.rows[i]) - RecordCsv::rowTime(csv.rows[i - 1]);
        QVERIFY2(step >= 0, qPrintable(QString::number(i)));
        longestStep = qMax(longestStep, step);
    }
    QVERIFY2(longestStep >= minGapMs, qPrintable(QString::number(longestStep)));
}

} // namespace

class TestRecordLongFaults : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SessionTiming::setForTesting(SessionTiming());
        LinkTiming::setForTesting(LinkTiming());
    }

    // The stream stops for 40 s with the port open: longer than the link tries on its own.
    void fortySecondStall()
    {
        Bench bench;
        QVERIFY(bench.started());
        bench.begin(twentySeconds());
        QSignalSpy finished(&bench.runner(), &RecordRunner::finished);
        QTRY_VERIFY_WITH_TIMEOUT(bench.runner().recordedSamples() >= 3 * kRateHz, 20000);

        bench.sim().stall(40);
        QVERIFY(finished.wait(150000));
        QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errorText()));
        checkFile(bench, 35000);
    }

    // The cable is pulled for 200 s and plugged back: the recording takes up again within
    // seconds, in the same file.
    void twoHundredSecondUnplug()
    {
        Bench bench;
        QVERIFY(bench.started());
        bench.begin(twentySeconds());
        QSignalSpy finished(&bench.runner(), &RecordRunner::finished);
        QTRY_VERIFY_WITH_TIMEOUT(bench.runner().recordedSamples() >= 3 * kRateHz, 20000);

        bench.sim().unplug(200);
        QTRY_VERIFY_WITH_TIMEOUT(bench.window().deviceSeeker()->isSeeking(), 60000);
        const qint64 samplesAtUnplug = bench.runner().recordedSamples();
        QVERIFY(bench.errorText().contains(QStringLiteral("looking for it until it returns")));
        QTRY_VERIFY_WITH_TIMEOUT(!bench.sim().ptyPath().isEmpty(), 210000);
        QElapsedTimer sinceReplug;
        sinceReplug.start();
        QVERIFY(finished.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(bench.runner().recordedSamples() > samplesAtUnplug, 15000);
        qInfo() << "rows back" << sinceReplug.elapsed() << "ms after the replug";
    QVERIFY2(sinceReplug.elapsed() <= 3000, qPrintable(QString::number(sinceReplug.elapsed())));

        QVERIFY(finished.wait(60000));
        QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errorText()));
        checkFile(bench, 195000);
    }
};

QTEST_GUILESS_MAIN(TestRecordLongFaults)
#include "tst_record_long_faults.moc"
