#include "sim/SimPty.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

SimPty::SimPty(const QString &linkPath) : m_linkPath(QFileInfo(linkPath).absoluteFilePath()) {}

SimPty::~SimPty()
{
    close();
}

bool SimPty::open(QString *error)
{
    close();
    // Raw from the start: a slave still in cooked mode would echo the stream back to us.
    termios tio{};
    cfmakeraw(&tio);
    cfsetispeed(&tio, B921600);
    cfsetospeed(&tio, B921600);
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, &tio, nullptr) != 0) {
        *error = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[128] = {};
    if (::ttyname_r(slave, name, sizeof name) != 0) {
        *error = QStringLiteral("cannot name the pty slave");
        ::close(master);
        ::close(slave);
        return false;
    }
    // The slave stays closed until a client opens it, so a hang-up tells us the client left.
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slavePath = QString::fromLocal8Bit(name);
    if (!pointLinkAt(m_unopenable ? unopenablePath() : m_slavePath, error)) {
        close();
        return false;
    }
    return true;
}

void SimPty::close()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    removeLink();
    m_slavePath.clear();
}

bool SimPty::pointLinkAt(const QString &target, QString *error)
{
    const QFileInfo info(m_linkPath);
    if (info.exists() && !info.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(m_linkPath);
        return false;
    }
    // A link left by a crashed run dangles and may go; one to a live terminal belongs to another device.
    const QString current = info.symLinkTarget();
    if (info.isSymLink() && info.exists() && current != m_slavePath && current != unopenablePath()) {
        *error = QStringLiteral("%1 is in use by another device (%2)").arg(m_linkPath, current);
        return false;
    }
    // Swap the link in one rename, so a client never sees the path missing while replugging.
    const QByteArray tmp = QFile::encodeName(m_linkPath + QStringLiteral(".new"));
    ::unlink(tmp.constData());
    if (::symlink(QFile::encodeName(target).constData(), tmp.constData()) != 0
        || ::rename(tmp.constData(), QFile::encodeName(m_linkPath).constData()) != 0) {
        *error = QStringLiteral("cannot create link %1: %2").arg(m_linkPath, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

void SimPty::removeLink()
{
    // Only our own link goes: another device may have taken the path over meanwhile.
    const QFileInfo info(m_linkPath);
    const QString target = info.symLinkTarget();
    if (info.isSymLink() && (target == m_slavePath || target == unopenablePath()))
        ::unlink(QFile::encodeName(m_linkPath).constData());
    QFile::remove(unopenablePath());
}

bool SimPty::setUnopenable(bool on, QString *error)
{
    m_unopenable = on;
    if (m_master < 0)
        return true;
    if (on) {
        QFile placeholder(unopenablePath());
        if (!placeholder.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("cannot create %1").arg(unopenablePath());
            return false;
        }
        placeholder.close();
        return pointLinkAt(unopenablePath(), error);
    }
    const bool ok = pointLinkAt(m_slavePath, error);
    QFile::remove(unopenablePath());
    return ok;
}

bool SimPty::clientOpen() const
{
    if (m_master < 0)
        return false;
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return !(p.revents & POLLHUP);
}

QByteArray SimPty::readAvailable()
{
    QByteArray out;
    if (m_master < 0)
        return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;   // EAGAIN: nothing more; EIO: no client
        out.append(buf, qsizetype(n));
    }
    return out;
}

qint64 SimPty::write(const char *data, qint64 size)
{
    if (m_master < 0)
        return -1;
    const ssize_t n = ::write(m_master, data, size_t(size));
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    return n;
}

void SimPty::discardClientInput()
{
    if (m_slavePath.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    ::tcflush(fd, TCIFLUSH);
    ::close(fd);
}
