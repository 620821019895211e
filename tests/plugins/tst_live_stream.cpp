// The live stream plug-in as the program loads it from its "plugins_NOX" folder, fed by the
// simulated device at 1000 samples a second: a client that keeps up gets every sample, and a
// client that stops reading loses whole messages without holding up the measurement.
#include "SimSession.h"

#include "settings/SettingsManager.h"
#include "viewmodels/AppVMProvider.h"
#include "viewmodels/BroadcastingVM.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>

namespace {

// Serves twice: as the name in the window's plug-in list and as the context property under which
// pages find the plug-in's object.
constexpr char kPluginName[] = "webSocketStream";
constexpr int kSamplesToCheck = 5000;   // five seconds at 1000/s
constexpr double kPeriodS = 0.001;
constexpr double kTimeResolutionS = 2e-6;  // times travel with microseconds

bool sameTime(double aSent, double aReceived)
{
    // The tolerance is 500 times smaller than the 0.001 s period, so two neighbouring samples
    // can't pass for the same one, while rounding to whole microseconds still matches.
    return std::abs(aSent - aReceived) < kTimeResolutionS;
}

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe stops listening when it goes out of scope on
    // return, which leaves the port for the plug-in to bind; 0 reports that listening failed.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A WebSocket client that finishes its handshake and then never reads again, with a small
// receive buffer so that the server notices soon.
class StalledClient
{
public:
    // Runs blocking, without the event loop, and leaves m_connected false if a step fails, so the
    // test checks isConnected() afterwards.
    explicit StalledClient(quint16 aPort)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Set before connect(), because the window TCP offers the peer is settled from the buffer
        // size while the connection is made.
        const int small = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(aPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        // The upgrade request is written by hand because QWebSocket would go on reading whenever
        // the event loop runs. The server's answer is left unread too.
        const QByteArray request = QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                                                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                                  "Sec-WebSocket-Version: 13\r\n\r\n")
                                       .arg(aPort)
                                       .toLatin1();
        // True means only that the whole request was handed to the socket. That the server took
        // the client shows later, when clientCount reaches 2.
        m_connected = ::write(m_fd, request.constData(), size_t(request.size())) == request.size();
    }
    ~StalledClient() { ::close(m_fd); }
    bool isConnected() const { return m_connected; }

private:
    int m_fd = -1;
    bool m_connected = false;
};

} // namespace

class TestLiveStream : public QObject
{
    Q_OBJECT

private slots:
    void everySampleReachesAClientThatKeepsUp()
    {
        SimSession session;
        QVERIFY(session.start());
        MainWindow& window = session.window();

        // Loaded by the controller from the folder beside the program, reachable for the pages.
        QCOMPARE(window.pluginNames(), QStringList{QString::fromLatin1(kPluginName)});
        AppVMProvider provider(&window);
        std::unique_ptr<BroadcastingVM> viewModel(provider.newBroadcastingVM());
        QCOMPARE(viewModel->getPluginNames(), window.pluginNames());
        QCOMPARE(viewModel->getPluginEntryComponentByName(QString::fromLatin1(kPluginName)),
                 QStringLiteral("qrc:/korvex4/websocketstream/StreamPage.qml"));
        QQmlEngine engine;
        // Must come before the lookup below: the plug-in's object is expected as a context
        // property of this engine.
        window.setQmlEngine(&engine);
        QObject* stream = engine.rootContext()->contextProperty(QString::fromLatin1(kPluginName)).value<QObject*>();
        QVERIFY(stream);
        QVERIFY(!stream->property("running").toBool());

        const QStringList names{"Supply", "Load", "Bridge", "Loop"};
        const QStringList units{"V", "kN", "mV/V", "mA"};
        stream->setProperty("channelNames", names);
        stream->setProperty("channelUnits", units);
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QVERIFY(stream->setProperty("port", int(port)));
        QVERIFY(QMetaObject::invokeMethod(stream, "setRunning", Q_ARG(bool, true)));
        // invokeMethod() above reports only that the call was made; whether the server really
        // listens shows here, with the plug-in's own error text on failure.
        QVERIFY2(stream->property("running").toBool(), qPrintable(stream->property("errorText").toString()));

        // The reference for the comparison: the time of each sample the window emits. Room for
        // 20000 entries covers 20 s at 1000/s before the list has to grow.
        QList<double> fed;
        fed.reserve(4 * kSamplesToCheck);
        connect(&window, &MainWindow::newValueReceived, this,
                [&fed](const DeviceStreamData& sample) { fed.append(sample.timeOfMeasurement); });

        QList<double> received;
        QList<qint64> sequences;
        QStringList badMessages;
        QWebSocket client;
        // One message carries a sequence number, the channel descriptions and a batch of samples.
        // Faults are collected and checked at the end, since a QVERIFY in here would return only
        // from the lambda.
        connect(&client, &QWebSocket::textMessageReceived, this, [&](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            sequences.append(message.value("sequence").toInteger());
            const QJsonArray channels = message.value("channels").toArray();
            for (int i = 0; i < 4; ++i) {
                const QJsonObject channel = channels[i].toObject();
                if (channel.value("name").toString() != names[i] || channel.value("unit").toString() != units[i])
                    badMessages.append(text.left(200));
            }
            for (const QJsonValue& entry : message.value("samples").toArray()) {
                const QJsonObject sample = entry.toObject();
                if (sample.value("values").toArray().size() != 4)
                    badMessages.append(text.left(200));
                received.append(sample.value("time").toDouble());
            }
        });
        // Created before open(), so the signal can't be missed.
        QSignalSpy connected(&client, &QWebSocket::connected);
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        QVERIFY(connected.wait(5000));
        StalledClient stalled(port);
        QVERIFY(stalled.isConnected());
        // Both clients must be registered before the measurement starts, so that the stalled one
        // builds up a backlog from the beginning.
        QTRY_COMPARE_WITH_TIMEOUT(stream->property("clientCount").toInt(), 2, 5000);

        QVERIFY(session.connectAndWait(1));
        window.settingsManager()->setFreq_sel(0); // 1000/s
        window.on_start_pushbutton_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMeasurementRunning(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= kSamplesToCheck, 30000);
        // The stalled client's backlog overflows: whole messages are dropped and counted.
        QTRY_VERIFY_WITH_TIMEOUT(stream->property("droppedMessages").toULongLong() > 0, 30000);
        window.on_stop_pushbutton_clicked();
        // Samples may still be under way after the stop, so wait until the last one fed has
        // arrived. The emptiness checks come first because last() must not be called on an empty
        // list; value() in the message gives 0 there instead.
        QTRY_VERIFY2_WITH_TIMEOUT(!fed.isEmpty() && !received.isEmpty() && sameTime(fed.last(), received.last()),
                                  qPrintable(QStringLiteral("fed %1 up to %2, received %3 up to %4, first %5")
                                                 .arg(fed.size())
                                                 .arg(fed.value(fed.size() - 1), 0, 'f', 6)
                                                 .arg(received.size())
                                                 .arg(received.value(received.size() - 1), 0, 'f', 6)
                                                 .arg(received.value(0), 0, 'f', 6)),
                                  5000);

        QVERIFY2(badMessages.isEmpty(), qPrintable(badMessages.value(0)));
        // The feed went on at the device's pace: no sample missing on the main thread.
        for (int i = 1; i < fed.size(); ++i)
            QVERIFY2(std::abs(fed[i] - fed[i - 1] - kPeriodS) < 1e-4, qPrintable(QString::number(i)));
        // The loop above allows steps of 0.0009 to 0.0011 s, so one lost sample, a step of 0.002
        // s, fails it. This counter checks the simulated device's side as well.
        QCOMPARE(session.sim().counters().packetsDropped, quint64(0));
        // The client that keeps up got every sample from its first one on, once and in order.
        qsizetype first = 0;
        // Finds where the client's record begins in the reference. If its first sample is fed[3],
        // first becomes 3, and of 5200 fed samples exactly 5197 must have arrived.
        while (first < fed.size() && !sameTime(fed[first], received.first()))
            ++first;
        QVERIFY(first < fed.size());
        // Equal lengths also keep fed[first + i] within range in the loop below.
        QCOMPARE(received.size(), fed.size() - first);
        for (qsizetype i = 0; i < received.size(); ++i)
            QVERIFY2(sameTime(fed[first + i], received[i]), qPrintable(QString::number(i)));
        // Steps of exactly one show that this client lost no message, although droppedMessages has
        // risen: the losses stay with the stalled client. The starting number is left open.
        for (int i = 1; i < sequences.size(); ++i)
            QCOMPARE(sequences[i], sequences[i - 1] + 1);
        QVERIFY(stream->property("messagesPerSecond").toInt() >= 0);

        QVERIFY(QMetaObject::invokeMethod(stream, "setRunning", Q_ARG(bool, false)));
        QVERIFY(!stream->property("running").toBool());
        // Stopping must also end the open connections; the client learns of it through the event
        // loop, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 5000);
    }
};

// A core application is enough: the QML engine only holds context properties here and no page is
// loaded.
QTEST_GUILESS_MAIN(TestLiveStream)
#include "tst_live_stream.moc"
