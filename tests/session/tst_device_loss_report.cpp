// What the window says about a silent or lost device, without the window: the state for each
// session situation, its texts, the gaps a recording reports and what an interruption leaves.
#include "session/DeviceLossReport.h"

#include <QTest>

namespace {

using State = DeviceLossReport::State;

// 18:39:04 local time, the last batch of the cases below.
QDateTime lastBatch()
{
    // Without a time zone argument this is local time. The tests pass it on as UTC and expect
    // 18:39:04 in the texts, so the report has to convert back, whatever zone the machine is in.
    return QDateTime(QDate(2027, 1, 4), QTime(18, 39, 4));
}

} // namespace

// The current time is handed to the report as an argument, so silences of seconds or minutes are
// tested without waiting for them.
class TestDeviceLossReport : public QObject
{
    Q_OBJECT

private slots:
    void stateFollowsTheSession_data()
    {
        QTest::addColumn<int>("silenceMs");      // -1: no batch yet
        QTest::addColumn<QString>("before");     // c port closed, i interrupted, e search ended
        QTest::addColumn<QString>("session");    // u link up, r reopening, c connected, d user disconnected
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("seconds");

        QTest::newRow("flowing") << 500 << "" << "uc" << int(State::Flowing) << 0;
        QTest::newRow("no batch yet") << -1 << "" << "uc" << int(State::Flowing) << 0;
        // Seconds are cut, not rounded: 5400 ms gives 5.
        QTest::newRow("silent") << 5400 << "" << "uc" << int(State::Silent) << 5;
        // The same silence as above, but without c the state is Reconnecting instead of Silent.
        QTest::newRow("silent, window counts the device gone") << 5400 << "" << "u" << int(State::Reconnecting) << 5;
        // A reopening link counts as reconnecting at once, although the last batch is only 500 ms
        // old.
        QTest::newRow("link reopening") << 500 << "" << "urc" << int(State::Reconnecting) << 0;
        // A closed port leads to Reconnecting only together with an interruption; the next row has
        // the closed port alone and stays Flowing.
        QTest::newRow("port closed in an interruption") << 3000 << "ci" << "uc" << int(State::Reconnecting) << 3;
        QTest::newRow("port closed, no interruption") << 500 << "c" << "uc" << int(State::Flowing) << 0;
        // With the link down and no reopening, a long silence is not reported as a loss.
        QTest::newRow("no session") << 5400 << "" << "c" << int(State::Idle) << 0;
        QTest::newRow("search ended") << 9000 << "e" << "" << int(State::SearchEnded) << 0;
        // A link that is up with fresh data outweighs the ended search.
        QTest::newRow("search ended, device back") << 500 << "e" << "uc" << int(State::Flowing) << 0;
        // The user's disconnect turns an ended search into Idle, so no loss is shown for it.
        QTest::newRow("search ended, user disconnected") << 9000 << "e" << "d" << int(State::Idle) << 0;
    }
    void stateFollowsTheSession()
    {
        QFETCH(int, silenceMs);
        QFETCH(QString, before);
        QFETCH(QString, session);
        QFETCH(int, state);
        QFETCH(int, seconds);

        DeviceLossReport report;
        const QDateTime last = lastBatch().toUTC();
        // For -1 no batch is reported at all, and the clock below then stands at the reference
        // time itself.
        if (silenceMs >= 0)
            report.batchArrived(last);
        if (before.contains(QLatin1Char('i')))
            report.markInterrupted();
        // Has to come after batchArrived(), because a batch ends the searched-and-stopped state
        // again.
        if (before.contains(QLatin1Char('e')))
            report.searchEnded(false);
        report.setPortOpen(!before.contains(QLatin1Char('c')));

        DeviceLossReport::Session now;
        now.linkUp = session.contains(QLatin1Char('u'));
        now.reopening = session.contains(QLatin1Char('r'));
        now.deviceConnected = session.contains(QLatin1Char('c'));
        now.userDisconnected = session.contains(QLatin1Char('d'));
        report.update(now, last.addMSecs(qMax(silenceMs, 0)));
        QCOMPARE(report.state(), state);
        QCOMPARE(report.silenceSeconds(), seconds);
        // Exactly these two states count as an interrupted stream; SearchEnded does not.
        QCOMPARE(report.isStreamInterrupted(), state == State::Silent || state == State::Reconnecting);
        // Told again with nothing new: no change to report.
        QVERIFY(!report.update(now, last.addMSecs(qMax(silenceMs, 0))));
    }

    void textsSayWhatIsTrue_data()
    {
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<bool>("portClosed");
        QTest::addColumn<bool>("portAbsent");
        QTest::addColumn<bool>("searchEnded");
        QTest::addColumn<bool>("seeking");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("age");

        QTest::newRow("flowing") << 500 << false << false << false << false << QString() << QString();
        QTest::newRow("silent") << 7000 << false << false << false << false
                                << QStringLiteral("No data from the device for 7 s") << QStringLiteral("7 s ago");
        // The two texts differ on purpose: 75 s reads as 1 min 15 s in the message but stays 75 s
        // in the sample age.
        QTest::newRow("lost, port closed") << 75000 << true << false << false << true
                                           << QStringLiteral("Device lost at 18:39:04 - looking for it (unplugged?)\n"
                                                             "1 min 15 s ago")
                                           << QStringLiteral("75 s ago");
        // The report still holds the port as open here. The absence passed to text() is enough for
        // "unplugged?".
        QTest::newRow("lost, port absent") << 3000 << false << true << false << true
                                           << QStringLiteral("Device lost at 18:39:04 - looking for it (unplugged?)\n"
                                                             "3 s ago")
                                           << QStringLiteral("3 s ago");
        // Port neither closed nor absent, so the guess changes to a device that does not answer.
        QTest::newRow("lost, port present") << 3000 << false << false << false << true
                                            << QStringLiteral("Device lost at 18:39:04 - looking for it (not "
                                                              "answering?)\n3 s ago")
                                            << QStringLiteral("3 s ago");
        // Once the search has ended, the age of the last sample is empty.
        QTest::newRow("search ended") << 9000 << false << false << true << false
                                      << QStringLiteral("Device lost at 18:39:04 - the search for it has stopped.\n"
                                                        "Check the cable and the device's power, then press Connect.")
                                      << QString();
    }
    void textsSayWhatIsTrue()
    {
        QFETCH(int, silenceMs);
        QFETCH(bool, portClosed);
        QFETCH(bool, portAbsent);
        QFETCH(bool, searchEnded);
        QFETCH(bool, seeking);
        QFETCH(QString, text);
        QFETCH(QString, age);

        DeviceLossReport report;
        const QDateTime last = lastBatch().toUTC();
        report.batchArrived(last);
        // Set in every row, the flowing one too, where an interruption mark alone must not produce
        // a text.
        report.markInterrupted();
        report.setPortOpen(!portClosed);
        if (searchEnded)
            report.searchEnded(false);
        DeviceLossReport::Session session;
        // An ended search is told with link and device both gone, as a link that is up with a
        // recent batch would read as Flowing.
        session.linkUp = !searchEnded;
        session.reopening = seeking;
        session.deviceConnected = !searchEnded;
        report.update(session, last.addMSecs(silenceMs));
        QCOMPARE(report.text(portAbsent), text);
        QCOMPARE(report.lastSampleAgeText(), age);
    }

    void durationReadsInTheLargestUnits_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // The rows sit on both sides of each unit change: 59 and 60 s, 3599 and 3600 s.
        QTest::newRow("0") << 0 << QStringLiteral("0 s ago");
        QTest::newRow("59") << 59 << QStringLiteral("59 s ago");
        QTest::newRow("60") << 60 << QStringLiteral("1 min 0 s ago");
        QTest::newRow("3599") << 3599 << QStringLiteral("59 min 59 s ago");
        QTest::newRow("3600") << 3600 << QStringLiteral("1 h 0 min ago");
        // From an hour on the seconds are dropped, and hours are not turned into days: 173105 s is
        // 48 h, 5 min and 5 s, shown as 48 h 5 min.
        QTest::newRow("2 days") << 2 * 86400 + 305 << QStringLiteral("48 h 5 min ago");
    }
    void durationReadsInTheLargestUnits()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(DeviceLossReport::durationText(seconds), text);
    }

    // A silence of the stall threshold or longer is a gap from the batch before it; a batch
    // ends the search, and the interruption is told once.
    void batchesAndInterruptions()
    {
        DeviceLossReport report;
        const QDateTime last = lastBatch().toUTC();
        // The first batch has none before it, so there is no gap to return.
        QVERIFY(!report.batchArrived(last).isValid());
        QVERIFY(!report.batchArrived(last.addMSecs(1500)).isValid());
        // Asks about a gap without delivering a batch: 2000 ms after the batch at 1500 ms, the gap
        // starts at that batch.
        QCOMPARE(report.gapSince(last.addMSecs(1500 + 2000)), lastBatch().addMSecs(1500));
        // The silence is now 2500 ms, and the start is unchanged, so the question above did not
        // move the last batch.
        QCOMPARE(report.batchArrived(last.addMSecs(1500 + 2500)), lastBatch().addMSecs(1500));
        QCOMPARE(report.lastBatchAt(), lastBatch().addMSecs(4000));

        report.markPortLost();
        report.markInterrupted();
        QVERIFY(report.isInterrupted());
        const DeviceLossReport::Interruption ended = report.dataReturned();
        // The loss is dated to the last batch, at 4000 ms, not to the moment the interruption was
        // marked.
        QCOMPARE(ended.lostAt, lastBatch().addMSecs(4000));
        QVERIFY(ended.portLost);
        QVERIFY(!report.isInterrupted());
        // dataReturned() clears what it hands out, so a second call carries no port loss.
        QVERIFY(!report.dataReturned().portLost);

        DeviceLossReport::Session gone;
        report.searchEnded(false);
        report.update(gone, last.addSecs(60));
        QCOMPARE(report.state(), int(State::SearchEnded));
        report.batchArrived(last.addSecs(61));
        report.update(gone, last.addSecs(61));
        // The batch has cleared the ended search, so the same session that gave SearchEnded now
        // gives Idle.
        QCOMPARE(report.state(), int(State::Idle));

        // The user's own end of the session is no ended search; a new connection forgets the batch.
        report.searchEnded(true);
        report.update(gone, last.addSecs(62));
        QCOMPARE(report.state(), int(State::Idle));
        report.clear(true);
        QVERIFY(!report.lastBatchAt().isValid());
    }
};

QTEST_GUILESS_MAIN(TestDeviceLossReport)
#include "tst_device_loss_report.moc"
