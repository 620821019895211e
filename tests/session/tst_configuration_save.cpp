// A save to permanent memory without the window or a port: how it ends for each way the link's
// queue drains or the port goes, and what the read-back must hold; and how long a configuration
// transfer is waited for.
#include "link/Protocol.h"
#include "session/CommandSequencer.h"
#include "session/ConfigurationAttempts.h"
#include "session/ConfigurationSave.h"
#include "session/SessionTiming.h"

#include <QSignalSpy>
#include <QTest>

// The port and the link's queue are replaced by two callbacks, and the sender by one that records
// or drops the frames, so each row can script what a save sees.
class TestConfigurationSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The timing is shared by the whole process and must be in place before a save starts.
        // With a 2 ms poll and a limit of 3, even a save that never drains ends within
        // milliseconds.
        SessionTiming fast;
        fast.uploadStopMs = 0;
        fast.saveSettingsMs = 0;
        fast.drainPollMs = 2;
        fast.drainPollLimit = 3;
        fast.readBackDelayMs = 5;
        SessionTiming::setForTesting(fast);
    }
    // Puts the default timing back, as the short values would otherwise stay in force.
    void cleanupTestCase() { SessionTiming::setForTesting(SessionTiming()); }

    void endsAsTheLinkDrains_data()
    {
        // Each look at the link takes the next value; the last one stays.
        QTest::addColumn<QList<int>>("pending");
        QTest::addColumn<QList<bool>>("portOpen");
        QTest::addColumn<QString>("end");   // "read back", or the failure and whether the link is reset

        QTest::newRow("sent at once") << QList<int>{0} << QList<bool>{true} << "read back";
        // The zero is the fourth value, so the save has to keep looking that long even with
        // drainPollLimit at 3.
        QTest::newRow("sent after three polls") << QList<int>{40, 20, 8, 0} << QList<bool>{true} << "read back";
        // The single 40 stays for good, so the polls run out. The port is still open, and the link
        // is kept.
        QTest::newRow("never sent") << QList<int>{40} << QList<bool>{true}
                                    << "Save to permanent memory could not be verified.\nPlease try again. / keep";
        // The port is open at the first look and closed at the next, with bytes still pending:
        // this is the case that resets the link.
        QTest::newRow("port closed while sending")
            << QList<int>{40} << QList<bool>{true, false}
            << "Connection lost while saving to permanent memory.\nPlease reconnect and save again. / reset";
        // Nothing is pending any more when the port goes, so the failure has the same text but
        // leaves the link alone.
        QTest::newRow("port closed before the read-back")
            << QList<int>{0} << QList<bool>{true, false}
            << "Connection lost while saving to permanent memory.\nPlease reconnect and save again. / keep";
    }
    void endsAsTheLinkDrains()
    {
        QFETCH(QList<int>, pending);
        QFETCH(QList<bool>, portOpen);
        QFETCH(QString, end);

        QList<QByteArray> sent;
        CommandSequencer sequencer([&sent](const QByteArray& frame) { sent.append(frame); });
        // Takes values from the front but leaves the last one in place, so the list never runs
        // empty however often the save looks.
        auto next = [](auto& values) { return values.size() > 1 ? values.takeFirst() : values.first(); };
        ConfigurationSave save(
            sequencer, [&] { return next(portOpen); }, [&] { return next(pending); });
        QSignalSpy readBack(&save, &ConfigurationSave::readBackWanted);
        QSignalSpy failed(&save, &ConfigurationSave::failed);
        QSignalSpy busy(&save, &ConfigurationSave::busy);

        // The callback queues a frame of its own while the save's sequence is running. It has to
        // come out between SETTINGS and the store command, as the list below shows.
        save.start([&sequencer] {
            sequencer.send("block");
            return ConfigurationBlock();
        });
        QTRY_VERIFY(readBack.count() + failed.count() > 0);
        // Gives a second, wrong outcome time to arrive, since exactly one signal may end the
        // sending phase.
        QTest::qWait(20);
        QCOMPARE(readBack.count() + failed.count(), 1);
        // The same frames go out in every row, failures included. The rows differ only in how the
        // wait after them ends.
        QCOMPARE(sent, (QList<QByteArray>{Protocol::frameSTOP(), Protocol::frameSETTINGS(), "block",
                                          Protocol::downloadConfig(Protocol::kConfigStore), Protocol::frameMEAS(),
                                          Protocol::frameSTART()}));
        if (end == QLatin1String("read back")) {
            QCOMPARE(busy.count(), 1);
            QCOMPARE(busy.first().first().toString(), QStringLiteral("Verifying configuration (read-back)..."));
            QVERIFY(save.isVerifying());
        } else {
            // Joins the message and the reset flag of the signal into the form used by the end
            // column.
            QCOMPARE(failed.first().at(0).toString() + (failed.first().at(1).toBool() ? " / reset" : " / keep"), end);
            QVERIFY(!save.isVerifying());
        }
    }

    // Only the slots that are compared after a save decide it.
    void readBackHoldsWhatWasSent()
    {
        CommandSequencer sequencer([](const QByteArray&) {});
        // An open port with nothing pending takes the save straight to the read-back.
        ConfigurationSave save(sequencer, [] { return true; }, [] { return 0; });
        ConfigurationBlock block;
        block.setInteger(ConfigurationBlock::kRateSlot, 5);
        block.setInteger(ConfigurationBlock::kRangeSlot + 1, 3);
        save.start([block] { return block; });
        QTRY_VERIFY(save.isVerifying());

        ConfigurationBlock readBack = block;
        // The device ID was not set in the block that was sent, yet a different one must not fail
        // the save.
        readBack.setInteger(ConfigurationBlock::kDeviceIdSlot, 77);
        QVERIFY(save.finishVerify(readBack));
        QVERIFY(!save.isVerifying());
        // The second range slot now holds 2 where 3 was sent, which is enough to fail.
        readBack.setInteger(ConfigurationBlock::kRangeSlot + 1, 2);
        QVERIFY(!save.finishVerify(readBack));
        save.cancel();
        QVERIFY(!save.isVerifying());
    }

    void transferAttemptsAreBounded_data()
    {
        QTest::addColumn<qint64>("silenceMs");
        QTest::addColumn<int>("extensions");
        QTest::newRow("bytes still arriving") << qint64(100) << 3;
        QTest::newRow("no byte yet") << qint64(-1) << 0;
        // The silence equals the 500 ms limit and gets no extension: it has to be shorter than the
        // limit.
        QTest::newRow("quiet for too long") << qint64(500) << 0;
    }
    void transferAttemptsAreBounded()
    {
        QFETCH(qint64, silenceMs);
        QFETCH(int, extensions);
        ConfigurationAttempts attempts;
        // The second round shows that restart() gives back both the extensions and the retries.
        for (int round = 0; round < 2; ++round) {
            int granted = 0;
            // The bound of 10 ends the loop even if extensions were granted without limit; the
            // comparison then fails instead of hanging.
            while (granted < 10 && attempts.takeExtension(silenceMs, 500))
                ++granted;
            QCOMPARE(granted, extensions);
            for (int retry = 0; retry < ConfigurationAttempts::kRetryLimit; ++retry)
                QVERIFY(attempts.takeRetry(QStringLiteral("test")));
            QVERIFY(!attempts.takeRetry(QStringLiteral("test")));
            // A new transfer has all of them again.
            attempts.restart();
        }
    }
};

QTEST_GUILESS_MAIN(TestConfigurationSave)
#include "tst_configuration_save.moc"
