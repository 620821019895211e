#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Keeps a second copy of the program from running: the first copy holds a named
// shared-memory segment for its lifetime, guarded by a named system semaphore.
class RunGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Running, AnotherRunning, SystemError };

    explicit RunGuard(const QString& key);
    ~RunGuard() override;

    bool tryToRun();
    bool isAnotherRunning();
    void release();

    // Why the last tryToRun() refused: another copy, or a failure of the system objects.
    Outcome lastOutcome() const { return m_outcome; }
    QString errorText() const { return m_errorText; }

    static QString keyHash(const QString& key, const QString& salt);

public slots:
    void onRequestForShutDown();

private:
    void clearAbandonedSegment();

    const QString m_key;
    const QString m_memLockKey;
    const QString m_sharedMemKey;
    QSharedMemory m_sharedMem;
    QSystemSemaphore m_memLock;
    Outcome m_outcome = Outcome::Running;
    QString m_errorText;
};
