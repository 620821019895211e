#pragma once

#include <QString>

class QFile;

// Moves what was written to an open file onto the disk itself (not only into the system's
// cache), so that a power cut cannot take it. Qt's flush() only empties its own buffer.
namespace FileSync {

// False, with the system's reason in aReason, when the disk did not take the data.
bool dataSync(QFile& aFile, QString* aReason = nullptr);

// Makes a file created, renamed or removed in the folder survive a power cut (the folder's
// own entries are synced); nothing to do where the file system journals them itself.
void folderSync(const QString& aFolder);

// The system's text for its last error (errno, GetLastError), for messages that must say why.
QString lastErrorText();

} // namespace FileSync
