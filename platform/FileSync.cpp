/*
 * Forces file data and folder entries onto the disk with the system's own calls, and turns a
 * failure of the data sync into text.
 */
#include "platform/FileSync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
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
    // Works on the descriptor, below QFile's buffer: the caller must flush() first or the buffered
    // bytes are not covered.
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
        // A signal can interrupt the call before it is done; EINTR means try again, not failure.
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    const bool ok = result == 0;
#endif
    if (!ok && aReason)
        *aReason = lastErrorText();
    return ok;
}

void folderSync(const QString& aFolder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(aFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(aFolder);   // NTFS journals the folder's entries itself
#endif
}

} // namespace FileSync
