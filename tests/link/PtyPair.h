#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A pseudo-terminal pair standing in for the device: the link opens slavePath(), the test
// writes the device's bytes to the master exactly as it wants them split, and collects what
// the link sends, with the time each piece arrived.
class PtyPair : public QObject
{
    Q_OBJECT
public:
    struct Chunk
    {
        qint64 atMs;
        QByteArray bytes;
    };

    PtyPair();
    ~PtyPair() override;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    bool write(const QByteArray& bytes);
    // Closing the master is what a vanished device looks like from the slave side.
    void closeMaster();

    QByteArray received() const;
    QList<Chunk> chunks() const { return m_chunks; }
    void clearReceived() { m_chunks.clear(); }

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier* m_notifier = nullptr;
    QElapsedTimer m_clock;
    QList<Chunk> m_chunks;
};
