/*
 * Appended bytes run together in one buffer, while a parallel list of write sizes, whose sum
 * equals the buffer's size, tells where each write ends.
 */
#include "link/CommandQueue.h"

#include <algorithm>

void CommandQueue::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_bytes.append(bytes);
    m_writes.push_back(bytes.size());
}

QByteArray CommandQueue::takeUnit(int unitSize)
{
    if (m_bytes.size() < unitSize)
        return {};
    const QByteArray unit = m_bytes.left(unitSize);
    m_bytes.remove(0, unitSize);
    qsizetype left = unitSize;
    // Writes of 5 and 10 bytes with a unit of 8 leave one started write of 7.
    while (left > 0 && !m_writes.empty()) {
        const qsizetype taken = std::min(left, m_writes.front());
        m_writes.front() -= taken;
        left -= taken;
        m_headStarted = m_writes.front() > 0;
        if (!m_headStarted)
            m_writes.pop_front();
    }
    return unit;
}

qsizetype CommandQueue::dropUnstarted()
{
    const qsizetype keep = startedWriteBytes();
    const qsizetype dropped = m_bytes.size() - keep;
    m_bytes.truncate(keep);
    if (keep > 0) {
        // The started write's remaining size stays at the front, and m_headStarted stays true.
        m_writes.erase(m_writes.begin() + 1, m_writes.end());
    } else {
        m_writes.clear();
        m_headStarted = false;
    }
    return dropped;
}

void CommandQueue::clear()
{
    m_bytes.clear();
    m_writes.clear();
    m_headStarted = false;
}
