/*
 * Reads and writes the settings as INI data and checks single values on the way in. The program's
 * own store and the files named by the user go through the same readAll() and writeAll(), so both
 * share one layout. The read helpers replace or shorten an unusable value and log a warning
 * instead of failing, so one bad entry does not stop a load.
 */
#include "settings/SettingsManager.h"

#include <QDebug>
#include <QLocale>
#include <QtGlobal>

#include <cmath>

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
    // Clamps to the nearer limit: 200 becomes 150 and 10 becomes 80.
    return qBound(minFontSizeMultiplier, value, maxFontSizeMultiplier);
}

int SettingsManager::normalizedThemeIndex(int value)
{
    return value > 0 ? 1 : 0;
}

// A missing key gives the fallback silently, a bad value gives it with a warning. Values out of
// range are not clamped: with 0..4 allowed, a stored 7 yields the fallback, not 4.
int SettingsManager::readInt(QSettings &ini, const QString &key, int fallback, int lo, int hi)
{
    const QVariant stored = ini.value(key);
    if (!stored.isValid())
        return fallback;
    bool ok = false;
    // Parsed as 64 bits, so 3000000000 fails the range check instead of wrapping, and the later
    // cast to int loses nothing.
    const qlonglong value = stored.toString().trimmed().toLongLong(&ok);
    if (ok && value >= lo && value <= hi)
        return int(value);
    qWarning().noquote() << QStringLiteral("Settings: %1=%2 is not valid (%3..%4), using %5")
                                .arg(key, stored.toString().left(40))
                                .arg(lo)
                                .arg(hi)
                                .arg(fallback);
    return fallback;
}

// maxLength must be at least 1, because the character at maxLength - 1 is inspected when a text is
// cut.
QString SettingsManager::readText(QSettings &ini, const QString &key, const QString &fallback, int maxLength)
{
    const QVariant stored = ini.value(key);
    if (!stored.isValid())
        return fallback;
    const QString text = stored.toString();
    if (text.size() <= maxLength)
        return text;
    qWarning().noquote() << QStringLiteral("Settings: %1 is %2 characters long, cut to %3")
                                .arg(key)
                                .arg(text.size())
                                .arg(maxLength);
    // Never keep half of a surrogate pair.
    const int keep = text.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength;
    // With maxLength 40 and a high surrogate at index 39, 39 UTF-16 units remain.
    return text.left(keep);
}

bool SettingsManager::fitsDeviceNumber(const QString &text, double limit)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Text that does not parse passes, since only numbers are judged here; NumberText::toFloat
    // reads such text as 0.
    if (!ok)
        return true;
    return std::isfinite(value) && std::fabs(value) <= limit;
}

QString SettingsManager::readNumberText(QSettings &ini, const QString &key, const QString &fallback, int maxLength,
                                        double limit)
{
    // The length limit comes first, so the number tested is the one in the shortened text. The
    // fallback itself is not tested.
    const QString text = readText(ini, key, fallback, maxLength);
    if (fitsDeviceNumber(text, limit))
        return text;
    qWarning().noquote() << QStringLiteral("Settings: %1=%2 is no number the device can hold (at most %3), using %4")
                                .arg(key, text.left(40))
                                .arg(limit, 0, 'g', 12)
                                .arg(fallback);
    return fallback;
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
