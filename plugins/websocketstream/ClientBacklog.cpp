/*
 * Keeps a bounded queue for one client, filled by push() and emptied by takeSendable() as the
 * socket drains.
 */
#include "ClientBacklog.h"

ClientBacklog::ClientBacklog(int aMaxQueued, qint64 aMaxBytesInFlight)
    : m_maxQueued(qMax(1, aMaxQueued))
    , m_maxBytesInFlight(aMaxBytesInFlight)
{
}

void ClientBacklog::push(const QByteArray& aMessage)
{
    m_queue.append(aMessage);
    while (m_queue.size() > m_maxQueued) {
        m_queue.removeFirst();
        ++m_dropped;
    }
}

// With a limit of 100, 60 in flight and messages of 30 and 20 waiting, only the 30 goes: 110 would
// be too much.
QList<QByteArray> ClientBacklog::takeSendable(qint64 aBytesInFlight)
{
    QList<QByteArray> sendable;
    qint64 inFlight = aBytesInFlight;
    while (!m_queue.isEmpty()) {
        const qint64 size = m_queue.first().size();
        if (inFlight > 0 && inFlight + size > m_maxBytesInFlight)
            break;
        inFlight += size;
        sendable.append(m_queue.takeFirst());
    }
    return sendable;
}
