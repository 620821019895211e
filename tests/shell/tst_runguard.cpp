/*
 * Checks that a RunGuard key has one holder at a time, by setting guards in the test process and
 * helper processes built as RUNGUARD_HOLDER against each other. A helper prints one line saying
 * how its attempt went, then obeys "release" and "quit" on its standard input. Tests read that
 * line before the next contender starts, so the order of the attempts is fixed and no outcome
 * hangs on a race. The tests that take a guard do so under a fresh random key and share no state
 * through it.
 */
#include "RunGuard.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <unistd.h>

class TestRunGuard : public QObject
{
    Q_OBJECT

private:
    // The random part keeps a parallel run, or a process left over from an earlier one, from
    // holding the same key. Id128 gives 32 hex digits without braces or dashes.
    QString uniqueKey() const { return QStringLiteral("korvex4-test-") + QUuid::createUuid().toString(QUuid::Id128); }

    // Starts a holder process and waits until it reports that it holds the guard.
    void startHolder(QProcess& holder, const QString& key)
    {
        holder.start(QStringLiteral(RUNGUARD_HOLDER), {key});
        QVERIFY(holder.waitForStarted(5000));
        // The answer is the synchronisation point: a started process need not hold the guard yet,
        // and a test going on too early could take the key first.
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    }

    // A holder that takes the program's key for its own account and environment, as the program
    // does; answers "held" or "refused". uid: the account to run it under (-1: this one).
    QByteArray startProgramHolder(QProcess& holder, const QString& programKey, const QString& instance = {},
                                  int uid = -1)
    {
        // The variable is removed first, so that a value set in the shell that runs the tests
        // cannot change the key. An empty instance therefore means the account's own key.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(RunGuard::kInstanceVariable));
        if (!instance.isEmpty())
            environment.insert(QString::fromLatin1(RunGuard::kInstanceVariable), instance);
        holder.setProcessEnvironment(environment);
        if (uid >= 0) {
            // Runs in the child between fork and exec. Groups and gid must go before the uid,
            // because after setuid() the process no longer has the right to change them. If a step
            // fails, the child ends without printing, and the caller gets "no answer".
            holder.setChildProcessModifier([uid] {
                if (setgroups(0, nullptr) != 0 || setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0)
                    _exit(3);
            });
        }
        holder.start(QStringLiteral(RUNGUARD_HOLDER), {QStringLiteral("--program"), programKey});
        // Failure is returned as text because QVERIFY needs a void function; the caller's QCOMPARE
        // then shows it.
        if (!holder.waitForStarted(5000) || !holder.waitForReadyRead(5000))
            return "no answer";
        return holder.readLine().trimmed();
    }

    static void endHolder(QProcess& holder)
    {
        // Holders that have already ended are passed over, so callers can list refused and running
        // ones alike.
        if (holder.state() == QProcess::NotRunning)
            return;
        holder.write("quit\n");
        holder.waitForFinished(5000);
    }

private slots:
    // The split into "ab" and "c" also shows that the salt follows the key directly, with no
    // separator between them.
    void keysAreSha1OfKeyAndSalt()
    {
        // SHA-1 of "abc" is a well-known vector.
        QCOMPARE(RunGuard::keyHash(QStringLiteral("ab"), QStringLiteral("c")),
                 QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    }

    void keyNamesTheAccount()
    {
        QVERIFY(RunGuard::userKey(QStringLiteral("K"), QStringLiteral("alice"))
                != RunGuard::userKey(QStringLiteral("K"), QStringLiteral("bob")));
        qunsetenv(RunGuard::kInstanceVariable);
        const QString own = RunGuard::keyForThisProcess(QStringLiteral("K"));
        QVERIFY(own.startsWith(QStringLiteral("K")));
        QVERIFY(own != QStringLiteral("K"));
        // The variable's value takes the place of the account name in userKey(), so the result
        // must differ from the account's own key.
        qputenv(RunGuard::kInstanceVariable, "suite-42");
        QCOMPARE(RunGuard::keyForThisProcess(QStringLiteral("K")), RunGuard::userKey(QStringLiteral("K"), QStringLiteral("suite-42")));
        QVERIFY(RunGuard::keyForThisProcess(QStringLiteral("K")) != own);
        qunsetenv(RunGuard::kInstanceVariable);
    }

    // Two logins on one computer run a copy each; the same login still only one.
    void eachAccountRunsOneCopy()
    {
        if (geteuid() != 0)
            QSKIP("a second account needs root to start a process under it");
        const QString programKey = uniqueKey();
        constexpr int kNobody = 65534;
        QProcess mine;
        QCOMPARE(startProgramHolder(mine, programKey), QByteArray("held"));
        QProcess other;
        QCOMPARE(startProgramHolder(other, programKey, {}, kNobody), QByteArray("held"));
        QProcess mineAgain;
        // Both first holders are still alive here, so each repeated start meets its own account's
        // guard as well as the other account's.
        QCOMPARE(startProgramHolder(mineAgain, programKey), QByteArray("refused"));
        QProcess otherAgain;
        QCOMPARE(startProgramHolder(otherAgain, programKey, {}, kNobody), QByteArray("refused"));
        for (QProcess* holder : {&mine, &other, &mineAgain, &otherAgain})
            endHolder(*holder);
    }

    // A key of its own from the environment runs beside the account's copy, and beside another
    // key's; the same key twice does not.
    void instanceKeyRunsBesideTheAccountsCopy()
    {
        const QString programKey = uniqueKey();
        QProcess users;
        QCOMPARE(startProgramHolder(users, programKey), QByteArray("held"));
        QProcess suiteA;
        QCOMPARE(startProgramHolder(suiteA, programKey, QStringLiteral("suite-a")), QByteArray("held"));
        QProcess suiteB;
        QCOMPARE(startProgramHolder(suiteB, programKey, QStringLiteral("suite-b")), QByteArray("held"));
        QProcess suiteAAgain;
        QCOMPARE(startProgramHolder(suiteAAgain, programKey, QStringLiteral("suite-a")), QByteArray("refused"));
        for (QProcess* holder : {&users, &suiteA, &suiteB, &suiteAAgain})
            endHolder(*holder);
    }

    void secondGuardIsRefusedWhileFirstHolds()
    {
        const QString key = uniqueKey();
        QProcess holder;
        startHolder(holder, key);

        RunGuard second(key);
        QVERIFY(second.isAnotherRunning());
        QVERIFY(!second.tryToRun());
        QCOMPARE(second.lastOutcome(), RunGuard::Outcome::AnotherRunning);

        holder.write("quit\n");
        QVERIFY(holder.waitForFinished(5000));
        // A refusal is not final: the same guard object gets the key once the holder has gone.
        QVERIFY(second.tryToRun());
    }

    // SIGKILL cannot be caught, so the holder has no chance to release anything itself. Waiting
    // for its end first makes sure the next guard meets a dead holder, not a dying one.
    void killedHolderDoesNotBlockTheNextStart()
    {
        const QString key = uniqueKey();
        QProcess holder;
        startHolder(holder, key);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(5000));

        RunGuard next(key);
        QVERIFY(next.tryToRun());
        QCOMPARE(next.lastOutcome(), RunGuard::Outcome::Running);
    }

    void releasedHolderLetsANewCopyStartWhileStillRunning()
    {
        const QString key = uniqueKey();
        QProcess holder;
        startHolder(holder, key);
        holder.write("release\n");
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("released"));

        RunGuard next(key);
        QVERIFY(next.tryToRun());
        // The old copy is still alive but no longer counts.
        QCOMPARE(holder.state(), QProcess::Running);
        holder.write("quit\n");
        QVERIFY(holder.waitForFinished(5000));
    }

    void holderIsNotAnotherToItself()
    {
        RunGuard guard(uniqueKey());
        QVERIFY(guard.tryToRun());
        // Holding the key oneself must not read as another copy running.
        QVERIFY(!guard.isAnotherRunning());
        guard.release();
        guard.release(); // a second release does nothing
        QVERIFY(guard.tryToRun());
    }
};

QTEST_GUILESS_MAIN(TestRunGuard)
#include "tst_runguard.moc"
