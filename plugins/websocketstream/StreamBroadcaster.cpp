/*
 * Gathers samples in a list on the owner's thread and posts them to a server object living on a
 * second thread. A timer empties the list at a fixed interval, and an event empties it early.
 * Every call to the server goes through its event loop in posting order; starting, stopping and
 * deleting it block until done, the rest do not wait. Client statistics come back as a signal, so
 * the count of pending batches is the only member both threads touch.
 */
#include "StreamBroadcaster.h"

#include "StreamConstants.h"
#include "StreamServer.h"

#include <QTimer>

#include <utility>

StreamBroadcaster::StreamBroadcaster(QObject* parent)
    : QObject(parent)
    , m_port(StreamConstants::kDefaultPort)
{
    m_thread.setObjectName(QStringLiteral("LiveStream"));
    // Created without a parent, because an object with one cannot be moved to another thread.
    m_server = new StreamServer;
    m_server->moveToThread(&m_thread);
    // With this object as the context, the lambda runs on its thread and not the server's, so the
    // members it writes need no lock.
    connect(m_server, &StreamServer::statisticsChanged, this,
            [this](int aClients, int aMessagesPerSecond, quint64 aDropped) {
                m_clientCount = aClients;
                m_messagesPerSecond = aMessagesPerSecond;
                m_droppedMessages = aDropped;
                emit statisticsChanged();
            });
    m_thread.start();

    m_batchTimer = new QTimer(this);
    m_batchTimer->setInterval(StreamConstants::kBatchIntervalMs);
    connect(m_batchTimer, &QTimer::timeout, this, &StreamBroadcaster::handOverBatch);
}

StreamBroadcaster::~StreamBroadcaster()
{
    // The server and its sockets are closed and deleted on their own thread.
    StreamServer* server = m_server;
    // Batches posted earlier run before this deletion and still use this object's counter, so
    // waiting here keeps the object alive for them. Called from the server's own thread, this
    // would deadlock.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void StreamBroadcaster::setRunning(bool aRunning)
{
    if (aRunning == m_running)
        return;
    StreamServer* server = m_server;
    if (aRunning) {
        // Posted ahead of the start below, so the server has the current names and units before it
        // opens its port.
        sendChannels();
        bool started = false;
        QString error;
        const quint16 port = quint16(m_port);
        // The lambda writes to local variables by reference, which is valid only because this call
        // waits for it.
        QMetaObject::invokeMethod(
            server, [server, port, &started, &error] { started = server->start(port, &error); },
            Qt::BlockingQueuedConnection);
        setErrorText(started ? QString() : tr("Port %1 cannot be opened: %2").arg(m_port).arg(error));
        if (!started)
            return;
        m_batch.clear();
        m_batchTimer->start();
    } else {
        m_batchTimer->stop();
        // Samples gathered since the last tick are discarded, while batches already posted still
        // reach the server before it stops.
        m_batch.clear();
        QMetaObject::invokeMethod(server, [server] { server->stop(); }, Qt::BlockingQueuedConnection);
    }
    m_running = aRunning;
    emit runningChanged();
}

void StreamBroadcaster::setPort(int aPort)
{
    if (aPort == m_port || aPort < StreamConstants::kLowestPort || aPort > 65535)
        return;
    m_port = aPort;
    emit portChanged();
    // A running server moves to the new port.
    if (m_running) {
        // If the new port cannot be opened, the stream stays stopped with the new port kept and
        // the reason in errorText.
        setRunning(false);
        setRunning(true);
    }
}

void StreamBroadcaster::setChannelNames(const QStringList& aNames)
{
    if (aNames == m_channelNames)
        return;
    m_channelNames = aNames;
    sendChannels();
    emit channelsChanged();
}

void StreamBroadcaster::setChannelUnits(const QStringList& aUnits)
{
    if (aUnits == m_channelUnits)
        return;
    m_channelUnits = aUnits;
    sendChannels();
    emit channelsChanged();
}

void StreamBroadcaster::onMessageReceived(const DeviceStreamData& aMessage)
{
    if (m_running)
        m_batch.append(aMessage);
}

void StreamBroadcaster::onEventReceived(const AlarmEvent& aEvent)
{
    if (!m_running)
        return;
    // The samples before the event go first, so the event follows the sample that caused it.
    handOverBatch();
    StreamServer* server = m_server;
    // Posted behind the batch just handed over, and the server's thread takes both in that order.
    QMetaObject::invokeMethod(server, [server, aEvent] { server->publishEvent(aEvent); });
}

void StreamBroadcaster::handOverBatch()
{
    if (m_batch.isEmpty())
        return;
    // The swap leaves the member empty, and reserving the same size again (about 50 samples at
    // 1000 a second) spares the next interval most reallocations.
    QList<DeviceStreamData> batch;
    batch.swap(m_batch);
    m_batch.reserve(batch.size());
    // A network thread that has fallen this far behind loses the newest batch here, counted.
    if (m_batchesInHandOver.load() >= StreamConstants::kMaxBatchesInHandOver) {
        // Counts batches, not samples; the number travels with the next batch that is accepted.
        ++m_droppedBeforeHandOver;
        return;
    }
    // Only this thread adds to the counter, so it cannot pass the limit between the check above
    // and this line.
    ++m_batchesInHandOver;
    const int droppedBefore = std::exchange(m_droppedBeforeHandOver, 0);
    StreamServer* server = m_server;
    QMetaObject::invokeMethod(server, [this, server, batch = std::move(batch), droppedBefore] {
        // Taken off before publishing: the limit covers batches still waiting, not the one being
        // worked on.
        --m_batchesInHandOver;
        if (droppedBefore > 0)
            server->countDroppedBeforeHandOver(droppedBefore);
        server->publish(batch);
    });
}

void StreamBroadcaster::sendChannels()
{
    StreamServer* server = m_server;
    // The lambda carries its own copies of both lists, so later changes here do not reach into the
    // server's thread.
    QMetaObject::invokeMethod(server, [server, names = m_channelNames, units = m_channelUnits] {
        server->setChannels(names, units);
    });
}

void StreamBroadcaster::setErrorText(const QString& aText)
{
    if (aText == m_errorText)
        return;
    m_errorText = aText;
    emit errorTextChanged();
}
