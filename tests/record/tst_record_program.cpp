// korvex4-record as a process: its command line errors, and an end by SIGTERM in the middle
// of a recording while a second copy is refused the port.
#include "RecordCsv.h"

#include "record/RecordExit.h"
#include "sim/DeviceSimulator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

struct Finished
{
    int status = -1;
    QString out;
    QString err;
};

Finished runToEnd(const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess program;
    program.start(QStringLiteral(KORVEX4_RECORD), arguments);
    Finished result;
    if (!program.waitForFinished(timeoutMs)) {
        program.kill();
        program.waitForFinished();
        return result;
    }
    result.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(program.readAllStandardError());
    return result;
}

} // namespace

class TestRecordProgram : public QObject
{
    Q_OBJECT

private slots:
    void commandLineErrorEndsWithStatus2AndTheUsage()
    {
        const Finished run = runToEnd({QStringLiteral("--rate"), QStringLiteral("300")});
        QCOMPARE(run.status, int(RecordExit::Usage));
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("korvex4-record: --rate must be one of 1000, 500, 200, 100, 50, 20, 4 "
                                               "(got \"300\")"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("usage: korvex4-record [--port PATH]")));
        QVERIFY(run.out.isEmpty());
    }

    void helpGoesToStandardOutput()
    {
        const Finished run = runToEnd({QStringLiteral("--help")});
        QCOMPARE(run.status, int(RecordExit::Done));
        QVERIFY(run.out.startsWith(QStringLiteral("usage: korvex4-record ")));
        QVERIFY(run.err.isEmpty());
    }

    void noDeviceEndsWithStatus3()
    {
        QTemporaryDir dir;
        const Finished run = runToEnd({QStringLiteral("--port"), dir.filePath(QStringLiteral("ttyNone"))});
        QCOMPARE(run.status, int(RecordExit::NoDevice));
        QCOMPARE(run.err.trimmed(), QStringLiteral("korvex4-record: no device at %1").arg(dir.filePath("ttyNone")));
        QVERIFY(run.out.isEmpty());
    }

    void sigtermMidRecordingClosesTheFileWhole()
    {
        QTemporaryDir dir;
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString out = dir.filePath(QStringLiteral("out"));
        const QStringList arguments = {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"),
                                       QStringLiteral("1000"), QStringLiteral("--output"), out,
                                       QStringLiteral("--notes"), QStringLiteral("stopped by SIGTERM")};

        QProcess recorder;
        QString progress;
        connect(&recorder, &QProcess::readyReadStandardError, this,
                [&] { progress += QString::fromLocal8Bit(recorder.readAllStandardError()); });
        recorder.start(QStringLiteral(KORVEX4_RECORD), arguments);
        QVERIFY(recorder.waitForStarted(5000));
        // Two progress lines with samples in them: the recording runs.
        const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  [1-9]\\d* samples  \\d+/s  .+  part 0$"),
                                      QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT(progress.count(line) >= 2, 20000);

        // The port is taken: a second copy is refused it.
        const Finished second = runToEnd(arguments);
        QCOMPARE(second.status, int(RecordExit::NoDevice));
        QVERIFY2(second.err.startsWith(QStringLiteral("korvex4-record: cannot open the port %1").arg(sim.portPath())),
                 qPrintable(second.err));
        QVERIFY(second.out.isEmpty());
        QCOMPARE(recorder.state(), QProcess::Running);

        ::kill(pid_t(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(20000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), int(RecordExit::Done));
        QVERIFY2(!progress.contains(QStringLiteral("korvex4-record:")), qPrintable(progress));

        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        const QString path = out + QLatin1Char('/') + files.first();
        const QStringList stdoutLines =
            QString::fromLocal8Bit(recorder.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(stdoutLines.last(), QDir::toNativeSeparators(path));

        const RecordCsv csv = RecordCsv::read(path);
        QVERIFY(csv.valid);
        QCOMPARE(csv.header[1], QStringLiteral("Notes: stopped by SIGTERM"));
        QVERIFY(csv.endsWithLineFeed);
        QVERIFY(csv.rows.size() > 1000);
        QCOMPARE(csv.firstBrokenRow(1), -1);

        QTRY_VERIFY(!sim.isStreaming());
        QTRY_VERIFY(!sim.isClientOpen());
        sim.stop();
    }
};

QTEST_GUILESS_MAIN(TestRecordProgram)
#include "tst_record_program.moc"
