#pragma once

#include <QByteArray>
#include <QString>

// A secret kept in a file of its own (a broker password, a database token): readable and
// writable by the user alone from the moment the file exists, and before anything is written
// into a file that was there already. An empty secret removes the file.
namespace OwnerOnlyFile {

// Returns false with the reason in aError when the file could not be written or removed.
bool store(const QString& aPath, const QByteArray& aSecret, QString* aError);

} // namespace OwnerOnlyFile
