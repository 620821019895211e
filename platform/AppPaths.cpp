/*
 * Derives each path anew from the user's Documents folder on every call, so nothing here is
 * cached, and makes four of the folders on request.
 */
#include "platform/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString baseFolder() { return documentsFolder() + QLatin1Char('/') + QLatin1String(kBaseFolderName); }
QString dataFolder() { return baseFolder() + QStringLiteral("/Data"); }
QString configurationFolder() { return baseFolder() + QStringLiteral("/Configuration"); }
QString graphFolder() { return baseFolder() + QStringLiteral("/Graph"); }
QString logsFolder() { return baseFolder() + QStringLiteral("/Logs"); }
QString calibrationFolder() { return baseFolder() + QStringLiteral("/Calibration"); }
QString settingsFile() { return configurationFolder() + QLatin1Char('/') + QLatin1String(kSettingsFileName); }

void createFolders()
{
    // Logs and Calibration are not in this table, so code that writes there cannot rely on this
    // call for the folder.
    const struct {
        QString path;
        const char* warning;
    } folders[] = {
        {baseFolder(), "Failed to create base directory:"},
        {dataFolder(), "Failed to create data directory:"},
        {configurationFolder(), "Failed to create configuration directory:"},
        {graphFolder(), "Failed to create graph directory:"},
    };
    // mkpath() also makes missing parents, so a later entry can still succeed after an earlier one
    // failed; each failure gives its own warning.
    for (const auto& folder : folders) {
        if (!QDir(folder.path).exists() && !QDir().mkpath(folder.path))
            qWarning() << folder.warning << folder.path;
    }
}

} // namespace AppPaths
