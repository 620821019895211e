#pragma once

#include "alarms/AlarmEvent.h"
#include "session/DeviceStreamData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QTimer;
class StreamServer;

// The live stream plug-in's object: takes every sample on the main thread, gathers them into
// batches and hands each batch to the WebSocket server on its own thread, so the network never
// holds up the measurement. Off until the user switches it on. Its page binds to the
// properties below.
class StreamBroadcaster : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(int clientCount READ clientCount NOTIFY statisticsChanged)
    Q_PROPERTY(int messagesPerSecond READ messagesPerSecond NOTIFY statisticsChanged)
    Q_PROPERTY(quint64 droppedMessages READ droppedMessages NOTIFY statisticsChanged)
    Q_PROPERTY(QStringList channelNames READ channelNames WRITE setChannelNames NOTIFY channelsChanged)
    Q_PROPERTY(QStringList channelUnits READ channelUnits WRITE setChannelUnits NOTIFY channelsChanged)

public:
    explicit StreamBroadcaster(QObject* parent = nullptr);
    ~StreamBroadcaster() override;

    bool isRunning() const { return m_running; }
    // Starts or stops the server; a port that cannot be opened leaves it stopped, with the
    // reason in errorText.
    Q_INVOKABLE void setRunning(bool aRunning);

    int port() const { return m_port; }
    void setPort(int aPort);
    QString errorText() const { return m_errorText; }
    int clientCount() const { return m_clientCount; }
    int messagesPerSecond() const { return m_messagesPerSecond; }
    quint64 droppedMessages() const { return m_droppedMessages; }
    QStringList channelNames() const { return m_channelNames; }
    void setChannelNames(const QStringList& aNames);
    QStringList channelUnits() const { return m_channelUnits; }
    void setChannelUnits(const QStringList& aUnits);

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage);
    void onEventReceived(const AlarmEvent& aEvent);

signals:
    void runningChanged();
    void portChanged();
    void errorTextChanged();
    void statisticsChanged();
    void channelsChanged();

private:
    void handOverBatch();
    void sendChannels();
    void setErrorText(const QString& aText);

    QThread m_thread;
    StreamServer* m_server = nullptr;   // lives on m_thread
    QTimer* m_batchTimer = nullptr;
    QList<DeviceStreamData> m_batch;
    std::atomic<int> m_batchesInHandOver{0};
    int m_droppedBeforeHandOver = 0;

    bool m_running = false;
    int m_port;
    QString m_errorText;
    int m_clientCount = 0;
    int m_messagesPerSecond = 0;
    quint64 m_droppedMessages = 0;
    QStringList m_channelNames;
    QStringList m_channelUnits;
};
