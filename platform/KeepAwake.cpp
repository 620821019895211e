/*
 * The constructor requests that sleep be held off, through the thread's execution state on Windows
 * and through an inhibitor from the login manager on D-Bus elsewhere. Without a bus, a login
 * manager or its consent, it logs the reason and leaves m_held false, and the program carries on.
 */
#include "platform/KeepAwake.h"

#include <QDebug>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <unistd.h>
#endif

KeepAwake::KeepAwake(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_WIN
    // ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED
    SetThreadExecutionState(static_cast<EXECUTION_STATE>(0x80000043));
    m_held = true;
#else
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qInfo() << "Keep-awake: no system bus, sleep is not inhibited";
        return;
    }
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!login.isValid()) {
        qInfo() << "Keep-awake: no login manager, sleep is not inhibited";
        return;
    }
    // "sleep:idle" covers both suspend and the idle action; "block" holds them off entirely, where
    // "delay" would only postpone sleep briefly.
    QDBusReply<QDBusUnixFileDescriptor> reply =
        login.call(QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QStringLiteral("KORVEX-4"),
                   QStringLiteral("Measurement in progress"), QStringLiteral("block"));
    if (!reply.isValid()) {
        qInfo() << "Keep-awake: inhibitor refused:" << reply.error().message();
        return;
    }
    // The inhibitor lasts as long as we keep our duplicate of the descriptor open.
    m_inhibitFd = ::dup(reply.value().fileDescriptor());
    // The reply closes its own descriptor when the constructor ends, hence the duplicate. A failed
    // dup gives -1, which counts as not held.
    m_held = m_inhibitFd >= 0;
#endif
}

KeepAwake::~KeepAwake()
{
#ifndef Q_OS_WIN
    // Closing the descriptor is what releases the inhibitor; -1 means none was obtained.
    if (m_inhibitFd >= 0)
        ::close(m_inhibitFd);
#endif
}
