#pragma once

#include <QString>

// What a file dialog hands over, made into a local path. Depending on the platform and the
// dialog the result is a file URL ("file:///home/a/b.png") or a plain path ("/home/a/b.png",
// "C:/Users/a/b.png"); every use of a dialog result goes through here.
namespace DialogPath {

// The local path of a file URL or a plain path; empty for an empty text and for a URL that
// does not name a local file (for example "http://...").
QString toLocalPath(const QString& aDialogResult);

// A local folder as the URL text a dialog's starting folder takes.
QString folderUrl(const QString& aLocalFolder);

} // namespace DialogPath
