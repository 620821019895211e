#pragma once

#include <QString>

// Where the program keeps its files: a folder tree under the user's Documents folder.
// Paths are joined with '/', which Qt accepts on every platform.
namespace AppPaths {

inline constexpr char kBaseFolderName[] = "Telmora_Measurement_Technologies";
inline constexpr char kSettingsFileName[] = "KORVEX-4.ini";

QString documentsFolder();
QString baseFolder();
QString dataFolder();
QString configurationFolder();
QString graphFolder();
QString logsFolder();
QString calibrationFolder();
QString settingsFile();
// Makes the base, data, configuration and graph folders where they are missing; one that
// cannot be made is logged, and the program goes on without it.
void createFolders();

} // namespace AppPaths
