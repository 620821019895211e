#pragma once

#include <QCoreApplication>
#include <QString>

class SettingsManager;

// User configuration files: complete copies of the store in its INI layout, saved and
// loaded by name from the main window page.
class ConfigurationFile
{
    Q_DECLARE_TR_FUNCTIONS(ConfigurationFile)

public:
    // The name with ".ini" appended unless it already ends in ".ini" (letter case counts,
    // so "a.INI" becomes "a.INI.ini").
    static QString withIniSuffix(const QString &fileName);

    // Saves the whole store under withIniSuffix(fileName); returns the name written.
    static QString save(SettingsManager &store, const QString &fileName);

    // A file in the store's INI layout (it holds one of the store's sections), as the
    // configuration dialogs list them; other INI files (a plug-in's settings) are not.
    static bool isConfigurationFile(const QString &path);

    // Loads the store from fileName when it names an existing regular file whose numbers the
    // device can hold; returns whether it did. Anything else leaves the store as it is; a file
    // refused for its numbers says why in refusal (empty when the file is missing).
    static bool load(SettingsManager &store, const QString &fileName, QString *refusal = nullptr);

    // The first setting of the file that no device field can hold, as "gauge_1=nan is ...";
    // empty when there is none.
    static QString numberProblem(const QString &fileName);
};
