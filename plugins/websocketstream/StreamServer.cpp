/*
 * Serves the live stream to WebSocket clients on the loopback address. The TCP server takes a
 * connection, upgradeConnections bounds and times it and passes it to the WebSocket server, and
 * acceptConnections turns a finished handshake into an entry of m_clients. Publishing numbers a
 * message, queues it in each client's backlog and calls pump, which sends what the backlog
 * releases; pump runs again whenever a socket has written bytes. Nothing is published until start
 * has succeeded, because both publishing methods return early without a server.
 */
#include "StreamServer.h"

#include "StreamConstants.h"
#include "StreamMessage.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <utility>

namespace {

// Object name by which endHandshake finds the timer that upgradeConnections attached to the
// socket.
constexpr char kHandshakeDeadline[] = "handshake deadline";

// Browsers send the page's origin; a web site open in the user's browser must not be able to
// read the measurement, and neither may a sandboxed frame of one, which sends "null". Tools
// without an origin and pages served from this computer may.
bool isLocalOrigin(const QString& aOrigin)
{
    if (aOrigin.isEmpty())
        return true;
    // An origin is a scheme, a host and perhaps a port, so anything more is refused. The port is
    // not compared, so a local page may come from any. The text "null" has no http scheme and
    // fails.
    const QUrl url(aOrigin, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    // The host is compared whole, so a longer name that merely begins with localhost does not
    // pass.
    const QString host = url.host();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

} // namespace

// Empty lists still give four channels with empty names and units, so messages published before
// setChannels have the usual shape.
StreamServer::StreamServer(QObject* parent)
    : QObject(parent)
    , m_channelsJson(StreamMessage::channelsJson({}, {}))
    , m_clientLog(StreamConstants::kClientLogIntervalMs)
{
}

StreamServer::~StreamServer()
{
    stop();
}

bool StreamServer::start(quint16 aPort, QString* aError)
{
    // Starting again is a restart: the old clients and servers go first, which frees the port for
    // listen. With no server running, nothing is reported.
    stop();
    m_tcpServer = new QTcpServer(this);
    if (!m_tcpServer->listen(QHostAddress::LocalHost, aPort)) {
        if (aError)
            *aError = m_tcpServer->errorString();
        qWarning() << "Live stream: cannot listen on port" << aPort << "-" << m_tcpServer->errorString();
        delete m_tcpServer;
        m_tcpServer = nullptr;
        return false;
    }
    // This server never listens itself. It gets its sockets through handleConnection, which lets
    // upgradeConnections prepare each one beforehand.
    m_server = new QWebSocketServer(QString::fromLatin1(StreamConstants::kServerName),
                                    QWebSocketServer::NonSecureMode, this);
    // The servers' own pending queues are emptied as soon as they fill; the handshakes are
    // bounded below.
    m_server->setMaxPendingConnections(StreamConstants::kMaxPendingHandshakes);
    // The WebSocket server reads the verdict as soon as the signal returns, so checkOrigin must
    // run directly; a queued call would answer too late.
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this, &StreamServer::checkOrigin,
            Qt::DirectConnection);
    connect(m_server, &QWebSocketServer::newConnection, this, &StreamServer::acceptConnections);
    connect(m_tcpServer, &QTcpServer::newConnection, this, &StreamServer::upgradeConnections);

    // Counters start afresh with each run, and the pre-increment when publishing makes the first
    // message number 1. The channel text survives a restart.
    m_sequence = 0;
    m_sentThisSecond = 0;
    m_messagesPerSecond = 0;
    m_droppedByGoneClients = 0;
    m_droppedBeforeHandOver = 0;
    // The timer is made and connected once, then reused; connecting again on each start would
    // report several times per tick.
    if (!m_statisticsTimer) {
        m_statisticsTimer = new QTimer(this);
        connect(m_statisticsTimer, &QTimer::timeout, this, &StreamServer::reportStatistics);
    }
    m_statisticsTimer->start(StreamConstants::kStatisticsIntervalMs);
    qInfo() << "Live stream: listening on" << QStringLiteral("ws://127.0.0.1:%1").arg(aPort);
    reportStatistics();
    return true;
}

void StreamServer::stop()
{
    if (m_statisticsTimer)
        m_statisticsTimer->stop();
    // The list is emptied before the loop, and each socket is cut off from this object before
    // abort, so endHandshake cannot change the list while it is walked.
    for (QTcpSocket* socket : std::exchange(m_handshaking, {})) {
        socket->disconnect(this);
        socket->abort();
    }
    // With the map swapped out and the signals cut, neither pump nor removeClient can reach an
    // entry while its socket is closed and deleted.
    std::map<QWebSocket*, Client> clients;
    clients.swap(m_clients);
    for (auto& [socket, client] : clients) {
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        delete socket;
    }
    if (m_tcpServer) {
        // Clients first: connections still in their handshake belong to the servers.
        delete m_server;
        m_server = nullptr;
        delete m_tcpServer;
        m_tcpServer = nullptr;
        qInfo() << "Live stream: stopped";
        emit statisticsChanged(0, 0, 0);
    }
}

bool StreamServer::isListening() const
{
    return m_tcpServer && m_tcpServer->isListening();
}

void StreamServer::setChannels(const QStringList& aNames, const QStringList& aUnits)
{
    m_channelsJson = StreamMessage::channelsJson(aNames, aUnits);
}

void StreamServer::publish(const QList<DeviceStreamData>& aSamples)
{
    if (!m_server || aSamples.isEmpty())
        return;
    // The number is used up even when nobody is connected: a client that joins after message 40
    // first sees 41. An empty batch returned above and takes no number.
    const QByteArray message = StreamMessage::build(++m_sequence, m_channelsJson, aSamples);
    for (auto& [socket, client] : m_clients) {
        client.backlog.push(message);
        pump(client);
    }
}

void StreamServer::publishEvent(const AlarmEvent& aEvent)
{
    if (!m_server)
        return;
    // The backlog gets plain text and cannot tell an event from samples, so an event has no
    // priority when a slow client loses messages.
    const QByteArray message = StreamMessage::buildEvent(++m_sequence, aEvent);
    for (auto& [socket, client] : m_clients) {
        client.backlog.push(message);
        pump(client);
    }
}

void StreamServer::countDroppedBeforeHandOver(int aMessages)
{
    m_droppedBeforeHandOver += quint64(aMessages);
}

void StreamServer::upgradeConnections()
{
    // A small send buffer in the kernel keeps what a slow client has not read in our backlog,
    // where it is dropped by whole messages, instead of megabytes of stale stream on the wire.
    while (QTcpSocket* socket = m_tcpServer->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, StreamConstants::kSocketSendBufferBytes);
        // A new connection may be a client that is about to finish in a moment; the one waiting
        // longest is the likeliest never to.
        if (m_handshaking.size() >= StreamConstants::kMaxPendingHandshakes)
            closeHandshake(m_handshaking.first(), QStringLiteral("handshakes"),
                           QStringLiteral("Live stream: closed a connection that did not finish its handshake: "
                                          "already %1 waiting")
                               .arg(StreamConstants::kMaxPendingHandshakes));
        // If the list was full, closeHandshake has just removed its first entry, so the length
        // never passes the limit. Appending keeps the oldest first.
        m_handshaking.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { endHandshake(socket); });
        // Covers a socket deleted without a disconnected signal, which would otherwise leave a
        // dangling pointer in the list. Whichever signal comes first does the work.
        connect(socket, &QObject::destroyed, this, [this, socket] { endHandshake(socket); });
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(QLatin1String(kHandshakeDeadline));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            closeHandshake(socket, QStringLiteral("handshake time"),
                           QStringLiteral("Live stream: closed a connection that did not finish its handshake "
                                          "within %1 ms")
                               .arg(StreamConstants::kHandshakeTimeoutMs));
        });
        deadline->start(StreamConstants::kHandshakeTimeoutMs);
        // Handed over last, once the socket is listed and timed, so that every outcome of the
        // handshake finds it in m_handshaking.
        m_server->handleConnection(socket);
    }
}

// The handshake ended one way or the other: the connection no longer counts, nor is timed.
void StreamServer::endHandshake(QTcpSocket* aSocket)
{
    // Success, disconnection, destruction and forced closing all lead here; removal from the list
    // lets only the first of them act.
    if (!m_handshaking.removeOne(aSocket))
        return;
    aSocket->disconnect(this);
    delete aSocket->findChild<QTimer*>(QLatin1String(kHandshakeDeadline), Qt::FindDirectChildrenOnly);
}

void StreamServer::closeHandshake(QTcpSocket* aSocket, const QString& aKind, const QString& aLine)
{
    if (!m_handshaking.contains(aSocket))
        return;
    m_clientLog.warning(aKind, aLine);
    // Taken off the list before abort, so the disconnection that abort causes is not handled as a
    // second ending.
    endHandshake(aSocket);
    // The WebSocket server deletes the socket once it has disconnected.
    aSocket->abort();
}

void StreamServer::acceptConnections()
{
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // The connection that finished its handshake, known by its far end on this computer.
        for (QTcpSocket* waiting : std::as_const(m_handshaking)) {
            // QWebSocket does not expose its TCP socket, so the two are matched by remote address
            // and port, a pair unique among connections to this port.
            if (waiting->peerPort() == socket->peerPort() && waiting->peerAddress() == socket->peerAddress()) {
                // This removes an entry from the list being walked, so the loop has to end right
                // after it.
                endHandshake(waiting);
                break;
            }
        }
        if (int(m_clients.size()) >= StreamConstants::kMaxClients) {
            m_clientLog.warning(QStringLiteral("too many"),
                                QStringLiteral("Live stream: refused a client: already %1 clients")
                                    .arg(StreamConstants::kMaxClients));
            // A refused socket never enters m_clients, so removeClient would not free it; it
            // deletes itself once closed.
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QString::fromLatin1(StreamConstants::kTooManyClientsReason));
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(StreamConstants::kMaxIncomingMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(StreamConstants::kMaxIncomingFrameBytes);
        m_clients.emplace(socket, Client{socket, ClientBacklog(StreamConstants::kMaxQueuedMessages,
                                                               StreamConstants::kMaxBytesInFlight)});
        // The client is looked up again instead of captured by reference, so a signal that comes
        // after removeClient erased the entry is ignored.
        connect(socket, &QWebSocket::bytesWritten, this, [this, socket] {
            if (auto it = m_clients.find(socket); it != m_clients.end())
                pump(it->second);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { removeClient(socket); });
        m_clientLog.info(QStringLiteral("connected"), QStringLiteral("Live stream: client connected from %1 %2")
                                                          .arg(socket->peerAddress().toString())
                                                          .arg(socket->peerPort()));
        reportStatistics();
    }
}

void StreamServer::checkOrigin(QWebSocketCorsAuthenticator* aAuthenticator)
{
    const bool allowed = isLocalOrigin(aAuthenticator->origin());
    aAuthenticator->setAllowed(allowed);
    if (!allowed)
        m_clientLog.warning(QStringLiteral("origin"), QStringLiteral("Live stream: refused a client from origin \"%1\"")
                                                          .arg(aAuthenticator->origin().left(200)));
}

// Runs after each push and whenever the socket has written bytes. The socket's unsent byte count
// tells the backlog how much is still under way, and so what it may release now; the rest waits
// for the next call.
void StreamServer::pump(Client& aClient)
{
    // Text frames are written to the socket whole, so the wire never carries part of one.
    const QList<QByteArray> sendable = aClient.backlog.takeSendable(aClient.socket->bytesToWrite());
    for (const QByteArray& message : sendable)
        aClient.socket->sendTextMessage(QString::fromUtf8(message));
    // Counts sends, not distinct messages: one message to three clients adds 3.
    m_sentThisSecond += int(sendable.size());
}

void StreamServer::removeClient(QWebSocket* aSocket)
{
    auto it = m_clients.find(aSocket);
    if (it == m_clients.end())
        return;
    // Kept before the entry is erased, or the reported total would fall when a client leaves.
    m_droppedByGoneClients += it->second.backlog.dropped();
    m_clients.erase(it);
    // Deletion is deferred because this runs inside the socket's own signal; that also keeps
    // closeCode readable below.
    aSocket->deleteLater();
    if (aSocket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        m_clientLog.warning(QStringLiteral("too much data"),
                            QStringLiteral("Live stream: closed a client that sent more than %1 bytes at once")
                                .arg(StreamConstants::kMaxIncomingMessageBytes));
    else
        m_clientLog.info(QStringLiteral("disconnected"), QStringLiteral("Live stream: client disconnected"));
    reportStatistics();
}

void StreamServer::reportStatistics()
{
    // With 5 lost by departed clients, 2 before hand-over, and 3 and 0 by two connected ones, the
    // total is 10.
    quint64 dropped = m_droppedByGoneClients + m_droppedBeforeHandOver;
    for (const auto& [socket, client] : m_clients)
        dropped += client.backlog.dropped();
    // Also called between ticks (a client came or went); only a tick closes the second.
    if (sender() == m_statisticsTimer) {
        // Between ticks the figure of the last full interval is reported, not the partial count.
        m_messagesPerSecond = m_sentThisSecond;
        m_sentThisSecond = 0;
    }
    emit statisticsChanged(int(m_clients.size()), m_messagesPerSecond, dropped);
}
