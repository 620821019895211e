// The live stream's pure parts: the JSON text of a message and the per-client backlog that
// drops whole messages for a client that cannot keep up.
#include "ClientBacklog.h"
#include "StreamMessage.h"
#include "StreamServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

#include <cmath>
#include <limits>

// Checks the text a stream client receives and the rules for who receives it, from pure functions
// up to a real socket. The JSON cases build text from hand-made samples and events, then parse it
// back with Qt's reader, so they test meaning and not formatting. The backlog cases feed a queue
// directly and pass the bytes in flight as a plain number, so they need no network. The last case
// runs a server and WebSocket clients on the loopback address in one thread, so its waits must
// keep the event loop turning for either side to progress.
class TestLiveStreamMessage : public QObject
{
    Q_OBJECT

private slots:
    void messageIsJsonWithEverySample()
    {
        DeviceStreamData first;
        first.timeOfMeasurement = 1765700000.123456;
        first.analogData = {1.25f, -0.5f, 7.0f, 0.1f};
        DeviceStreamData second;
        second.timeOfMeasurement = 1765700000.124456;
        // JSON has no way to write NaN or infinity, so both are expected back as null, and the
        // values after them must keep their positions in the array.
        second.analogData = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             123456.7f, -1e-6f};
        // The quote, the backslash and the non-ASCII letters test escaping and UTF-8. There are
        // four names but only three units: the fourth channel must still be listed, and its unit
        // reads as empty.
        const QByteArray channels = StreamMessage::channelsJson(
            {QStringLiteral("Load \"A\""), QStringLiteral("Temp\\1"), QStringLiteral("Kraft Ü"), QString()},
            {QStringLiteral("kN"), QStringLiteral("°C"), QStringLiteral("N")});
        const QByteArray text = StreamMessage::build(7, channels, {first, second});

        QJsonParseError error;
        const QJsonObject message = QJsonDocument::fromJson(text, &error).object();
        // A failed parse yields an empty object, so without this check the later comparisons would
        // fail without showing the broken text.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + " in " + text));
        QCOMPARE(message.value("sequence").toInt(), 7);

        const QJsonArray channelList = message.value("channels").toArray();
        QCOMPARE(channelList.size(), 4);
        QCOMPARE(channelList[0].toObject().value("name").toString(), QStringLiteral("Load \"A\""));
        QCOMPARE(channelList[1].toObject().value("name").toString(), QStringLiteral("Temp\\1"));
        QCOMPARE(channelList[1].toObject().value("unit").toString(), QStringLiteral("°C"));
        QCOMPARE(channelList[2].toObject().value("name").toString(), QStringLiteral("Kraft Ü"));
        QCOMPARE(channelList[3].toObject().value("unit").toString(), QString());

        const QJsonArray samples = message.value("samples").toArray();
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples[0].toObject().value("time").toDouble(), 1765700000.123456);
        const QJsonArray values = samples[0].toObject().value("values").toArray();
        QCOMPARE(values.size(), 4);
        // Parsed numbers are doubles, and 0.1f widened to double is not 0.1, so the result is
        // narrowed to float before comparing.
        QCOMPARE(float(values[0].toDouble()), 1.25f);
        QCOMPARE(float(values[3].toDouble()), 0.1f);
        const QJsonArray odd = samples[1].toObject().value("values").toArray();
        // A missing element would be undefined, which isNull() does not accept, so this proves
        // that a null was really written.
        QVERIFY(odd[0].isNull());
        QVERIFY(odd[1].isNull());
        QCOMPARE(float(odd[2].toDouble()), 123456.7f);
        QCOMPARE(float(odd[3].toDouble()), -1e-6f);
    }

    // An event of no channel and without a value says so with nulls; the alarms list names each
    // raised rule with its worst value.
    void eventAndAlarmsJson()
    {
        // The fields are time, channel, kind, value and text; channel 0 and the NaN value are what
        // must come out as null.
        const QJsonObject gap = QJsonDocument::fromJson(StreamMessage::buildEvent(
            9, {20.5, 0, AlarmEvent::Kind::NoData, std::nan(""), QString()})).object();
        QCOMPARE(gap.value("sequence").toInt(), 9);
        QCOMPARE(gap.value("event").toString(), QStringLiteral("no data"));
        QVERIFY(gap.value("channel").isNull());
        QVERIFY(gap.value("value").isNull());

        // With nothing raised the text is still a valid, empty array.
        QCOMPARE(StreamMessage::alarmsJson({}), QByteArray("[]"));
        const QJsonArray alarms = QJsonDocument::fromJson(StreamMessage::alarmsJson(
            {{30.25, 3, AlarmEvent::Kind::AlarmRaised, -21.5, QStringLiteral("3 < -20")}})).array();
        QCOMPARE(alarms.size(), 1);
        const QJsonObject alarm = alarms[0].toObject();
        QCOMPARE(alarm.value("channel").toInt(), 3);
        QCOMPARE(alarm.value("rule").toString(), QStringLiteral("3 < -20"));
        // In this list the event's time goes out as "raised" and its value as "worst", while a
        // single event uses "time" and "value".
        QCOMPARE(alarm.value("raised").toDouble(), 30.25);
        QCOMPARE(alarm.value("worst").toDouble(), -21.5);
    }

    void backlog_data()
    {
        QTest::addColumn<int>("maxQueued");
        QTest::addColumn<int>("pushed");          // messages of 10 bytes, "m00".."m99" padded
        QTest::addColumn<qint64>("inFlight");
        QTest::addColumn<int>("sent");
        // -1 where nothing is handed over.
        QTest::addColumn<int>("firstSent");       // index of the first message handed over
        QTest::addColumn<int>("dropped");

        // In-flight limit 35 bytes throughout.
        QTest::newRow("idle socket takes what fits") << 10 << 5 << qint64(0) << 3 << 0 << 0;
        // 20 bytes in flight plus one message makes 30, within 35; a second would make 40.
        QTest::newRow("busy socket takes the rest of the room") << 10 << 5 << qint64(20) << 1 << 0 << 0;
        QTest::newRow("full socket takes nothing") << 10 << 5 << qint64(35) << 0 << -1 << 0;
        QTest::newRow("oldest dropped beyond the limit") << 4 << 7 << qint64(30) << 0 << -1 << 3;
        // Seven pushed into room for four drops 0, 1 and 2, so 3, 4 and 5 go out as 30 bytes and 6
        // stays queued.
        QTest::newRow("after drops the oldest kept goes first") << 4 << 7 << qint64(0) << 3 << 3 << 3;
    }

    void backlog()
    {
        QFETCH(int, maxQueued);
        QFETCH(int, pushed);
        QFETCH(qint64, inFlight);
        QFETCH(int, sent);
        QFETCH(int, firstSent);
        QFETCH(int, dropped);

        ClientBacklog backlog(maxQueued, 35);
        // All pushes come before the single take, so maxQueued alone decides how many are lost.
        for (int i = 0; i < pushed; ++i)
            backlog.push(QByteArray::number(i).rightJustified(10, '0'));
        const QList<QByteArray> sendable = backlog.takeSendable(inFlight);
        QCOMPARE(int(sendable.size()), sent);
        // first() must not be called on an empty list, which is what the rows with -1 expect.
        if (firstSent >= 0)
            QCOMPARE(sendable.first(), QByteArray::number(firstSent).rightJustified(10, '0'));
        QCOMPARE(int(backlog.dropped()), dropped);
        // Dropped messages count neither as queued nor as sent: with 7 pushed, a limit of 4 and 3
        // sent, 1 remains.
        QCOMPARE(backlog.queued(), qMin(pushed, maxQueued) - sent);
        // Whole messages only, in order.
        for (int i = 1; i < sendable.size(); ++i)
            QCOMPARE(sendable[i].toInt(), sendable[i - 1].toInt() + 1);
    }

    // A message larger than the limit still goes out whole once the socket is empty.
    void oversizedMessageGoesWhole()
    {
        ClientBacklog backlog(4, 8);
        const QByteArray big(100, 'x');
        backlog.push(big);
        // A single byte in flight is enough to hold the message back, and it must stay queued for
        // the next call.
        QCOMPARE(backlog.takeSendable(1), QList<QByteArray>());
        QCOMPARE(backlog.takeSendable(0), QList<QByteArray>{big});
    }

    // Only this computer's programs and pages may read the stream: a web site open in a
    // browser (which names its origin) is turned away.
    void serverServesLocalClientsOnly()
    {
        quint16 port = 0;
        {
            // Port 0 lets the system pick a free port; the inner block destroys the probe so that
            // the port is released before the server binds it.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        StreamServer server;
        QSignalSpy statistics(&server, &StreamServer::statisticsChanged);
        QString error;
        QVERIFY2(server.start(port, &error), qPrintable(error));
        // The port is still held by the first server, so this start must fail and give a reason.
        StreamServer second;
        QVERIFY(!second.start(port, &error));
        QVERIFY(!error.isEmpty());

        const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(port));
        // The constructor's argument is the origin sent in the handshake.
        QWebSocket site(QStringLiteral("https://example.com"));
        QSignalSpy siteClosed(&site, &QWebSocket::disconnected);
        QSignalSpy siteConnected(&site, &QWebSocket::connected);
        site.open(url);
        QVERIFY(siteClosed.wait(5000));
        // Closed without ever being connected means the refusal came during the handshake, not
        // after it.
        QCOMPARE(siteConnected.count(), 0);

        QWebSocket local(QStringLiteral("http://localhost:8000"));
        QStringList messages;
        connect(&local, &QWebSocket::textMessageReceived, this, [&](const QString& text) { messages.append(text); });
        QSignalSpy localConnected(&local, &QWebSocket::connected);
        local.open(url);
        QVERIFY(localConnected.wait(5000));
        // The client can see its connection before the server has counted it, and a batch
        // published in between could miss it.
        QTRY_VERIFY(!statistics.isEmpty() && statistics.last().at(0).toInt() == 1);

        DeviceStreamData sample;
        sample.timeOfMeasurement = 12.5;
        sample.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
        server.publish({sample});
        server.publish({sample, sample});
        QTRY_COMPARE(messages.size(), 2);
        // The sequence counts messages, not samples: three samples went out in two messages.
        QCOMPARE(QJsonDocument::fromJson(messages[1].toUtf8()).object().value("sequence").toInt(), 2);

        // An event is a message of its own, in the same sequence.
        server.publishEvent({13.0, 2, AlarmEvent::Kind::AlarmRaised, 5.75, QStringLiteral("2 > 5")});
        server.publish({sample});
        QTRY_COMPARE(messages.size(), 4);
        const QJsonObject event = QJsonDocument::fromJson(messages[2].toUtf8()).object();
        QCOMPARE(event.value("sequence").toInt(), 3);
        QCOMPARE(event.value("event").toString(), QStringLiteral("alarm raised"));
        QCOMPARE(event.value("time").toDouble(), 13.0);
        QCOMPARE(event.value("channel").toInt(), 2);
        QCOMPARE(event.value("value").toDouble(), 5.75);
        QCOMPARE(event.value("text").toString(), QStringLiteral("2 > 5"));
        // The absent key lets a reader tell an event from a batch of samples.
        QVERIFY(!event.contains("samples"));
        QCOMPARE(QJsonDocument::fromJson(messages[3].toUtf8()).object().value("sequence").toInt(), 4);

        server.stop();
        QVERIFY(!server.isListening());
        // The client learns of the close only through the event loop, so its state is polled.
        QTRY_COMPARE(local.state(), QAbstractSocket::UnconnectedState);
    }
};

// Sockets and timers need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestLiveStreamMessage)
#include "tst_live_stream_message.moc"
