#include "settings/SettingsManager.h"

#include <QDebug>
#include <QtGlobal>

namespace {
constexpr int minFontSizeMultiplier = 80;
constexpr int maxFontSizeMultiplier = 150;
}

SettingsManager::SettingsManager(const QString &settingsFilePath, QObject *parent)
    : QObject(parent)
    , m_store(settingsFilePath, QSettings::IniFormat)
{
}

SettingsManager::~SettingsManager() = default;

QString SettingsManager::settingsFilePath() const
{
    return m_store.fileName();
}

int SettingsManager::boundedFontSizeMultiplier(int value)
{
    return qBound(minFontSizeMultiplier, value, maxFontSizeMultiplier);
}

int SettingsManager::normalizedThemeIndex(int value)
{
    return value > 0 ? 1 : 0;
}

void SettingsManager::loadSettings()
{
    // Pick up the file as it is now on disk, not as it was when the store was opened.
    m_store.sync();
    readAll(m_store);
}

void SettingsManager::saveSettings()
{
    writeAll(m_store);
}

void SettingsManager::loadFromFile(const QString &filePath)
{
    qInfo() << "Loading configuration from file --> " << filePath;
    QSettings ini(filePath, QSettings::IniFormat);
    readAll(ini);
}

void SettingsManager::saveToFile(const QString &filePath, QSettings::Format format)
{
    qInfo() << "Saving configuration to file --> " << filePath;
    QSettings ini(filePath, format);
    writeAll(ini);
}

void SettingsManager::readAll(QSettings &ini)
{
    // The schema version is written for other readers only; every version reads the same.
    readValues(ini);
}

void SettingsManager::writeAll(QSettings &ini) const
{
    ini.setValue(QStringLiteral("meta/config_schema"), configSchemaVersion);
    writeValues(ini);
    // Callers rely on the file being complete once the call returns.
    ini.sync();
}
