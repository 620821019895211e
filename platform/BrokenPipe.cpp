/*
 * Ignores SIGPIPE for the whole process; on Windows it does nothing.
 */
#include "platform/BrokenPipe.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace BrokenPipe {

void ignore()
{
#ifndef Q_OS_WIN
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

} // namespace BrokenPipe
