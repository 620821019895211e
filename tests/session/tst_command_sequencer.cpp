/*
 * Checks the order and timing in which a CommandSequencer hands frames to its sender. Each test
 * builds a sequencer on a sender that records the frame with the elapsed time, queues steps, and
 * compares the recorded list. Pauses end only while an event loop runs, so what is compared before
 * a wait was sent synchronously.
 */
#include "session/CommandSequencer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestCommandSequencer : public QObject
{
    Q_OBJECT

    struct Sent
    {
        QByteArray frame;
        qint64 atMs;
    };

private slots:
    void init()
    {
        m_sent.clear();
        m_clock.start();
    }

    void idleStepsRunAtOnceUpToTheFirstPause()
    {
        CommandSequencer sequencer(sender());
        sequencer.send("A").send("B").wait(50).send("C");
        // No event loop has run yet, so A and B must have left inside the send() calls themselves.
        QCOMPARE(frames(), (QList<QByteArray>{"A", "B"}));
        QVERIFY(sequencer.isBusy());
        // Creating the spy after queueing loses nothing: the pause cannot end, and idle cannot
        // fire, before wait() runs the event loop.
        QSignalSpy idle(&sequencer, &CommandSequencer::idle);
        QVERIFY(idle.wait(2000));
        QCOMPARE(frames(), (QList<QByteArray>{"A", "B", "C"}));
        // Only the lower bound is checked, because a busy machine may deliver the timer late.
        QVERIFY(m_sent[2].atMs - m_sent[1].atMs >= 50);
        QVERIFY(!sequencer.isBusy());
    }

    void laterCommandsQueueBehindAPause()
    {
        CommandSequencer sequencer(sender());
        sequencer.send("STOP").wait(40).send("SETTINGS").wait(60).send("DOWNLOAD");
        // A command sent by someone else meanwhile must not overtake the handshake.
        sequencer.send("RANGE");
        QSignalSpy idle(&sequencer, &CommandSequencer::idle);
        QVERIFY(idle.wait(2000));
        // DOWNLOAD leaves at least 40 + 60 ms after STOP, and RANGE, though queued without a pause
        // of its own, only after it.
        QCOMPARE(frames(), (QList<QByteArray>{"STOP", "SETTINGS", "DOWNLOAD", "RANGE"}));
        QVERIFY(m_sent[1].atMs - m_sent[0].atMs >= 40);
        QVERIFY(m_sent[2].atMs - m_sent[1].atMs >= 60);
    }

    void stepsOfACallRunBeforeTheQueuedOnes()
    {
        CommandSequencer sequencer(sender());
        sequencer.send("1").wait(10);
        // By the time this runs, "3" is already queued. The steps added here go in front of it, so
        // the 20 ms pause holds back "3" as well.
        sequencer.call([&sequencer] {
            sequencer.send("2a");
            sequencer.wait(20);
            sequencer.send("2b");
        });
        sequencer.send("3");
        QSignalSpy idle(&sequencer, &CommandSequencer::idle);
        QVERIFY(idle.wait(2000));
        QCOMPARE(frames(), (QList<QByteArray>{"1", "2a", "2b", "3"}));
        QVERIFY(m_sent[2].atMs - m_sent[1].atMs >= 20);
    }

    void asyncWaitHoldsTheNextSteps()
    {
        CommandSequencer sequencer(sender());
        CommandSequencer::Action finish;
        // The callback only stores done, so the step stays open and "after" is held until finish()
        // is called.
        sequencer.send("before").callAsync([&finish](CommandSequencer::Action done) { finish = done; }).send("after");
        QCOMPARE(frames(), (QList<QByteArray>{"before"}));
        QVERIFY(finish);
        finish();
        QCOMPARE(frames(), (QList<QByteArray>{"before", "after"}));

        // A wait that ends inside its own call goes straight on.
        sequencer.callAsync([](CommandSequencer::Action done) { done(); }).send("sync");
        QCOMPARE(frames().last(), QByteArray("sync"));
        QVERIFY(!sequencer.isBusy());
    }

    // The steps behind a condition go on once it holds, or after its timeout when it never does.
    void waitUntilHoldsTheNextSteps()
    {
        CommandSequencer sequencer(sender());
        bool ready = false;
        // QTRY_COMPARE gives up after 5 s by default, so with a limit of 10000 ms only the
        // condition can release "ready" in time.
        sequencer.waitUntil([&ready] { return ready; }, 10000, 5).send("ready");
        QTest::qWait(30);
        QVERIFY(frames().isEmpty());
        ready = true;
        QTRY_COMPARE(frames(), (QList<QByteArray>{"ready"}));

        sequencer.waitUntil([] { return false; }, 40, 5).send("timed out");
        QVERIFY(sequencer.isBusy());
        QTRY_COMPARE(frames().last(), QByteArray("timed out"));
        // The first frame, "ready", left before the second wait began, so the difference covers
        // its whole 40 ms limit.
        QVERIFY(m_sent.last().atMs - m_sent.first().atMs >= 40);
    }

    void cancelDropsPendingSteps()
    {
        CommandSequencer sequencer(sender());
        CommandSequencer::Action finish;
        sequencer.send("A").wait(30).send("B");
        sequencer.cancel();
        QVERIFY(!sequencer.isBusy());
        sequencer.callAsync([&finish](CommandSequencer::Action done) { finish = done; }).send("C");
        sequencer.cancel();
        sequencer.send("D");
        finish();   // the cancelled wait ending late changes nothing
        // Longer than the 30 ms pause, so a B that survived the cancel would show up in the list.
        QTest::qWait(60);
        QCOMPARE(frames(), (QList<QByteArray>{"A", "D"}));

        // Cancelling from a call step drops what it appended before and what was queued.
        sequencer.wait(5).call([&sequencer] {
            sequencer.send("E");
            sequencer.cancel();
            // Added after the cancel, so it is kept, while E and the queued G are gone.
            sequencer.send("F");
        });
        sequencer.send("G");
        QSignalSpy idle(&sequencer, &CommandSequencer::idle);
        QVERIFY(idle.wait(2000));
        QCOMPARE(frames(), (QList<QByteArray>{"A", "D", "F"}));
    }

private:
    CommandSequencer::Sender sender()
    {
        // The lambda uses the test object's list and clock, which outlive the sequencers local to
        // each test.
        return [this](const QByteArray& frame) { m_sent.append({frame, m_clock.elapsed()}); };
    }

    QList<QByteArray> frames() const
    {
        QList<QByteArray> result;
        for (const Sent& s : m_sent)
            result.append(s.frame);
        return result;
    }

    QList<Sent> m_sent;
    QElapsedTimer m_clock;
};

QTEST_GUILESS_MAIN(TestCommandSequencer)
#include "tst_command_sequencer.moc"
