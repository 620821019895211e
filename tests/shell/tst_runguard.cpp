/*
 * Tests RunGuard both alone and against a second process that takes the guard for the same key.
 * The holder program is steered over its pipes: the tests write words to its standard input and
 * read one-line replies. Its "held" line must arrive before a test builds its own guard, or the
 * two processes would race for the key. Each test then ends, kills or keeps the holder and asks
 * what a newcomer may do.
 */
#include "RunGuard.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <csignal>

class TestRunGuard : public QObject
{
    Q_OBJECT

private:
    // Every call returns a different key, so a test that needs the holder and its own guard to
    // meet calls this once and passes the same string to both.
    QString uniqueKey() const { return QStringLiteral("korvex4-test-") + QUuid::createUuid().toString(QUuid::Id128); }

    // Starts a holder process and waits until it reports that it holds the guard.
    void startHolder(QProcess& holder, const QString& key)
    {
        holder.start(QStringLiteral(RUNGUARD_HOLDER), {key});
        QVERIFY(holder.waitForStarted(5000));
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    }

private slots:
    void keysAreSha1OfKeyAndSalt()
    {
        // SHA-1 of "abc" is a well-known vector.
        QCOMPARE(RunGuard::keyHash(QStringLiteral("ab"), QStringLiteral("c")),
                 QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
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
        // The refused object is asked again, so a refusal must not be final: the same guard
        // succeeds once the holder has exited.
        QVERIFY(second.tryToRun());
    }

    void killedHolderDoesNotBlockTheNextStart()
    {
        const QString key = uniqueKey();
        QProcess holder;
        startHolder(holder, key);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(5000));

        // SIGKILL runs no destructor in the holder, so whatever it left behind must not count
        // against this guard.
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
        QVERIFY(!guard.isAnotherRunning());
        guard.release();
        guard.release(); // a second release does nothing
        QVERIFY(guard.tryToRun());
    }
};

QTEST_GUILESS_MAIN(TestRunGuard)
#include "tst_runguard.moc"
