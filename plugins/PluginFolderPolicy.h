#pragma once

#include <QFileDevice>
#include <QString>

// Which plug-in files the program trusts enough to load. Code loaded into the program runs
// with the user's rights, so on systems with file ownership a plug-in and its folder must
// belong to root or to the user running the program and must not be writable by its group
// or by others;
// otherwise anyone who can write there could run code as this user.
namespace PluginFolderPolicy {

// Why an entry with this owner and these permissions is not trusted; empty when it is.
QString untrustedReason(uint aOwnerId, QFileDevice::Permissions aPermissions, uint aCurrentUserId);

// The same check on a file or folder on disk, following symbolic links to their target (and
// to the folder that holds it). Always empty where files have no owner in this sense.
QString untrustedPathReason(const QString& aPath);

} // namespace PluginFolderPolicy
