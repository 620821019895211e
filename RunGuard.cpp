/*
 * Lets one process per key run by creating a named shared-memory segment and holding it until
 * release() or destruction. tryToRun() first asks isAnotherRunning(), then creates the segment,
 * and records in m_outcome why it refused. Attaching, creating and detaching happen while the
 * named semaphore is held, which processes with the same key share.
 */
#include "RunGuard.h"

#include "platform/UserAccount.h"

#include <QCryptographicHash>
#include <QDebug>

namespace {
constexpr qsizetype kSegmentSize = sizeof(quint64);
}

QString RunGuard::keyHash(const QString& key, const QString& salt)
{
    // The salt makes two different names from one key, one for the semaphore and one for the
    // segment.
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString RunGuard::userKey(const QString& programKey, const QString& account)
{
    return programKey + QLatin1Char('/') + account;
}

QString RunGuard::keyForThisProcess(const QString& programKey)
{
    const QString instance = qEnvironmentVariable(kInstanceVariable);
    // A variable that is set but empty counts as unset, so the account name is used.
    return userKey(programKey, instance.isEmpty() ? UserAccount::currentName() : instance);
}

// Members are initialised in the order the class declares them, so the key strings must stay
// declared before the segment and semaphore built from them.
RunGuard::RunGuard(const QString& key)
    : m_key(key)
    , m_memLockKey(keyHash(key, QStringLiteral("_memLockKey")))
    , m_sharedMemKey(keyHash(key, QStringLiteral("_sharedmemKey")))
    , m_sharedMem(m_sharedMemKey)
    , m_memLock(m_memLockKey, 1, QSystemSemaphore::Open)
{
}

RunGuard::~RunGuard()
{
    release();
    qInfo() << "DTOR --> RunGuard, COMPLETED";
}

// On Unix a segment outlives a process that was killed, and the next copy would find it and
// refuse to run. Attaching and detaching a handle of our own removes the segment when nobody
// else holds it (the system deletes it on the last detach) and leaves a live holder's alone.
void RunGuard::clearAbandonedSegment()
{
#ifndef Q_OS_WIN
    QSharedMemory probe(m_sharedMemKey);
    if (probe.attach())
        probe.detach();
#endif
}

bool RunGuard::isAnotherRunning()
{
    if (m_sharedMem.isAttached())
        return false;

    m_memLock.acquire();
    clearAbandonedSegment();
    const bool isRunning = m_sharedMem.attach();
    if (isRunning)
        m_sharedMem.detach();
    m_memLock.release();

    return isRunning;
}

bool RunGuard::tryToRun()
{
    m_outcome = Outcome::Running;
    m_errorText.clear();

    if (m_memLock.error() != QSystemSemaphore::NoError) {
        m_outcome = Outcome::SystemError;
        m_errorText = m_memLock.errorString();
        return false;
    }

    if (isAnotherRunning()) {
        m_outcome = Outcome::AnotherRunning;
        return false;
    }

    m_memLock.acquire();
    const bool created = m_sharedMem.create(kSegmentSize);
    // Another copy can create the segment after isAnotherRunning() has let go of the semaphore, so
    // AlreadyExists here still means AnotherRunning. Error and text are copied before release()
    // works on the same object.
    const QSharedMemory::SharedMemoryError error = m_sharedMem.error();
    const QString errorString = m_sharedMem.errorString();
    // release() below takes the semaphore again, and it has a single slot, so it must be given
    // back first or the process would wait for itself.
    m_memLock.release();

    if (!created) {
        release();
        if (error == QSharedMemory::AlreadyExists) {
            m_outcome = Outcome::AnotherRunning;
        } else {
            m_outcome = Outcome::SystemError;
            m_errorText = errorString;
        }
        return false;
    }
    return true;
}

void RunGuard::release()
{
    m_memLock.acquire();
    if (m_sharedMem.isAttached())
        m_sharedMem.detach();
    m_memLock.release();
}

void RunGuard::onRequestForShutDown()
{
    qInfo() << "Deactivating RunGuard...";
    release();
}
