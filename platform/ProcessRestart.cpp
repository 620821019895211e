/*
 * Builds the path from the running program's own folder, not the working directory, and starts it
 * detached so that it outlives this process.
 */
#include "platform/ProcessRestart.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace ProcessRestart {

bool startNewCopy(const QString& executableName)
{
    // An empty name would leave only the folder as the program to start.
    if (executableName.isEmpty())
        return false;
    const QString program =
        QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(executableName));
    return QProcess::startDetached(program, {});
}

} // namespace ProcessRestart
