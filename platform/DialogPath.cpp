#include "platform/DialogPath.h"

#include <QRegularExpression>
#include <QUrl>

namespace DialogPath {

QString toLocalPath(const QString& aDialogResult)
{
    const QString& text = aDialogResult;
    if (text.isEmpty())
        return QString();
    // "C:/..." or "C:\..." would otherwise read as a URL with the scheme "c".
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:[/\\\\]"));
    if (drivePath.match(text).hasMatch())
        return text;
    const QUrl url(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.scheme().isEmpty() ? text : QString();
}

QString folderUrl(const QString& aLocalFolder)
{
    return QUrl::fromLocalFile(aLocalFolder).toString();
}

} // namespace DialogPath
