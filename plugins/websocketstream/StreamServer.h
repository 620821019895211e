#pragma once

#include "ClientBacklog.h"
#include "ThrottledLog.h"
#include "alarms/AlarmEvent.h"
#include "session/DeviceStreamData.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

// The network side of the live stream, living on a thread of its own: a WebSocket server on
// 127.0.0.1 that sends every batch of samples to every client, each at its own pace. Only
// programs on this computer are served, a bounded number of them, and none may send it much.
// Connections still in their handshake are bounded too, in number and in time, so that ones
// that never finish cannot take the program's files.
class StreamServer : public QObject
{
    Q_OBJECT

public:
    explicit StreamServer(QObject* parent = nullptr);
    ~StreamServer() override;

    // Listens on 127.0.0.1:aPort; on failure returns false and the reason in aError.
    bool start(quint16 aPort, QString* aError);
    void stop();
    bool isListening() const;

    void setChannels(const QStringList& aNames, const QStringList& aUnits);
    void publish(const QList<DeviceStreamData>& aSamples);
    // An event is a message of its own, numbered in the same sequence as the samples' messages.
    void publishEvent(const AlarmEvent& aEvent);
    // Messages lost before the network thread took them.
    void countDroppedBeforeHandOver(int aMessages);

signals:
    void statisticsChanged(int aClients, int aMessagesPerSecond, quint64 aDroppedMessages);

private:
    struct Client
    {
        QWebSocket* socket;
        ClientBacklog backlog;
    };

    void upgradeConnections();
    void acceptConnections();
    void endHandshake(QTcpSocket* aSocket);
    void closeHandshake(QTcpSocket* aSocket, const QString& aKind, const QString& aLine);
    void checkOrigin(QWebSocketCorsAuthenticator* aAuthenticator);
    void pump(Client& aClient);
    void removeClient(QWebSocket* aSocket);
    void reportStatistics();

    QTcpServer* m_tcpServer = nullptr;      // listens; hands sockets to m_server
    QWebSocketServer* m_server = nullptr;   // the WebSocket handshake
    QTimer* m_statisticsTimer = nullptr;
    std::map<QWebSocket*, Client> m_clients;
    // Connections handed to m_server whose handshake has not ended, the oldest first.
    QList<QTcpSocket*> m_handshaking;
    QByteArray m_channelsJson;
    quint64 m_sequence = 0;
    int m_sentThisSecond = 0;
    int m_messagesPerSecond = 0;
    quint64 m_droppedByGoneClients = 0;
    quint64 m_droppedBeforeHandOver = 0;
    ThrottledLog m_clientLog;
};
