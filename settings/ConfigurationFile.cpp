/*
 * Saves the settings store to INI files that the user names and loads them back, leaving the
 * reading and writing of values to SettingsManager. A load first passes the file through
 * numberProblem(), which opens it separately, so a refusal comes before the store is touched.
 */
#include "settings/ConfigurationFile.h"

#include "settings/SettingsManager.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocale>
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

bool ConfigurationFile::load(SettingsManager &store, const QString &fileName, QString *refusal)
{
    // Cleared at once, so a missing file cannot leave the text of an earlier refusal behind.
    if (refusal)
        refusal->clear();
    // A folder of that name would read as an empty file and reset every setting.
    if (!QFileInfo(fileName).isFile())
        return false;
    // Nothing of such a file is taken: it would reach the device the moment it is connected.
    const QString problem = numberProblem(fileName);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "Configuration file" << fileName << "refused:" << problem;
        if (refusal)
            *refusal = problem;
        return false;
    }
    store.loadFromFile(fileName);
    return true;
}

QString ConfigurationFile::numberProblem(const QString &fileName)
{
    QSettings ini(fileName, QSettings::IniFormat);
    for (const SettingsManager::DeviceNumber &number : SettingsManager::deviceNumbers()) {
        const QVariant value = ini.value(number.section + QLatin1Char('/') + number.key);
        // A setting the file lacks is no problem here; only values that are present are tested.
        if (!value.isValid())
            continue;
        const QString text = value.toString();
        // The arg() with three texts fills all places in one pass, so a "%2" within the file's own
        // text is not taken for a placeholder.
        if (!SettingsManager::fitsDeviceNumber(text, number.limit))
            return tr("%1=%2 is not a number the device can hold (at most %3)")
                .arg(number.key, text.left(40), QLocale::c().toString(number.limit, 'g', 12));
    }
    return QString();
}

bool ConfigurationFile::isConfigurationFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // One of the two sections is enough, so a file holding only "float" is listed too.
    const QSettings file(path, QSettings::IniFormat);
    const QStringList sections = file.childGroups();
    return sections.contains(QStringLiteral("integer")) || sections.contains(QStringLiteral("float"));
}
