#pragma once

#include <QString>

// Decides whether a file given to the recorder is a configuration file the window could have
// saved before anything of it reaches the device: an INI file holding some of the settings in
// their sections, each with a value the settings store takes as it stands.
class ConfigFileCheck
{
public:
    // What is wrong with the file, in words that follow "is not a configuration file: "; an
    // empty text when it may be uploaded.
    static QString problem(const QString& path);
};
