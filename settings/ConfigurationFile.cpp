#include "settings/ConfigurationFile.h"

#include "settings/SettingsManager.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const QString iniSuffix = QStringLiteral(".ini");
}

QString ConfigurationFile::withIniSuffix(const QString &fileName)
{
    if (fileName.endsWith(iniSuffix, Qt::CaseSensitive))
        return fileName;
    return fileName + iniSuffix;
}

QString ConfigurationFile::save(SettingsManager &store, const QString &fileName)
{
    const QString name = withIniSuffix(fileName);
    store.saveToFile(name, QSettings::IniFormat);
    return name;
}

bool ConfigurationFile::load(SettingsManager &store, const QString &fileName)
{
    // A folder of that name would read as an empty file and reset every setting.
    if (!QFileInfo(fileName).isFile())
        return false;
    store.loadFromFile(fileName);
    return true;
}

bool ConfigurationFile::isConfigurationFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QSettings file(path, QSettings::IniFormat);
    const QStringList sections = file.childGroups();
    return sections.contains(QStringLiteral("integer")) || sections.contains(QStringLiteral("float"));
}
