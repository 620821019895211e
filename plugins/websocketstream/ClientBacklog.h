#pragma once

#include <QByteArray>
#include <QList>

// The messages waiting for one client. A client that cannot keep up loses whole messages,
// oldest first; the socket is never handed part of one.
class ClientBacklog
{
public:
    ClientBacklog(int aMaxQueued, qint64 aMaxBytesInFlight);

    // Queues a message, dropping the oldest ones beyond the limit.
    void push(const QByteArray& aMessage);
    // The messages to hand to the socket now, given the bytes it still holds: as many as fit
    // below the in-flight limit, and always the first one when the socket is empty.
    QList<QByteArray> takeSendable(qint64 aBytesInFlight);

    int queued() const { return int(m_queue.size()); }
    quint64 dropped() const { return m_dropped; }

private:
    QList<QByteArray> m_queue;
    int m_maxQueued;
    qint64 m_maxBytesInFlight;
    quint64 m_dropped = 0;
};
