// The live stream server against real WebSocket clients that it must turn away or close: pages
// of other sites (and sandboxed frames, whose origin is "null"), clients that send it large
// messages, one client too many, a program that connects and disconnects in a loop and
// connections that never finish their handshake. None of them stops a well-behaved client from
// getting the stream, and the log stays short.
#include "StreamConstants.h"
#include "StreamServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void collectLog(QtMsgType aType, const QMessageLogContext& aContext, const QString& aMessage)
{
    if (aMessage.startsWith(QLatin1String("Live stream:")))
        g_log.append(aMessage);
    g_previousHandler(aType, aContext, aMessage);
}

qsizetype logLinesStartingWith(const QString& aStart)
{
    qsizetype count = 0;
    for (const QString& line : std::as_const(g_log))
        count += line.startsWith(aStart) ? 1 : 0;
    return count;
}

DeviceStreamData sample(double aTime)
{
    DeviceStreamData data;
    data.timeOfMeasurement = aTime;
    data.analogData = {1.0f, 2.0f, 3.0f, 4.0f};
    return data;
}

// A client that records what it got and how it ended.
struct Client
{
    explicit Client(const QString& aOrigin = QString())
        : socket(aOrigin)
        , connected(&socket, &QWebSocket::connected)
        , disconnected(&socket, &QWebSocket::disconnected)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
            [this](const QString& aText) { messages.append(aText); });
    }

    // True once the handshake is done, false when the server turned the client away.
    bool open(quint16 aPort)
    {
        QEventLoop loop;
        QObject::connect(&socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(aPort)));
        if (connected.isEmpty() && disconnected.isEmpty())
            loop.exec();
        return connected.count() > 0 && socket.state() == QAbstractSocket::ConnectedState;
    }

    // Waits for the end of the connection; false when it did not end in time.
    bool waitForDisconnected() { return !disconnected.isEmpty() || disconnected.wait(5000); }

    QWebSocket socket;
    QSignalSpy connected;
    QSignalSpy disconnected;
    QStringList messages;
};

} // namespace

class TestLiveStreamGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(collectLog); }

    void init()
    {
        g_log.clear();
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        probe.close();
        m_server = std::make_unique<StreamServer>();
        QString error;
        QVERIFY2(m_server->start(m_port, &error), qPrintable(error));
    }

    void cleanup() { m_server.reset(); }

    void onlyLoopbackPagesAndToolsAreServed_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("served");
        QTest::newRow("tool without origin") << QString() << true;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1" << true;
        QTest::newRow("127.0.0.1 with port") << "http://127.0.0.1:8000" << true;
        QTest::newRow("localhost with port") << "http://localhost:3000" << true;
        QTest::newRow("::1 with port") << "http://[::1]:8080" << true;
        QTest::newRow("sandboxed frame") << "null" << false;
        QTest::newRow("foreign site") << "https://example.com" << false;
        QTest::newRow("foreign site over http") << "http://example.com" << false;
        QTest::newRow("look-alike host") << "http://localhost.example.com" << false;
        QTest::newRow("user part") << "http://127.0.0.1@example.com" << false;
        QTest::newRow("file page") << "file://" << false;
        QTest::newRow("loopback over https") << "https://localhost" << false;
    }

    void onlyLoopbackPagesAndToolsAreServed()
    {
        QFETCH(QString, origin);
        QFETCH(bool, served);
        Client client(origin);
        QCOMPARE(client.open(m_port), served);
        m_server->publish({sample(1.0)});
        if (served)
            QTRY_COMPARE(client.messages.size(), 1);
        else
            QCOMPARE(logLinesStartingWith(QStringLiteral("Live stream: refused a client from origin")), 1);
    }

    // Refused browsers in a loop leave one line in the log, not one each.
    void refusedOriginsAreLoggedOncePerMinute()
    {
        for (int i = 0; i < 50; ++i) {
            Client client(QStringLiteral("null"));
            QVERIFY(!client.open(m_port));
        }
        QCOMPARE(logLinesStartingWith(QStringLiteral("Live stream: refused a client from origin")), 1);
    }

    // The server reads nothing from clients: one that sends a large message is closed, and the
    // others go on receiving.
    void oversizedMessageClosesTheSender_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("text") << false;
        QTest::newRow("binary") << true;
    }

    void oversizedMessageClosesTheSender()
    {
        QFETCH(bool, binary);
        QSignalSpy statistics(m_server.get(), &StreamServer::statisticsChanged);
        Client good;
        QVERIFY(good.open(m_port));
        for (int round = 0; round < 3; ++round) {
            Client flood;
            QVERIFY(flood.open(m_port));
            const QByteArray big(256 * 1024, 'x');
            if (binary)
                flood.socket.sendBinaryMessage(big);
            else
                flood.socket.sendTextMessage(QString::fromLatin1(big));
            QTRY_VERIFY_WITH_TIMEOUT(flood.disconnected.count() > 0, 5000);
            QCOMPARE(flood.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        }
        QTRY_VERIFY(statistics.last().at(0).toInt() == 1);
        m_server->publish({sample(2.0)});
        QTRY_COMPARE(good.messages.size(), 1);
        QCOMPARE(good.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(logLinesStartingWith(QStringLiteral("Live stream: closed a client that sent more than")), 1);
    }

    // A small message is read and ignored; the client stays.
    void smallMessageIsIgnored()
    {
        Client client;
        QVERIFY(client.open(m_port));
        client.socket.sendTextMessage(QStringLiteral("hello"));
        client.socket.flush();
        m_server->publish({sample(3.0)});
        QTRY_COMPARE(client.messages.size(), 1);
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    }

    void oneClientTooManyIsClosedWithAReason()
    {
        QSignalSpy statistics(m_server.get(), &StreamServer::statisticsChanged);
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < StreamConstants::kMaxClients; ++i) {
            clients.push_back(std::make_unique<Client>());
            QVERIFY2(clients.back()->open(m_port), qPrintable(QString::number(i)));
        }
        QTRY_VERIFY(!statistics.isEmpty() && statistics.last().at(0).toInt() == StreamConstants::kMaxClients);

        for (int i = 0; i < 3; ++i) {
            Client extra;
            extra.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_port)));
            QTRY_VERIFY_WITH_TIMEOUT(extra.disconnected.count() > 0, 5000);
            QCOMPARE(extra.socket.closeReason(), QString::fromLatin1(StreamConstants::kTooManyClientsReason));
            QVERIFY(extra.messages.isEmpty());
        }
        QCOMPARE(logLinesStartingWith(QStringLiteral("Live stream: refused a client: already")), 1);
        QCOMPARE(statistics.last().at(0).toInt(), StreamConstants::kMaxClients);

        // A place that comes free is taken by the next client.
        clients.front()->socket.close();
        QTRY_VERIFY(statistics.last().at(0).toInt() == StreamConstants::kMaxClients - 1);
        Client next;
        QVERIFY(next.open(m_port));
        m_server->publish({sample(4.0)});
        QTRY_COMPARE(next.messages.size(), 1);
        QTRY_COMPARE(clients.back()->messages.size(), 1);
    }

    // A local program connecting and disconnecting in a loop leaves no clients behind, a short
    // log, and a stream that still reaches the client that stayed.
    void connectDisconnectLoop()
    {
        constexpr int kRounds = 3000;
        QElapsedTimer clock;
        clock.start();
        QSignalSpy statistics(m_server.get(), &StreamServer::statisticsChanged);
        Client stays;
        QVERIFY(stays.open(m_port));
        for (int i = 0; i < kRounds; ++i) {
            Client passing;
            QVERIFY2(passing.open(m_port), qPrintable(QString::number(i)));
            passing.socket.close();
            QVERIFY(passing.waitForDisconnected());
        }
        QTRY_VERIFY(statistics.last().at(0).toInt() == 1);
        m_server->publish({sample(5.0)});
        QTRY_COMPARE(stays.messages.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(stays.messages.first().toUtf8()).object().value("sequence").toInt(), 1);
        // One line each for connecting and leaving per minute begun, however many came.
        const qsizetype allowed = clock.elapsed() / StreamConstants::kClientLogIntervalMs + 1;
        QVERIFY2(logLinesStartingWith(QStringLiteral("Live stream: client connected")) <= allowed,
            qPrintable(g_log.join(QLatin1Char('\n'))));
        QVERIFY(logLinesStartingWith(QStringLiteral("Live stream: client disconnected")) <= allowed);
        QVERIFY(g_log.size() <= 2 * allowed + 2);
    }

    // Connections that open and then send nothing, or only part of the request, hold a file each
    // while they wait: only a bounded number wait at once, the oldest make way for new ones, and
    // the rest are closed after the handshake's time-out, while the client that is in receives.
    void unfinishedHandshakesAreCappedAndTimedOut()
    {
        constexpr int kStalled = 200;
        constexpr int kWave = 20;
        Client stays;
        QVERIFY(stays.open(m_port));
        double time = 1.0;
        QTimer feed;
        connect(&feed, &QTimer::timeout, this, [&] { m_server->publish({sample(time++)}); });
        feed.start(StreamConstants::kBatchIntervalMs);

        std::vector<std::unique_ptr<QTcpSocket>> stalled;
        int closed = 0;
        for (int i = 0; i < kStalled; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket* raw = socket.get();
            connect(raw, &QTcpSocket::connected, this, [raw, i] {
                // Every other one stops in the middle of its request.
                if (i % 2)
                    raw->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n");
            });
            connect(raw, &QTcpSocket::stateChanged, this, [&closed](QAbstractSocket::SocketState aState) {
                closed += aState == QAbstractSocket::UnconnectedState ? 1 : 0;
            });
            raw->connectToHost(QHostAddress::LocalHost, m_port);
            stalled.push_back(std::move(socket));
            // A client that finishes its handshake behind each wave: it gets in while the
            // stalled ones wait, and the server has taken every connection before it.
            if ((i + 1) % kWave == 0) {
                Client passing;
                QVERIFY2(passing.open(m_port), qPrintable(QString::number(i)));
            }
        }
        // Beyond the cap the ones waiting longest were closed at once.
        QTRY_VERIFY2_WITH_TIMEOUT(closed >= kStalled - StreamConstants::kMaxPendingHandshakes,
                                  qPrintable(QStringLiteral("%1 closed").arg(closed)), 5000);
        QVERIFY(logLinesStartingWith(QStringLiteral("Live stream: closed a connection that did not finish")) >= 1);

        // The client that is in keeps receiving meanwhile.
        const qsizetype before = stays.messages.size();
        QTRY_VERIFY(stays.messages.size() > before + 2);

        // The rest are closed once their time is up.
        QTRY_VERIFY2_WITH_TIMEOUT(closed == kStalled, qPrintable(QStringLiteral("%1 closed").arg(closed)),
                                  StreamConstants::kHandshakeTimeoutMs + 5000);
        QCOMPARE(stays.socket.state(), QAbstractSocket::ConnectedState);
        const qsizetype later = stays.messages.size();
        QTRY_VERIFY(stays.messages.size() > later);
        QVERIFY(logLinesStartingWith(QStringLiteral("Live stream: closed a connection that did not finish")) <= 2);
    }

private:
    quint16 m_port = 0;
    std::unique_ptr<StreamServer> m_server;
};

QTEST_GUILESS_MAIN(TestLiveStreamGuard)
#include "tst_live_stream_guard.moc"
