#pragma once

#include <QString>

class SettingsManager;

// User configuration files: complete copies of the store in its INI layout, saved and
// loaded by name from the main window page.
class ConfigurationFile
{
public:
    // The name with ".ini" appended unless it already ends in ".ini" (letter case counts,
    // so "a.INI" becomes "a.INI.ini").
    static QString withIniSuffix(const QString &fileName);

    // Saves the whole store under withIniSuffix(fileName); returns the name written.
    static QString save(SettingsManager &store, const QString &fileName);

    // Loads the store from fileName when it names an existing regular file; returns
    // whether it did. Anything else leaves the store as it is.
    static bool load(SettingsManager &store, const QString &fileName);

    // A file in the store's INI layout (it holds one of the store's sections), as the
    // configuration dialogs list them; other INI files (a plug-in's settings) are not.
    static bool isConfigurationFile(const QString &path);
};
