/*
 * Drains a port's descriptor by hand while the port object's own read notifier is switched off, so
 * bytes are taken when the caller asks; the two functions share no state beyond the handle they
 * are given.
 */
#include "platform/SerialReadBatching.h"

#include <QObject>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace SerialReadBatching {

#ifdef Q_OS_UNIX

bool setReadNotification(QObject *aPort, qintptr aHandle, bool aOn)
{
    if (!aPort || aHandle < 0)
        return aOn;
    bool found = false;
    const QList<QSocketNotifier *> notifiers = aPort->findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier *notifier : notifiers) {
        if (notifier->type() != QSocketNotifier::Read || notifier->socket() != aHandle)
            continue;
        notifier->setEnabled(aOn);
        found = true;
    }
    // With no matching notifier a pause fails, since nothing was switched off, while a resume
    // counts as done.
    return found || aOn;
}

bool readPending(qintptr aHandle, QByteArray &aBytes)
{
    if (aHandle < 0)
        return false;
    int available = 0;
    if (::ioctl(int(aHandle), FIONREAD, &available) != 0)
        return false;
    if (available <= 0)
        return true;
    const qsizetype start = aBytes.size();
    // Makes room for the count the driver gave: 10 bytes held and 6 waiting make 16. What stays
    // unfilled is cut off after the loop.
    aBytes.resize(start + available);
    qsizetype got = 0;
    bool readable = true;
    while (got < available) {
        // The port is non-blocking: a read returns what is there.
        const ssize_t n = ::read(int(aHandle), aBytes.data() + start + got, size_t(available - got));
        if (n > 0) {
            got += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // An empty queue is normal; a read of 0 bytes or another error means the port is gone.
            readable = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            break;
        }
    }
    aBytes.truncate(start + got);
    return readable;
}

#else

bool setReadNotification(QObject *, qintptr, bool aOn)
{
    return aOn;
}

bool readPending(qintptr, QByteArray &)
{
    return false;
}

#endif

} // namespace SerialReadBatching
