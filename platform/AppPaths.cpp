/*
 * Builds every path by extending a shorter one, from documentsFolder through baseFolder to the
 * subfolders, so changing the base moves them all. Only text is composed: no folder is created
 * here.
 */
#include "platform/AppPaths.h"

#include <QStandardPaths>

namespace AppPaths {

QString documentsFolder()
{
    // Qt may name a folder that does not exist yet.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString baseFolder() { return documentsFolder() + QLatin1Char('/') + QLatin1String(kBaseFolderName); }
QString dataFolder() { return baseFolder() + QStringLiteral("/Data"); }
QString configurationFolder() { return baseFolder() + QStringLiteral("/Configuration"); }
QString graphFolder() { return baseFolder() + QStringLiteral("/Graph"); }
QString logsFolder() { return baseFolder() + QStringLiteral("/Logs"); }
QString calibrationFolder() { return baseFolder() + QStringLiteral("/Calibration"); }
QString settingsFile() { return configurationFolder() + QLatin1Char('/') + QLatin1String(kSettingsFileName); }

} // namespace AppPaths
