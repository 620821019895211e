// korvex4-record as a process: its command line errors, and an end by SIGTERM in the middle
// of a recording while a second copy is refused the port.
#include "RecordCsv.h"

#include "record/RecordExit.h"
#include "record/RecordLog.h"
#include "sim/DeviceSimulator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Result of one finished run. A status of -1 stands for a run that timed out, did not start or was
// ended by a signal. No exit code can be confused with it, because a process on this platform
// reports 0 to 255.
struct Finished
{
    int status = -1;
    QString out;
    QString err;
};

// Starts the recorder and blocks until it ends. QProcess buffers both streams meanwhile, so they
// are read in one go afterwards. It suits runs that end by themselves; tests that must send a
// signal in the middle drive their own QProcess.
Finished runToEnd(const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess program;
    program.start(QStringLiteral(KORVEX4_RECORD), arguments);
    Finished result;
    if (!program.waitForFinished(timeoutMs)) {
        // The killed process is waited for, so that no QProcess is destroyed while its program
        // still runs. The result keeps its defaults: status -1 and empty texts, which fail the
        // caller's first comparison.
        program.kill();
        program.waitForFinished();
        return result;
    }
    // exitCode() means something only after a normal exit, so a crash becomes -1 here. The texts
    // are still filled in that case and can show what was printed before it.
    result.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(program.readAllStandardError());
    return result;
}

} // namespace

// Runs the built program, whose path comes in as the macro KORVEX4_RECORD, and judges it from
// outside: exit code, both streams and the files left behind. Tests that need files or a device
// make their own temporary folder and simulator, so no test relies on what another one left.
class TestRecordProgram : public QObject
{
    Q_OBJECT

private slots:
    void commandLineErrorEndsWithStatus2AndTheUsage()
    {
        // 300 is a valid number but not one of the rates offered, so this reaches the check of the
        // value and not only the parsing of the number.
        const Finished run = runToEnd({QStringLiteral("--rate"), QStringLiteral("300")});
        QCOMPARE(run.status, int(RecordExit::Usage));
        // Empty lines are dropped, so the second entry is the next line with text even if a blank
        // line separates the message from the usage.
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("korvex4-record: --rate must be one of 1000, 500, 200, 100, 50, 20, 4 "
                                               "(got \"300\")"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("usage: korvex4-record [--port PATH]")));
        // Errors stay off standard output, which a caller may read for the path of the recording.
        QVERIFY(run.out.isEmpty());
    }

    void helpGoesToStandardOutput()
    {
        // Help that was asked for is a success: status Done and the text on standard output. The
        // same usage after a wrong argument goes to standard error, as the test above expects.
        const Finished run = runToEnd({QStringLiteral("--help")});
        QCOMPARE(run.status, int(RecordExit::Done));
        QVERIFY(run.out.startsWith(QStringLiteral("usage: korvex4-record ")));
        QVERIFY(run.err.isEmpty());
    }

    void noDeviceEndsWithStatus3()
    {
        QTemporaryDir dir;
        // The folder is fresh and empty, so the port path in it surely does not exist, whatever
        // devices the machine has.
        const Finished run = runToEnd({QStringLiteral("--port"), dir.filePath(QStringLiteral("ttyNone"))});
        QCOMPARE(run.status, int(RecordExit::NoDevice));
        QCOMPARE(run.err.trimmed(), QStringLiteral("korvex4-record: no device at %1").arg(dir.filePath("ttyNone")));
        QVERIFY(run.out.isEmpty());
    }

    // Ctrl+C while it connects: nothing was recorded, and the status says so.
    void interruptBeforeTheRecordingExits130()
    {
        QTemporaryDir dir;
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        // The device never answers the configuration request: the recorder stays connecting.
        sim.setConfigFault(DeviceSimulator::ConfigFault::SilentRequests, -1);
        QSignalSpy opened(&sim, &DeviceSimulator::clientOpenChanged);
        const QString out = dir.filePath(QStringLiteral("out"));
        QProcess recorder;
        recorder.start(QStringLiteral(KORVEX4_RECORD), {QStringLiteral("--port"), sim.portPath(),
                                                        QStringLiteral("--output"), out});
        QVERIFY(recorder.waitForStarted(5000));
        // The signal is sent only once the port is open. During program start SIGINT could still
        // have its default action, which ends the process and shows up as CrashExit instead of the
        // status expected below.
        QTRY_VERIFY_WITH_TIMEOUT(sim.isClientOpen(), 10000);
        ::kill(pid_t(recorder.processId()), SIGINT);
        QVERIFY(recorder.waitForFinished(20000));
        // A normal exit shows that the program handled SIGINT and ended itself; a process killed
        // by the signal would be reported as CrashExit.
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), int(RecordExit::Interrupted));
        QCOMPARE(QString::fromLocal8Bit(recorder.readAllStandardError()).trimmed(),
                 QStringLiteral("korvex4-record: stopped before the recording began; nothing was recorded"));
        QVERIFY(recorder.readAllStandardOutput().isEmpty());
        QVERIFY(RecordCsv::files(out).isEmpty());
        sim.stop();
    }

    // A second Ctrl+C while it closes ends it at once with 130; the file is whole up to there.
    void secondInterruptWhileClosingEndsAtOnce()
    {
        QTemporaryDir dir;
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString out = dir.filePath(QStringLiteral("out"));
        QProcess recorder;
        QString progress;
        // Standard error is collected as it arrives, because the test has to react to progress
        // while the recorder still runs. The connection is made before the start so that no early
        // line is missed.
        connect(&recorder, &QProcess::readyReadStandardError, this,
                [&] { progress += QString::fromLocal8Bit(recorder.readAllStandardError()); });
        recorder.start(QStringLiteral(KORVEX4_RECORD), {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"),
                                                        QStringLiteral("100"), QStringLiteral("--output"), out});
        QVERIFY(recorder.waitForStarted(5000));
        // Rows have been taken, not only the file opened: the first interrupt then closes a file with rows.
        QTRY_VERIFY_WITH_TIMEOUT(progress.contains(QRegularExpression(QStringLiteral(" [1-9][0-9]* samples .* part 0"))),
                                 20000);

        // The path of the file is printed once it is closed; the device is stopped after that.
        connect(&recorder, &QProcess::readyReadStandardOutput, this, [&recorder] {
            // The second interrupt waits for a complete line, which marks the file as closed. This
            // handler is connected before the first interrupt goes out; connected later, it could
            // miss the line and the program would end by the ordinary way.
            if (recorder.canReadLine())
                ::kill(pid_t(recorder.processId()), SIGINT);
        });
        ::kill(pid_t(recorder.processId()), SIGINT);
        // waitForFinished() still delivers the output signals while it blocks, so the handler
        // above sends its interrupt from within this call.
        QVERIFY(recorder.waitForFinished(20000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(recorder.exitCode(), int(RecordExit::Interrupted));
        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(out + QLatin1Char('/') + files.first());
        QVERIFY(csv.valid);
        QVERIFY(csv.endsWithLineFeed);
        QVERIFY(!csv.rows.isEmpty());
        // The argument is the row spacing in milliseconds, 1000 / 100 = 10 at this rate, and -1
        // means that no row breaks it.
        QCOMPARE(csv.firstBrokenRow(10), -1);
        sim.stop();
    }

    // Standard error read by a program that went away: the recording goes on to its end.
    void closedStandardErrorDoesNotKillIt()
    {
        QTemporaryDir dir;
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString out = dir.filePath(QStringLiteral("out"));
        // Standard error goes to a reader that ends at once; SIGPIPE as a shell would leave it
        // (this test process ignores it, and children inherit that).
        QProcess shell;
        // The order of the redirections matters: standard error is first pointed at the pipe, then
        // standard output alone goes to /dev/null. The word "bash" after the script becomes $0, so
        // "$@" starts at env. PIPESTATUS[0] hands on the recorder's status; a plain exit would
        // give that of true. PIPESTATUS needs bash, not just sh.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("\"$@\" 2>&1 >/dev/null | true; exit ${PIPESTATUS[0]}"),
                     QStringLiteral("bash"), QStringLiteral("env"), QStringLiteral("--default-signal=PIPE"),
                     QStringLiteral(KORVEX4_RECORD), QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"),
                     QStringLiteral("100"), QStringLiteral("--seconds"), QStringLiteral("4"), QStringLiteral("--output"),
                     out});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        // 128 + 13 when SIGPIPE ended it.
        QCOMPARE(shell.exitCode(), int(RecordExit::Done));
        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(out + QLatin1Char('/') + files.first());
        // 100 samples a second for 4 seconds give 400 rows, so nothing was cut short when the
        // reader of the progress lines went away.
        QCOMPARE(csv.rows.size(), 400);
        QCOMPARE(csv.firstBrokenRow(10), -1);
        QVERIFY(csv.endsWithLineFeed);
        sim.stop();
    }

    // A copy of the recorder with a plug-in folder beside it loads nothing from there.
    void pluginsBesideTheProgramAreNotLoaded()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("korvex4-record"));
        // QFile::copy() takes the permissions along, so the copy can be executed. It has to be a
        // copy: the plug-in folder must lie beside the program that runs, and the build folder
        // should stay as it is.
        QVERIFY(QFile::copy(QStringLiteral(KORVEX4_RECORD), program));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("plugins_NOX")));
        QVERIFY(QFile::copy(QStringLiteral(KORVEX4_STREAM_PLUGIN),
                            dir.filePath(QStringLiteral("plugins_NOX/")) + QFileInfo(KORVEX4_STREAM_PLUGIN).fileName()));
        // An old log could hold lines of earlier runs, and the search below must see only what
        // this run writes.
        QFile::remove(RecordLog::filePath());

        QProcess recorder;
        recorder.start(program, {QStringLiteral("--port"), dir.filePath(QStringLiteral("ttyNone"))});
        QVERIFY(recorder.waitForFinished(30000));
        // The missing port gives a quick end, and this status shows that the program got through
        // its start as far as looking for the device.
        QCOMPARE(recorder.exitCode(), int(RecordExit::NoDevice));
        QFile log(RecordLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        // Without this line the next check would prove nothing, since an empty log does not
        // mention a loaded plug-in either.
        QVERIFY(lines.contains("korvex4-record started:"));
        QVERIFY2(!lines.contains("Loaded plugin:"), lines.constData());
    }

    void sigtermMidRecordingClosesTheFileWhole()
    {
        QTemporaryDir dir;
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString out = dir.filePath(QStringLiteral("out"));
        // Both copies get the same list, so the second one differs from the first only in finding
        // the port in use. No --seconds is given: the recording ends by the signal alone.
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
        // The refused copy must not have disturbed the first one, which is still recording.
        QCOMPARE(recorder.state(), QProcess::Running);

        ::kill(pid_t(recorder.processId()), SIGTERM);
        QVERIFY(recorder.waitForFinished(20000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        // SIGTERM during a recording is a regular end with status Done, unlike the interrupt
        // before a recording, which gives Interrupted.
        QCOMPARE(recorder.exitCode(), int(RecordExit::Done));
        // Messages carry the program's name as prefix while progress lines do not, so this shows
        // that no error or warning was printed.
        QVERIFY2(!progress.contains(QStringLiteral("korvex4-record:")), qPrintable(progress));

        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        const QString path = out + QLatin1Char('/') + files.first();
        // The last line is taken, so the path has to be the final thing printed; it is what a
        // script would pick up.
        const QStringList stdoutLines =
            QString::fromLocal8Bit(recorder.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(stdoutLines.last(), QDir::toNativeSeparators(path));

        const RecordCsv csv = RecordCsv::read(path);
        QVERIFY(csv.valid);
        QCOMPARE(csv.header[1], QStringLiteral("Notes: stopped by SIGTERM"));
        QVERIFY(csv.endsWithLineFeed);
        QVERIFY(csv.rows.size() > 1000);
        // At 1000 samples a second the rows are 1 ms apart, with no gap up to the last row before
        // the signal.
        QCOMPARE(csv.firstBrokenRow(1), -1);

        // The simulator may notice the stop and the closed port slightly after the process has
        // ended, so both are polled and not read once.
        QTRY_VERIFY(!sim.isStreaming());
        QTRY_VERIFY(!sim.isClientOpen());
        sim.stop();
    }
};

QTEST_GUILESS_MAIN(TestRecordProgram)
#include "tst_record_program.moc"
