#include "platform/FileSync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace FileSync {

QString lastErrorText()
{
#ifdef Q_OS_WIN
    return qt_error_string(int(GetLastError()));
#else
    return qt_error_string(errno);
#endif
}

bool dataSync(QFile& aFile, QString* aReason)
{
    const int fd = aFile.handle();
    if (fd < 0) {
        if (aReason)
            *aReason = QStringLiteral("the file is not open");
        return false;
    }
#ifdef Q_OS_WIN
    const bool ok = FlushFileBuffers(HANDLE(_get_osfhandle(fd))) != 0;
#else
    int result = 0;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    const bool ok = result == 0;
#endif
    if (!ok && aReason)
        *aReason = lastErrorText();
    return ok;
}

} // namespace FileSync
