/*
 * Carries a Unix signal into the Qt event loop: the handler writes a byte into a socket pair and a
 * notifier on the other end emits requested(), until an exit status is set and the handler ends
 * the process itself.
 */
#include "platform/TerminationRequest.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_exitStatus = -1;

// Calls only write and _exit, because a handler may interrupt code that holds a lock, such as the
// allocator's.
void onSignal(int)
{
    if (g_exitStatus >= 0)
        ::_exit(g_exitStatus);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}
} // namespace
#endif

TerminationRequest::TerminationRequest(QObject* parent)
    : QObject(parent)
{
#ifndef Q_OS_WIN
    // The pair outlives the object, so a later instance reuses it.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequest::onNotifierActivated);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
#endif
}

TerminationRequest::~TerminationRequest()
{
#ifndef Q_OS_WIN
    g_exitStatus = -1;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
#endif
}

void TerminationRequest::exitAtOnceOnRequest(int status)
{
#ifndef Q_OS_WIN
    // Set before the check below, so a signal arriving in between is caught by the handler.
    g_exitStatus = status;
    // A request that came before this one and is not handled yet counts as well.
    char byte = 0;
    if (g_pipe[1] >= 0 && ::recv(g_pipe[1], &byte, 1, MSG_DONTWAIT) == 1)
        ::_exit(status);
#else
    Q_UNUSED(status);
#endif
}

void TerminationRequest::onNotifierActivated()
{
#ifndef Q_OS_WIN
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(g_pipe[1], &byte, 1);
#endif
    emit requested();
}
