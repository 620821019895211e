#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Keeps a second copy of the program from running for the same user: the first copy holds a
// named shared-memory segment for its lifetime, guarded by a named system semaphore. The names
// come from the program's key and the user's account, so other accounts on the computer run a
// copy of their own.
class RunGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Running, AnotherRunning, SystemError };

    static constexpr char kProgramKey[] = "ATTBJEF 8669";
    // Where set, this environment variable takes the account's place in the key: a test starts
    // the program under a key of its own, beside the user's own copy.
    static constexpr char kInstanceVariable[] = "KORVEX4_INSTANCE";

    // The key of one account's copy.
    static QString userKey(const QString& programKey, const QString& account);
    // The key of this process: its account's, or the one the environment names.
    static QString keyForThisProcess(const QString& programKey);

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
