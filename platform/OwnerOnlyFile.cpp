/*
 * Replaces or removes one file that holds a secret, with access for its owner alone.
 */
#include "OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OwnerOnlyFile {

bool store(const QString& aPath, const QByteArray& aSecret, QString* aError)
{
    QFile file(aPath);
    if (aSecret.isEmpty()) {
        // A file that is already missing counts as removed.
        if (!file.exists() || file.remove())
            return true;
        if (aError)
            *aError = file.errorString();
        return false;
    }
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // open() applies the permissions only to a file it creates, so setPermissions() covers an
    // existing one before the write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly)
        || file.write(aSecret) < 0 || !file.flush()) {
        if (aError)
            *aError = file.errorString();
        return false;
    }
    return true;
}

} // namespace OwnerOnlyFile
