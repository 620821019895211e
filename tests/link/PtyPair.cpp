/*
 * Opens a pseudo-terminal, feeds bytes into its master end and collects what comes out of it.
 * Incoming data is read through a notifier on the master, so chunks arrive only while the event
 * loop runs.
 */
#include "link/PtyPair.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw mode turns off echo and newline translation, which would otherwise alter binary packets.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    m_clock.start();
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readMaster(); });
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    // A non-blocking write may take only part of the data, so the loop continues from done and
    // retries while the terminal's buffer is full.
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return done == bytes.size();
}

void PtyPair::closeMaster()
{
    if (m_master < 0)
        return;
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_master);
    m_master = -1;
    // The slave must not stay open here, or the link's side would never see the hang-up.
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

void PtyPair::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;   // the fixture holds the slave open, so this is EAGAIN
        // Every read becomes its own chunk, timed in milliseconds since the constructor started
        // the clock.
        m_chunks.append({m_clock.elapsed(), QByteArray(buffer, n)});
    }
}

QByteArray PtyPair::received() const
{
    QByteArray all;
    for (const Chunk& c : m_chunks)
        all.append(c.bytes);
    return all;
}
