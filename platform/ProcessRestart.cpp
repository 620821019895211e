#include "platform/ProcessRestart.h"

#include <QCoreApplication>
#include <QProcess>

namespace ProcessRestart {

bool startNewCopy()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {});
}

} // namespace ProcessRestart
