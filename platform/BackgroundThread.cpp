#include "platform/BackgroundThread.h"

#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

bool BackgroundThread::yieldToOthers()
{
#ifdef Q_OS_LINUX
    // Threads of the normal policy ignore QThread's priorities here; their nice value is what
    // the scheduler weighs (19: about 1.5 % of a core's share against one thread at 0).
    return setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19) == 0;
#else
    QThread::currentThread()->setPriority(QThread::LowestPriority);
    return true;
#endif
}
