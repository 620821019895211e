// Starts the real program (offscreen) to check what only a whole process shows: the
// single-instance rule, the log file and the orderly end. The copies started here take a
// single-instance key of their own, so the test runs beside the user's own copy.
#include "MessageHandlerNOX.h"
#include "RunGuard.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QUuid>
#include <QtTest>

#include <csignal>

namespace {
QString readLog()
{
    // A log that cannot be opened reads as an empty string, so polling before the program has
    // created it simply finds no match and tries again.
    QFile file(MessageHandlerNOX::logFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The program's start and end (longer in a sanitized build, see CMakeLists.txt).
constexpr int kProgramWaitMs = 30000 * KORVEX4_TEST_TIME_FACTOR;

// The text stops before the build value, so it matches whatever build is being tested.
const QString kStartedLine = QStringLiteral("| Info     | GUI: KORVEX-4 started - version \"4.00\" - build ");
} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private:
    void startProgram(QProcess& program)
    {
        // A log left by an earlier run already holds the started line and would satisfy the wait
        // below before this copy had written anything.
        QFile::remove(MessageHandlerNOX::logFilePath());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(KORVEX4_PROGRAM), {});
        QVERIFY(program.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains(kStartedLine), kProgramWaitMs);
    }

private slots:
    void initTestCase()
    {
        // Children started without an environment of their own inherit this variable, so the
        // copies in this run compete with each other. The random part keeps two simultaneous test
        // runs apart.
        qputenv(RunGuard::kInstanceVariable, "tst_program-" + QUuid::createUuid().toByteArray(QUuid::Id128));
    }

    void runsBesideTheUsersOwnCopy()
    {
        // The user's own copy holds the account's key (or already does, when one runs).
        QProcess users;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without the variable set in initTestCase, the holder derives its key as an ordinary copy
        // of this account would.
        environment.remove(QString::fromLatin1(RunGuard::kInstanceVariable));
        users.setProcessEnvironment(environment);
        users.start(QStringLiteral(RUNGUARD_HOLDER), {QStringLiteral("--program"), QString::fromLatin1(RunGuard::kProgramKey)});
        QVERIFY(users.waitForStarted(5000));
        // The holder answers only after trying the key, so waiting here settles who has it before
        // the program starts.
        QVERIFY(users.waitForReadyRead(5000));
        const QByteArray answer = users.readLine().trimmed();
        // Either answer will do: "held" means the holder took the key, "refused" that another
        // process already had it.
        QVERIFY2(answer == "held" || answer == "refused", answer.constData());

        QProcess program;
        startProgram(program);
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(kProgramWaitMs));
        QCOMPARE(program.exitCode(), 0);
        users.write("quit\n");
        QVERIFY(users.waitForFinished(5000));
    }

    void storedTurkishIsLoadedBeforeTheWindow()
    {
        QDir().mkpath(AppPaths::configurationFolder());
        {
            // The inner scope matters: the QSettings destructor writes pending changes to disk, so
            // the value is in the file before the program starts.
            QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("float/appLanguage"), 1);
        }
        QProcess program;
        startProgram(program);
        // The language is applied after the controller's start-up line.
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains(QStringLiteral("| Info     | Turkish language loaded. \n")), kProgramWaitMs);
        const QString log = readLog();
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains(QStringLiteral("| Info     | Theme singleton loaded \n")), kProgramWaitMs);
        const QString withWindow = readLog();
        // Both waits have passed, so neither index is -1 and the comparison really is between two
        // positions.
        QVERIFY(withWindow.indexOf(QStringLiteral("Turkish language loaded.")) <
                withWindow.indexOf(QStringLiteral("Theme singleton loaded")));
        QVERIFY(!log.contains(QStringLiteral("Failed to load language package!")));
        QVERIFY(!log.contains(QStringLiteral("Translation update failed")));
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(kProgramWaitMs));
        QCOMPARE(program.exitCode(), 0);
        // Later tests should not start with the stored language.
        QFile::remove(AppPaths::settingsFile());
    }

    void secondCopyEndsAtOnceAndLeavesTheLogAlone()
    {
        QProcess first;
        startProgram(first);
        const QString before = readLog();

        QProcess second;
        // Started directly because startProgram would delete the first copy's log and wait for a
        // started line that this copy must not write.
        second.start(QStringLiteral(KORVEX4_PROGRAM), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // A prefix is compared, not the whole text, since the first copy may still append. A
        // truncated or replaced log would fail here, and a second started line would raise the
        // count below to 2.
        QVERIFY(readLog().startsWith(before));
        QCOMPARE(readLog().count(kStartedLine), 1);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(kProgramWaitMs));
        QCOMPARE(first.exitCode(), 0);
        // Read after the exit, so the closing lines are included.
        const QString log = readLog();
        QVERIFY(log.contains(QStringLiteral("| Info     | Starting onExitGUIHandler... \n")));
        QVERIFY(log.contains(QStringLiteral("| Info     | Finalizing the closing process... \n")));
        QVERIFY(!log.contains(QStringLiteral("DTOR --> MessageHandlerNOX")));
    }

    // SIGKILL cannot be caught, so the first copy gets no chance to release its key, and the next
    // start has to cope with whatever remains.
    void killedCopyDoesNotBlockTheNextStart()
    {
        QProcess first;
        startProgram(first);
        ::kill(pid_t(first.processId()), SIGKILL);
        // The first process must be gone before the next start, or a refusal could come from a
        // copy still alive.
        QVERIFY(first.waitForFinished(10000));

        QProcess next;
        startProgram(next);
        QCOMPARE(next.state(), QProcess::Running);
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(kProgramWaitMs));
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
