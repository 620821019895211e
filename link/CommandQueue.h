#pragma once

#include <QByteArray>

#include <deque>

// The link's outgoing queue: bytes leave in fixed units, and the queue remembers where each
// write began, so that clearing it never cuts a write (a configuration or calibration block)
// that has started to go out: the device would read whatever follows as the rest of the block.
class CommandQueue
{
public:
    void append(const QByteArray& bytes);
    // Up to unitSize bytes from the front; nothing while fewer than unitSize are queued.
    QByteArray takeUnit(int unitSize);

    // Drops everything but the rest of a write that has started; returns the bytes dropped.
    qsizetype dropUnstarted();
    void clear();

    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // Bytes of a started write still waiting to go out.
    qsizetype startedWriteBytes() const { return m_headStarted ? m_writes.front() : 0; }

private:
    QByteArray m_bytes;
    std::deque<qsizetype> m_writes;   // sizes of the writes in the queue, front first
    bool m_headStarted = false;
};
