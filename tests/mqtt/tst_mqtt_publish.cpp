// The publisher against Debian's mosquitto on loopback, fed 1000 samples a second: a broker
// that goes away in the middle, a program that starts while the broker is down and one that
// starts again with a spool waiting, logins and certificates the broker refuses, and a spool
// that reaches its bound. A persistent subscriber must end with every sample once, in order.
// A backlog reaches a subscriber of a broker with every limit at its default, and a full disk
// leaves a gap in the sequence that is counted and told.
#include "LogCapture.h"
#include "MqttSampleSource.h"
#include "MqttTestBroker.h"

#include "SmallDisk.h"

#include "MqttConstants.h"
#include "MqttSampleFeed.h"
#include "plugins/websocketstream/StreamMessage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>

namespace {

// Topics are formed by appending to this with no separator, so it must not end in a slash; the
// suffixes "/samples" and "/status" used below bring their own.
constexpr char kPrefix[] = "lab/korvex-test";
// An upper limit for draining a whole backlog. The QTRY macros poll and go on as soon as the
// condition holds, so a long limit costs time only when a test fails.
constexpr int kDeliveryTimeoutMs = 60000;
// The outage whose backlog a broker as installed must pass on: 2,400 messages. Sent at once, a
// broker drops everything beyond what it keeps for a subscriber (1,000 queued, 20 in flight)
// and what the subscriber took meanwhile (a few hundred): loss starts near the 1,100th message.
constexpr int kOutageS = 120;

// At present-day epoch seconds neighbouring doubles lie about 0.24 microseconds apart, so a time
// that went through JSON need not come back bit for bit. Two microseconds allow for that and still
// tell neighbours apart: samples are one millisecond apart, 500 times the tolerance.
bool sameTime(double aSent, double aReceived)
{
    return std::abs(aSent - aReceived) < 2e-6;
}

// The plainest target: no login and no TLS. Tests that need either take this one and set the
// remaining fields before they start the feed.
MqttTarget anonymousTarget(quint16 aPort)
{
    MqttTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = aPort;
    target.topicPrefix = QLatin1String(kPrefix);
    return target;
}

// Names only, without the folder. A folder that does not exist gives an empty list too, just as a
// drained spool does.
QStringList segmentFiles(const QString& aFolder)
{
    return QDir(aFolder).entryList({QStringLiteral("*.seg")}, QDir::Files);
}

} // namespace

// Qt Test runs each private slot as a test of its own, except init(), which it calls before every
// test and every data row, and the slots ending in _data, which supply the rows. The tests share
// nothing but m_folder, so they can run singly or in any order.
class TestMqttPublish : public QObject
{
    Q_OBJECT

    // Every sample the source gave, once and in order, with consecutive sequence numbers
    // from the first (or from aFirstKept when the spool dropped the ones before it).
    static void verifyEverySample(const MqttTestSubscriber& aSubscriber, const QList<double>& aFed,
                                  qsizetype aFirstKept = 0)
    {
        // Works on one copy taken here, so the checks below all see the same state. A failing
        // check returns from this helper only: the test is marked as failed, but its caller runs
        // on.
        const MqttTestSubscriber::Samples got = aSubscriber.samples();
        QVERIFY2(got.problem.isEmpty(), qPrintable(got.problem));
        QVERIFY(!got.sequences.isEmpty());
        // Compares neighbours and not absolute numbers, because the first number depends on what
        // the spool dropped. 41, 42, 43 passes; 41, 43 fails as a gap and 41, 41 as a repeat.
        for (qsizetype i = 1; i < got.sequences.size(); ++i)
            QVERIFY2(got.sequences[i] == got.sequences[i - 1] + 1,
                     qPrintable(QStringLiteral("sequence %1 after %2").arg(got.sequences[i]).arg(got.sequences[i - 1])));
        // The exact count comes first because it keeps the index in the loop below within aFed.
        // With 3000 samples fed and aFirstKept at 400, 2600 must have arrived, and the first of
        // them is compared with aFed[400].
        QCOMPARE(got.times.size(), aFed.size() - aFirstKept);
        for (qsizetype i = 0; i < got.times.size(); ++i)
            QVERIFY2(sameTime(aFed[aFirstKept + i], got.times[i]), qPrintable(QString::number(i)));
    }

private slots:
    // Assigning the new folder destroys the one before it and deletes its files, so no test finds
    // a spool or a broker's session left by another.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    // Takes one feed through a live phase, an outage and the recovery without restarting it, so
    // the samples before, during and after the outage must join up in a single sequence.
    void brokerStoppedInTheMiddleLosesNothing()
    {
        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        // The subscription has to stand before the feed starts: the broker keeps nothing for a
        // subscriber it has not met yet, and the first samples would be missing from the
        // comparison at the end.
        MqttTestSubscriber subscriber(QStringLiteral("outage"), QLatin1String(kPrefix), broker.port());
        QVERIFY(subscriber.start());
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);

        const QString spool = m_folder->filePath(QStringLiteral("spool"));
        MqttSampleFeed feed;
        MqttSampleSource source;
        connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
        QVERIFY2(feed.start(anonymousTarget(broker.port()), spool, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().state, MqttStatus::State::Connected, 10000);
        source.start();
        // Three seconds of live samples show that the direct path works before the broker is taken
        // away.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= 3000, 10000);

        // The feed keeps the target it was given at start, so the recovery below relies on the
        // broker coming back on the same port.
        broker.stop();
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().state, MqttStatus::State::Reconnecting, 5000);
        // About 10,000 samples are fed in this time. The check below asks for 9,000, which leaves
        // a second's worth for timer slack and for samples not yet put into a message.
        QTest::qWait(10000);
        // Ten seconds of samples wait on disk, not in memory.
        QVERIFY(feed.status().waitingSamples >= 9000);
        QVERIFY(!segmentFiles(spool).isEmpty());
        QVERIFY2(broker.start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().state, MqttStatus::State::Connected, 15000);
        // The source keeps running while the backlog drains, so new samples have to queue behind
        // the old ones and must not overtake them.
        QTest::qWait(2000);
        source.stop();

        // Waits for "at least" and not for the exact number: a duplicate would push the count past
        // equality and turn into a timeout. verifyEverySample() then settles the exact count and
        // order.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= source.times().size(), kDeliveryTimeoutMs);
        verifyEverySample(subscriber, source.times());
        // The feed's own count may fall a little after the subscriber has the last sample, so it
        // is polled and not read once.
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().waitingSamples, quint64(0), 5000);
        QCOMPARE(feed.status().droppedSamples, quint64(0));
        feed.stop();
        QVERIFY2(segmentFiles(spool).isEmpty(), qPrintable(segmentFiles(spool).join(' ')));
    }

    // Events follow the samples' rules: spooled while the broker is away, then sent in order with
    // consecutive sequence numbers of their own, which go on across a restart of the program;
    // the raised alarms are retained, the newest list winning.
    void eventsWaitForTheBrokerInOrder()
    {
        // Event 0 goes out live, events 1 to 3 while the broker is away and event 4 after a
        // restart of the feed, so the five cover each way into the topic.
        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        MqttTestSubscriber subscriber(QStringLiteral("events"), QLatin1String(kPrefix), broker.port());
        QVERIFY(subscriber.start());
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);
        const QString eventsTopic = QLatin1String(kPrefix) + QLatin1String(MqttConstants::kEventsTopic);
        const QString alarmsTopic = QLatin1String(kPrefix) + QLatin1String(MqttConstants::kAlarmsTopic);
        // The index can be read back from the time, which is how the loop further down recognises
        // each event. Even indices are raised alarms and odd ones cleared, so events 2 and 4, used
        // for the alarm lists, are both raised.
        const auto event = [](int i) {
            return AlarmEvent{1767555303.0 + i, 1, i % 2 ? AlarmEvent::Kind::AlarmCleared : AlarmEvent::Kind::AlarmRaised,
                              double(i), QStringLiteral("1 > 0.5")};
        };

        const QString spool = m_folder->filePath(QStringLiteral("spool"));
        auto feed = std::make_unique<MqttSampleFeed>();
        QVERIFY2(feed->start(anonymousTarget(broker.port()), spool, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, MqttStatus::State::Connected, 10000);
        feed->onEventReceived(event(0));
        // Event 0 must have arrived before the broker stops, or it would be one more spooled event
        // and the live case would go untested.
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(eventsTopic).size(), 1, kDeliveryTimeoutMs);

        broker.stop();
        QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, MqttStatus::State::Reconnecting, 5000);
        for (int i = 1; i <= 3; ++i)
            feed->onEventReceived(event(i));
        // Handed over while the broker is away. The check with the late subscriber shows that this
        // list of one does not outlive the restart of the feed.
        feed->onAlarmsChanged({event(2)});
        QVERIFY2(broker.start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(eventsTopic).size(), 4, kDeliveryTimeoutMs);
        // The program ends and starts again with the same spool.
        feed.reset();
        // The old feed is destroyed by the reset before the new one is made, so two feeds never
        // have the same spool folder open at once.
        feed = std::make_unique<MqttSampleFeed>();
        QVERIFY2(feed->start(anonymousTarget(broker.port()), spool, &error), qPrintable(error));
        // Handed over right after start(), without waiting for the connection: an event must be
        // accepted and numbered in any state.
        feed->onEventReceived(event(4));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(eventsTopic).size(), 5, kDeliveryTimeoutMs);

        const QList<MqttTestSubscriber::Message> events = subscriber.messages(eventsTopic);
        // The first number is read and not assumed; the others must follow it. Event 4, sent by
        // the second feed, has to carry first + 4, which holds only if the numbering goes on from
        // the spool and does not begin again.
        const qint64 first = QJsonDocument::fromJson(events[0].payload).object().value("sequence").toInteger();
        for (int i = 0; i < events.size(); ++i) {
            const QJsonObject message = QJsonDocument::fromJson(events[i].payload).object();
            QCOMPARE(message.value("sequence").toInteger(), first + i);
            QCOMPARE(message.value("time").toDouble(), event(i).time);
        }
        // Retained: what is raised now, read as a late dashboard does.
        MqttTestSubscriber late(QStringLiteral("late"), QLatin1String(kPrefix), broker.port());
        // This subscriber joins after all the alarm lists so far were published, so what it
        // receives at first can only be the retained message.
        QVERIFY(late.start());
        QTRY_VERIFY_WITH_TIMEOUT(!late.messages(alarmsTopic).isEmpty(), 10000);
        const QJsonArray raised = QJsonDocument::fromJson(late.messages(alarmsTopic).last().payload).array();
        // The new program started with nothing raised.
        QCOMPARE(raised.size(), 0);
        // The same subscriber now sees the list change from none to one, which shows that a newer
        // list replaces the retained one and also reaches those already connected.
        feed->onAlarmsChanged({event(4)});
        QTRY_VERIFY_WITH_TIMEOUT(QJsonDocument::fromJson(late.messages(alarmsTopic).last().payload).array().size() == 1,
                                 10000);
        feed->stop();
    }

    // Two feeds use one spool in turn, both fed by the same source. The source's list of times
    // runs on across its stop and second start, so the final comparison covers both runs as one
    // sequence.
    void startedWhileTheBrokerIsDownAndAgainWithASpoolWaiting()
    {
        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        {
            // The subscriber's persistent session exists before the broker goes down.
            MqttTestSubscriber early(QStringLiteral("late-start"), QLatin1String(kPrefix), broker.port());
            // Once this object is gone, the broker goes on queuing for its client name. The
            // subscriber made later uses the same name, "late-start", and so takes over that
            // session with whatever was kept for it.
            QVERIFY(early.start());
            QTRY_VERIFY_WITH_TIMEOUT(early.isSubscribed(), 5000);
        }
        broker.stop();

        const QString spool = m_folder->filePath(QStringLiteral("spool"));
        MqttSampleSource source;
        quint64 waitingAtFirstStop = 0;
        {
            // The scope ends the first feed, and with it its connection to the source and its hold
            // on the spool, before the second one is made.
            MqttSampleFeed first;
            connect(&source, &MqttSampleSource::sample, &first, &MqttSampleFeed::onMessageReceived);
            // start() succeeds although nobody listens on the port: its result covers the local
            // set-up, while a failed connection shows up in the status, with its reason.
            QVERIFY2(first.start(anonymousTarget(broker.port()), spool, &error), qPrintable(error));
            source.start();
            QTRY_COMPARE_WITH_TIMEOUT(first.status().state, MqttStatus::State::Reconnecting, 5000);
            QVERIFY2(first.status().reason.contains(QStringLiteral("refused")), qPrintable(first.status().reason));
            QTest::qWait(2000);
            source.stop();
            first.stop();
            // The count is read only after the state says Stopped, when the last samples handed
            // over have been written and the number no longer moves.
            QTRY_COMPARE(first.status().state, MqttStatus::State::Stopped);
            waitingAtFirstStop = first.status().waitingSamples;
        }
        // Equality with the number fed shows that the first run neither sent nor dropped a sample,
        // so the second starts from a known backlog.
        QCOMPARE(qsizetype(waitingAtFirstStop), source.times().size());
        QVERIFY(!segmentFiles(spool).isEmpty());

        // The program starts again: what waited from the first run goes out first.
        MqttSampleFeed second;
        connect(&source, &MqttSampleSource::sample, &second, &MqttSampleFeed::onMessageReceived);
        QVERIFY2(second.start(anonymousTarget(broker.port()), spool, &error), qPrintable(error));
        // Checked before the source starts again, so the count can come only from what the new
        // feed found in the folder.
        QTRY_VERIFY_WITH_TIMEOUT(second.status().waitingSamples >= waitingAtFirstStop, 5000);
        source.start();
        // A second of new samples is added behind the old ones while the broker is still down. The
        // spool then holds samples of both runs, and they must leave in that order.
        QTest::qWait(1000);
        QVERIFY2(broker.start(&error), qPrintable(error));
        MqttTestSubscriber subscriber(QStringLiteral("late-start"), QLatin1String(kPrefix), broker.port());
        QVERIFY(subscriber.start());
        QTRY_COMPARE_WITH_TIMEOUT(second.status().state, MqttStatus::State::Connected, 15000);
        QTest::qWait(1000);
        source.stop();

        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= source.times().size(), kDeliveryTimeoutMs);
        verifyEverySample(subscriber, source.times());
        QTRY_COMPARE_WITH_TIMEOUT(second.status().waitingSamples, quint64(0), 5000);
        second.stop();
        QVERIFY(segmentFiles(spool).isEmpty());
    }

    // Each row has one thing wrong and the rest right, so the reason reported can come from
    // nothing else: the "wrong CA" row, for one, uses the correct password. The top-level name
    // "invalid" is reserved and never resolves, whatever network the test runs in. The mode
    // travels as an int, so the enum needs no registration with Qt's meta-type system.
    void refusedConnectionsAreReportedAndSamplesSpooled_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("otherCa");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << int(MqttTestBroker::Mode::Password) << "127.0.0.1" << "not-the-password"
                                        << false << "not authorised";
        QTest::newRow("wrong CA") << int(MqttTestBroker::Mode::Tls) << "localhost" << QString(MqttTestBroker::kPassword)
                                  << true << "certificate verify failed";
        QTest::newRow("unknown host") << int(MqttTestBroker::Mode::Anonymous) << "no-such-host.invalid" << QString()
                                      << false << "unknown host \"no-such-host.invalid\"";
    }

    void refusedConnectionsAreReportedAndSamplesSpooled()
    {
        QFETCH(int, mode);
        QFETCH(QString, host);
        QFETCH(QString, password);
        QFETCH(bool, otherCa);
        QFETCH(QString, reason);

        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode(mode));
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        MqttTarget target = anonymousTarget(broker.port());
        target.host = host;
        // Anonymous rows leave the login out altogether and do not send an empty one.
        if (MqttTestBroker::Mode(mode) != MqttTestBroker::Mode::Anonymous) {
            target.userName = QLatin1String(MqttTestBroker::kUser);
            target.password = password;
        }
        target.tls = MqttTestBroker::Mode(mode) == MqttTestBroker::Mode::Tls;
        target.caFile = otherCa ? broker.otherCaFile() : broker.caFile();

        LogCapture log;
        MqttSampleFeed feed;
        MqttSampleSource source;
        connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
        QVERIFY2(feed.start(target, m_folder->filePath(QStringLiteral("spool")), &error), qPrintable(error));
        source.start();
        // A refusal is handled like an outage: the feed stays in Reconnecting and goes on taking
        // samples, which the checks on the waiting count depend on.
        QTRY_VERIFY_WITH_TIMEOUT(feed.status().state == MqttStatus::State::Reconnecting, 10000);
        QVERIFY2(feed.status().reason.contains(reason), qPrintable(feed.status().reason));
        const QString text = MqttSampleFeed::statusText(feed.status());
        QVERIFY2(text.startsWith(QStringLiteral("Reconnecting: ")) && text.contains(reason), qPrintable(text));
        // Half a second of samples is enough for the status text to include the part about waiting
        // samples, checked next.
        QTRY_VERIFY_WITH_TIMEOUT(feed.status().waitingSamples >= 500, 5000);
        QVERIFY2(MqttSampleFeed::statusText(feed.status()).contains(QStringLiteral(" samples waiting, oldest ")),
                 qPrintable(MqttSampleFeed::statusText(feed.status())));
        source.stop();
        feed.stop();
        QTRY_COMPARE(feed.status().state, MqttStatus::State::Stopped);

        const QStringList lines = log.matching(QStringLiteral("MQTT: cannot publish to "));
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
        // The password must not reach the log in any line, not only in the error. The test for an
        // empty password is needed because every string contains the empty string, so the row
        // without a login would fail on its first line.
        for (const QString& line : log.lines())
            QVERIFY2(password.isEmpty() || !line.contains(password), qPrintable(line));
        // Nothing could be sent, so what waits after the stop must equal what was fed. A sample
        // lost during the repeated attempts to connect would show here.
        QCOMPARE(qsizetype(feed.status().waitingSamples), source.times().size());
    }

    // Uses mosquitto_sub as the receiver, so the login, the encryption and the form of the message
    // are checked with a client that shares no code with the feed.
    void tlsWithPasswordDeliversEverySample()
    {
        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Tls);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        MqttTarget target = anonymousTarget(broker.port());
        target.host = QStringLiteral("localhost");
        target.tls = true;
        target.caFile = broker.caFile();
        target.userName = QLatin1String(MqttTestBroker::kUser);
        target.password = QLatin1String(MqttTestBroker::kPassword);

        // mosquitto_sub checks the broker's certificate the same way.
        QProcess sub;
        // With -C 20 the program ends by itself after twenty messages. Its exit is therefore the
        // signal that they arrived, and the test waits for that instead of counting output.
        sub.start(QStringLiteral("mosquitto_sub"),
                  {QStringLiteral("-h"), QStringLiteral("localhost"), QStringLiteral("-p"), QString::number(broker.port()),
                   QStringLiteral("--cafile"), broker.caFile(), QStringLiteral("-u"),
                   QLatin1String(MqttTestBroker::kUser), QStringLiteral("-P"), QLatin1String(MqttTestBroker::kPassword),
                   QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"),
                   QLatin1String(kPrefix) + QStringLiteral("/samples"), QStringLiteral("-C"), QStringLiteral("20")});
        QVERIFY(sub.waitForStarted(5000));
        // The program does not tell when its subscription stands, so it gets a moment. A message
        // missed here would do no harm, as the source runs on until twenty have arrived.
        QTest::qWait(500);

        MqttSampleFeed feed;
        MqttSampleSource source;
        connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
        QVERIFY2(feed.start(target, m_folder->filePath(QStringLiteral("spool")), &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().state, MqttStatus::State::Connected, 10000);
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(sub.state(), QProcess::NotRunning, 15000);
        source.stop();
        // The newline after the last message leaves an empty piece at the end, so twenty messages
        // give 21 pieces; hence "at least".
        const QList<QByteArray> lines = sub.readAllStandardOutput().split('\n');
        QVERIFY(lines.size() >= 20);
        QVERIFY2(lines.first().startsWith("{\"sequence\":"), lines.first().constData());
        feed.stop();
    }

    // The broker is down while about three times as much is fed as the spool may hold. The drops
    // must be counted exactly, because the count is what tells where the received samples have to
    // begin.
    void spoolAtItsBoundDropsTheOldestAndKeepsTheRest()
    {
        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        {
            // Leaves a persistent session named "bound" behind, which the subscriber at the end of
            // the test takes up again under the same name.
            MqttTestSubscriber early(QStringLiteral("bound"), QLatin1String(kPrefix), broker.port());
            QVERIFY(early.start());
            QTRY_VERIFY_WITH_TIMEOUT(early.isSubscribed(), 5000);
        }
        broker.stop();

        // About a second of messages in all, cut every ten messages.
        const MqttSpool::Limits limits{64 * 1024, MqttConstants::kSpoolMaxAgeS, 10};
        LogCapture log;
        MqttSampleFeed feed;
        MqttSampleSource source;
        connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
        const QString spool = m_folder->filePath(QStringLiteral("spool"));
        QVERIFY2(feed.start(anonymousTarget(broker.port()), spool, &error, limits), qPrintable(error));
        source.start();
        // Three seconds against a bound of about one: the oldest two thirds or so must give way.
        QTest::qWait(3000);
        source.stop();
        // Everything handed over is in the spool or counted as dropped.
        QTRY_COMPARE_WITH_TIMEOUT(qsizetype(feed.status().waitingSamples + feed.status().droppedSamples),
                                  source.times().size(), 5000);
        // Read once the source has stopped and the sum of waiting and dropped has settled. The
        // checks below rely on this number staying as it is while the spool drains.
        const quint64 dropped = feed.status().droppedSamples;
        QVERIFY(dropped > 0);
        QVERIFY(log.count(QStringLiteral("MQTT spool full: dropped the oldest")) > 0);
        QVERIFY(MqttSampleFeed::statusText(feed.status()).endsWith(QStringLiteral("; %1 samples dropped").arg(dropped)));
        QVERIFY(segmentFiles(spool).size() <= 7);

        MqttTestSubscriber subscriber(QStringLiteral("bound"), QLatin1String(kPrefix), broker.port());
        QVERIFY2(broker.start(&error), qPrintable(error));
        QVERIFY(subscriber.start());
        // The dropped samples will never come, so they are added to what arrived; waiting for the
        // full number alone would always time out.
        QTRY_VERIFY_WITH_TIMEOUT(qsizetype(subscriber.samples().times.size() + dropped) >= source.times().size(),
                                 kDeliveryTimeoutMs);
        // The newest samples arrive whole; exactly the counted oldest are missing.
        verifyEverySample(subscriber, source.times(), qsizetype(dropped));
        feed.stop();
    }

    void backlogReachesASubscriberOfABrokerAsInstalled()
    {
        // Two minutes of samples wait in the spool, as an outage of the broker leaves them.
        const QString spool = m_folder->filePath(QStringLiteral("spool"));
        // At 20 messages a second this makes 120 * 20 = 2400 messages, and 1000 / 20 = 50 samples
        // in each. The rate must divide 1000 evenly, or the spooled messages would not add up to
        // full seconds.
        const int backlog = kOutageS * MqttConstants::kLiveMessagesPerSecond;
        const int perMessage = 1000 / MqttConstants::kLiveMessagesPerSecond;
        QString error;
        {
            // Writes the backlog straight into the spool instead of waiting two minutes for it.
            // The scope closes the writer before the feed opens the same folder.
            MqttSpool writer(spool, MqttPublisher::defaultLimits());
            QVERIFY2(writer.open(&error), qPrintable(error));
            // Forcing each of 2400 messages to the disk would only make the preparation slow; no
            // loss of power is tested here.
            writer.setSyncEachWrite(false);
            const QByteArray channels = StreamMessage::channelsJson({"Supply", "Load", "Bridge", "Loop"},
                                                                    {"V", "kN", "mV/V", "mA"});
            // Places the backlog in the two minutes just before now, so the live samples that
            // follow carry later times than those waiting.
            const double start = std::floor(QDateTime::currentMSecsSinceEpoch() / 1000.0) - kOutageS;
            for (int m = 0; m < backlog; ++m) {
                QList<DeviceStreamData> batch;
                for (int i = 0; i < perMessage; ++i) {
                    DeviceStreamData sample;
                    // The index runs on across messages: with 50 samples in each, the first sample
                    // of message 1 is number 50, one period after the last of message 0.
                    sample.timeOfMeasurement = start + (m * perMessage + i) * MqttSampleSource::kPeriodS;
                    sample.analogData = {float(m), float(i), 1.25f, -3.5f};
                    batch.append(sample);
                }
                // The number written into the message must be the one the spool is about to give
                // it, so the message is built anew for each append from nextSequence(), which
                // moves on with every append.
                QVERIFY(writer.append(batch.first().timeOfMeasurement, quint32(perMessage),
                                      StreamMessage::build(writer.nextSequence(), channels, batch), &error));
            }
        }

        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::AsInstalled);
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        QProcess subscriber;
        QByteArray received;
        // Output arrives in pieces of any size, so it is collected here and only split into lines
        // when it is evaluated.
        connect(&subscriber, &QProcess::readyReadStandardOutput, this,
                [&] { received += subscriber.readAllStandardOutput(); });
        subscriber.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(PAHO_SUBSCRIBER), QStringLiteral("127.0.0.1"), QString::number(broker.port()),
                          QLatin1String(kPrefix), QStringLiteral("as-installed")});
        QVERIFY(subscriber.waitForStarted(5000));
        // The feed may start only after this line: the broker keeps nothing for a client that has
        // not subscribed, and the start of the backlog would look like a loss.
        QTRY_VERIFY_WITH_TIMEOUT(received.startsWith("subscribed\n"), 10000);

        MqttSampleFeed feed;
        MqttSampleSource source;
        connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
        QVERIFY2(feed.start(anonymousTarget(broker.port()), spool, &error), qPrintable(error));
        source.start();
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().state, MqttStatus::State::Connected, 10000);
        // With the source still running, a new message joins every 50 ms, so the count may never
        // be seen at zero. Two or fewer means that the backlog is gone and only live messages are
        // on their way.
        QTRY_VERIFY_WITH_TIMEOUT(feed.status().waitingMessages <= 2, kDeliveryTimeoutMs);
        source.stop();
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().waitingMessages, quint64(0), 5000);
        feed.stop();
        quint64 last = 0;
        {
            // The spool is empty by now but still knows its numbering, so opening it again gives
            // the last number used, and with it the full range the subscriber must have seen.
            MqttSpool after(spool, MqttPublisher::defaultLimits());
            QVERIFY2(after.open(&error), qPrintable(error));
            last = after.nextSequence() - 1;
        }
        // Numbers beyond the backlog show that live samples were sent as well and are part of the
        // check.
        QVERIFY(last > quint64(backlog));

        // Counts how often each number came, so losses and repeats can be told apart. Lines that
        // are no number, such as "subscribed" and the empty piece after the last newline, are
        // skipped.
        const auto counts = [&] {
            std::map<quint64, int> seen;
            for (const QByteArray& line : received.split('\n')) {
                bool number = false;
                const quint64 sequence = line.toULongLong(&number);
                if (number)
                    ++seen[sequence];
            }
            return seen;
        };
        // For a map, count() says only whether the key is there, so this waits for the last
        // message to arrive at all; repeats are looked for below.
        QTRY_VERIFY_WITH_TIMEOUT(counts().count(last) == 1, 10000);
        subscriber.terminate();
        subscriber.waitForFinished(5000);
        const std::map<quint64, int> seen = counts();
        QList<quint64> missing;
        QList<quint64> twice;
        // Numbering starts at 1 in a new spool, so every number from 1 to last must be present.
        for (quint64 sequence = 1; sequence <= last; ++sequence) {
            const auto found = seen.find(sequence);
            if (found == seen.end())
                missing.append(sequence);
            else if (found->second > 1)
                twice.append(sequence);
        }
        // value(0) gives 0 for an empty list, so the text can be put together even when nothing is
        // missing.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 messages lost at the broker, the first %3")
                                                   .arg(missing.size())
                                                   .arg(last)
                                                   .arg(missing.value(0))));
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("%1 messages twice").arg(twice.size())));
        // The loop looks only at 1 to last. Equal sizes also rule out a number outside that range.
        QCOMPARE(seen.size(), size_t(last));
    }

    // The first row lets the spool write until the system refuses. In the second, half the reserve
    // is still free, so writing would be possible, and it is the spool's own limit that has to
    // stop it.
    void fullDiskWithTheBrokerUpLeavesACountedGap_data()
    {
        QTest::addColumn<qint64>("reserve");
        QTest::addColumn<qint64>("left");      // free space the filler leaves
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << qint64(0) << qint64(0) << "No space left on device";
        QTest::newRow("recording's reserve reached") << MqttConstants::kSpoolDiskReserveBytes
                                                     << MqttConstants::kSpoolDiskReserveBytes / 2
                                                     << "is nearly full: its last 20 MB are kept for the recording";
    }

    void fullDiskWithTheBrokerUpLeavesACountedGap()
    {
        QFETCH(qint64, reserve);
        QFETCH(qint64, left);
        QFETCH(QString, reason);
        // The size is the reserve plus 4 MiB, so in the second row too the spool has room to work
        // before the disk is filled.
        SmallDisk disk(m_folder->filePath(QStringLiteral("disk")),
                       MqttConstants::kSpoolDiskReserveBytes + 4 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a memory file system needs root (as in CI)");
        MqttTestBroker broker(m_folder->filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        MqttTestSubscriber subscriber(QStringLiteral("full-disk"), QLatin1String(kPrefix), broker.port());
        QVERIFY(subscriber.start());
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);

        MqttSpool::Limits limits = MqttPublisher::defaultLimits();
        limits.reserveBytes = reserve;
        LogCapture log;
        MqttSampleFeed feed;
        // Set up before the feed starts, since a signal spy records only what is emitted after it
        // was made.
        QSignalSpy lossLines(&feed, &MqttSampleFeed::lossReported);
        MqttSampleSource source;
        connect(&source, &MqttSampleSource::sample, &feed, &MqttSampleFeed::onMessageReceived);
        QVERIFY2(feed.start(anonymousTarget(broker.port()), disk.path(QStringLiteral("spool")), &error, limits),
                 qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(feed.status().state, MqttStatus::State::Connected, 10000);
        source.start();
        // Samples from before the loss are needed as well as samples after it: a gap can be seen
        // only between two numbers that did arrive.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= 1000, 10000);

        // The recording takes the disk for a while, then gives some of it back.
        QVERIFY(disk.fill(left));
        QTRY_VERIFY_WITH_TIMEOUT(feed.status().droppedSamples >= 1000, 10000);
        disk.empty();
        // Counting from the moment the space comes back, another thousand samples must arrive,
        // which shows that the feed recovers by itself and without a restart.
        const qsizetype atEmpty = subscriber.samples().times.size();
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= atEmpty + 1000, 10000);
        source.stop();
        // The source has stopped, but its last batches may still be on their way through the feed;
        // half a second lets the count settle before it is taken as final.
        const quint64 dropped = [&] {
            QTest::qWait(500);
            return feed.status().droppedSamples;
        }();
        QTRY_COMPARE_WITH_TIMEOUT(quint64(subscriber.samples().times.size()) + dropped, quint64(source.times().size()),
                                  10000);

        // What arrived is what was fed, in order, less one run of samples, and its messages'
        // numbers are missing: the gap shows the loss.
        const MqttTestSubscriber::Samples got = subscriber.samples();
        QVERIFY2(got.problem.isEmpty(), qPrintable(got.problem));
        QCOMPARE(got.duplicates, 0);
        qsizetype fed = 0;
        quint64 skipped = 0;
        // Walks through both lists together and skips fed samples until one matches. With 1, 2, 3,
        // 4, 5 fed and 1, 2, 5 received, 3 and 4 are skipped. A received time that was never fed,
        // or is out of order, runs to the end of the list and fails the check.
        for (const double time : got.times) {
            while (fed < source.times().size() && !sameTime(source.times()[fed], time)) {
                ++fed;
                ++skipped;
            }
            QVERIFY(fed < source.times().size());
            ++fed;
        }
        QCOMPARE(skipped, dropped);
        quint64 missingMessages = 0;
        for (qsizetype i = 1; i < got.sequences.size(); ++i) {
            // Must hold before the subtraction below: the numbers are unsigned, so a repeat or a
            // step back would wrap round to a huge count. 7 after 4 adds two missing messages.
            QVERIFY(got.sequences[i] > got.sequences[i - 1]);
            missingMessages += got.sequences[i] - got.sequences[i - 1] - 1;
        }
        QVERIFY(missingMessages > 0);

        // The loss is told: on the status topic, in the log and to the recorder, with the reason.
        const QByteArray status = QByteArray("online; ") + QByteArray::number(dropped) + " samples lost";
        // Compares the whole text, so the number told to subscribers must be the very one the feed
        // counts.
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(QLatin1String(kPrefix) + QStringLiteral("/status")).last().payload,
                                  status, 5000);
        QTRY_VERIFY(!lossLines.isEmpty());
        const QString line = lossLines.first().first().toString();
        QVERIFY2(line.startsWith(QStringLiteral("MQTT: ")) && line.contains(QStringLiteral(" samples lost (")) && line.contains(reason),
                 qPrintable(line));
        QVERIFY(log.count(reason) > 0);
        // Each loss must be told with its actual cause; this general text would mean that the
        // error was no longer known when the line was written.
        QCOMPARE(log.count(QStringLiteral("Unknown error")), 0);
        feed.stop();
    }

    // Batches handed over faster than the thread takes them: those the full hand-over drops
    // still use up their numbers, so a subscriber would see each loss as a gap.
    void handOverDropsUseUpTheirNumbers()
    {
        const QString spool = m_folder->filePath(QStringLiteral("spool"));
        // With no broker nothing leaves the spool, so the waiting count at the end is exactly the
        // number of batches accepted.
        MqttTarget target = anonymousTarget(MqttTestBroker::freePort());   // nobody listens there
        MqttPublisher publisher;
        MqttStatus status;
        // Giving this as context makes the lambda run in the test's own thread, where status is
        // also read. The updates arrive while the QTRY macros below run the event loop.
        connect(&publisher, &MqttPublisher::statusChanged, this, [&](const MqttStatus& aStatus) { status = aStatus; });
        QString error;
        QVERIFY2(publisher.start(target, spool, MqttPublisher::defaultLimits(), &error), qPrintable(error));
        // A second of samples per batch: building each message takes the thread far longer
        // than handing one over takes this one.
        QList<DeviceStreamData> batch;
        for (int i = 0; i < 1000; ++i) {
            DeviceStreamData sample;
            sample.timeOfMeasurement = 1.8e9 + i * MqttSampleSource::kPeriodS;
            sample.analogData = {float(i), 2.5f, -1.25f, 0.5f};
            batch.append(sample);
        }
        // Three times what the hand-over holds, offered in a tight loop, so that it fills up
        // whatever the speed of the machine.
        const int batches = 3 * MqttConstants::kMaxBatchesInHandOver;
        int refused = 0;
        // enqueue() does not wait for room: false means that this batch is dropped. Each refusal
        // stands for one message and 1000 samples, which is how the counts below are worked out.
        for (int b = 0; b < batches; ++b)
            refused += publisher.enqueue(batch) ? 0 : 1;
        QVERIFY(refused > 0);
        QTRY_COMPARE_WITH_TIMEOUT(status.waitingMessages, quint64(batches - refused), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(status.droppedSamples, quint64(refused) * 1000, 5000);
        publisher.stop();

        MqttSpool after(spool, MqttPublisher::defaultLimits());
        QVERIFY2(after.open(&error), qPrintable(error));
        // Accepted and refused batches together used the numbers 1 to batches, so the next is
        // batches + 1. Were refused ones left unnumbered, it would be lower by refused and a
        // subscriber would see no gap.
        QCOMPARE(after.nextSequence(), quint64(batches + 1));
        // Read from a spool opened afresh, so the count of drops must have been stored with it and
        // not only kept in the publisher's memory.
        QCOMPARE(after.droppedMessages(), quint64(refused));
        QCOMPARE(after.waitingMessages(), quint64(batches - refused));
    }

private:
    // A fresh broker and spool folder for every test.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs with a QCoreApplication, so no display is needed while signals, timers and processes still
// have an event loop. The .moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqtt_publish.moc"
