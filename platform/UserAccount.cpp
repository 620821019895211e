/*
 * Asks the system for the account's name, with a fallback for when it has none.
 */
#include "platform/UserAccount.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace UserAccount {

QString currentName()
{
#ifdef Q_OS_WIN
    wchar_t name[257];
    DWORD size = DWORD(sizeof(name) / sizeof(name[0]));
    // On success size counts the terminating null, so 1 means an empty name.
    if (GetUserNameW(name, &size) && size > 1)
        return QString::fromWCharArray(name, int(size) - 1);
    return qEnvironmentVariable("USERNAME");
#else
    // The effective user: the one whose files and devices the program works with.
    const uid_t uid = geteuid();
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() may return -1 when it sets no limit.
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : size_t(16384));
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user id is no error: the call can return 0 and leave found null.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
#endif
}

} // namespace UserAccount
