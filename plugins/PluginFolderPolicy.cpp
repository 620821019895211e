/*
 * Judges a plug-in file or folder by its owner and write permissions and returns the first
 * objection as text. untrustedPathReason resolves the path and passes the facts to
 * untrustedReason, which touches no disk; on systems other than Unix it raises no objection.
 */
#include "plugins/PluginFolderPolicy.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace PluginFolderPolicy {

namespace {
constexpr uint kRootUserId = 0;
} // namespace

QString untrustedReason(uint aOwnerId, QFileDevice::Permissions aPermissions, uint aCurrentUserId)
{
    // For user 1000, an entry owned by 1000 with mode 0775 passes this test and is then refused as
    // writable by its group.
    if (aOwnerId != kRootUserId && aOwnerId != aCurrentUserId)
        return QStringLiteral("owned by user id %1, neither root nor the user running the program").arg(aOwnerId);
    if (aPermissions.testFlag(QFileDevice::WriteOther))
        return QStringLiteral("writable by other users");
    if (aPermissions.testFlag(QFileDevice::WriteGroup))
        return QStringLiteral("writable by its group");
    return QString();
}

QString untrustedPathReason(const QString& aPath)
{
#ifdef Q_OS_UNIX
    const QFileInfo entry(aPath);
    if (!entry.exists())
        return QStringLiteral("does not exist");
    const QFileInfo target(entry.canonicalFilePath());
    const uint user = uint(::geteuid());
    QString reason = untrustedReason(target.ownerId(), target.permissions(), user);
    // A target in the entry's own folder needs no folder check here, as loadPlugins has already
    // judged that folder.
    if (!reason.isEmpty() || target.isDir() || target.absolutePath() == QFileInfo(entry.absolutePath()).canonicalFilePath())
        return reason;
    // A link that leads out of its folder: the folder of the target must be safe as well.
    const QFileInfo targetFolder(target.absolutePath());
    reason = untrustedReason(targetFolder.ownerId(), targetFolder.permissions(), user);
    return reason.isEmpty() ? reason : QStringLiteral("links into a folder %1").arg(reason);
#else
    Q_UNUSED(aPath);
    return QString();
#endif
}

} // namespace PluginFolderPolicy
