/*
 * Holds the settings of the InfluxDB page and turns them into a running writer. The setters store
 * a changed value in the settings file at once, but the writer sees url, CA file and device name
 * only when setRunning(true) builds a target from them. Channel names and choices take the other
 * way: they are not saved here, and each change goes straight to the writer through
 * changeFields(), running or not. Samples are passed on to the writer, and its status signal is
 * forwarded as this object's own.
 */
#include "InfluxWriteControl.h"

#include "InfluxConstants.h"
#include "MqttTarget.h"
#include "platform/AppPaths.h"
#include "platform/OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSysInfo>

namespace {

// Keys in the user's settings file: renaming one loses the value stored under the old name.
constexpr char kUrlKey[] = "url";
constexpr char kCaFileKey[] = "caFile";
constexpr char kDeviceKey[] = "deviceName";
// Kept in the file only: how fast a backlog goes out (see InfluxConstants).
constexpr char kCatchUpKey[] = "catchUpSpeed";
constexpr char kDefaultUrl[] = "http://localhost:8086/write?db=korvex4";

} // namespace

InfluxWriteControl::InfluxWriteControl(QObject* parent)
    : QObject(parent)
{
    loadSettings();
    connect(&m_writer, &InfluxWriter::statusChanged, this, &InfluxWriteControl::statusChanged);
}

InfluxWriteControl::~InfluxWriteControl() = default;

QString InfluxWriteControl::settingsPath()
{
    return AppPaths::configurationFolder() + QLatin1Char('/') + QLatin1String(InfluxConstants::kSettingsFileName);
}

QString InfluxWriteControl::tokenPath()
{
    return AppPaths::configurationFolder() + QLatin1Char('/') + QLatin1String(InfluxConstants::kTokenFileName);
}

void InfluxWriteControl::loadSettings()
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // The default applies only while the key is missing; a URL saved as empty stays empty.
    m_url = settings.value(QLatin1String(kUrlKey), QLatin1String(kDefaultUrl)).toString();
    m_caFile = settings.value(QLatin1String(kCaFileKey)).toString();
    m_deviceName = settings.value(QLatin1String(kDeviceKey)).toString();
    if (m_deviceName.isEmpty())
        m_deviceName = MqttTarget::cleanDeviceName(QSysInfo::machineHostName());
}

void InfluxWriteControl::saveSettings()
{
    QDir().mkpath(AppPaths::configurationFolder());
    // The catch-up speed is not written here, so a value put into the file by hand survives each
    // save.
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(QLatin1String(kUrlKey), m_url);
    settings.setValue(QLatin1String(kCaFileKey), m_caFile);
    settings.setValue(QLatin1String(kDeviceKey), m_deviceName);
}

void InfluxWriteControl::changeSetting()
{
    saveSettings();
    emit settingsChanged();
}

void InfluxWriteControl::setRunning(bool aRunning)
{
    // Switching on while running changes nothing; new settings need a switch off and on.
    if (aRunning == isRunning())
        return;
    m_startError.clear();
    if (aRunning) {
        InfluxTarget target;
        QString error;
        // The target is filled in only after parsing, because parseUrl() replaces all of it. The
        // device name must be set before spoolFolderFor(), which builds the folder name from it.
        if (InfluxTarget::parseUrl(m_url, &target, &error)) {
            target.caFile = m_caFile;
            target.deviceName = m_deviceName;
            // Read from the file at each start, so an edit by hand counts from the next time the
            // switch goes on.
            target.catchUpSpeed = QSettings(settingsPath(), QSettings::IniFormat)
                                      .value(QLatin1String(kCatchUpKey), InfluxConstants::kDefaultCatchUpSpeed)
                                      .toDouble();
            // Without a readable token file the token stays empty and authorization() yields no
            // header. Trimming drops a line end left by an editor.
            QFile token(tokenPath());
            if (token.open(QIODevice::ReadOnly))
                target.token = QString::fromUtf8(token.readAll()).trimmed();
            m_writer.setFields(fields());
            m_writer.start(target, InfluxWriter::spoolFolderFor(target), &error);
        }
        // Covers both ways to fail, a refused URL and a spool that did not open; statusText()
        // shows the reason until the next switch.
        if (!m_writer.isRunning())
            m_startError = error;
    } else {
        m_writer.stop();
    }
    // Emitted after a failed start as well, so that a switch bound to "running" reads the value
    // again and falls back to off.
    emit runningChanged();
    emit statusChanged();
}

bool InfluxWriteControl::setToken(const QString& aToken)
{
    QString error;
    if (!OwnerOnlyFile::store(tokenPath(), aToken.toUtf8(), &error)) {
        qWarning() << "InfluxDB: cannot store the token in" << tokenPath() << "-" << error;
        return false;
    }
    emit settingsChanged();
    return true;
}

bool InfluxWriteControl::hasToken() const
{
    return QFile::exists(tokenPath());
}

void InfluxWriteControl::setUrl(const QString& aUrl)
{
    if (aUrl.trimmed() == m_url)
        return;
    m_url = aUrl.trimmed();
    changeSetting();
}

void InfluxWriteControl::setCaFile(const QString& aFile)
{
    if (aFile == m_caFile)
        return;
    m_caFile = aFile;
    changeSetting();
}

void InfluxWriteControl::setDeviceName(const QString& aName)
{
    // A name with nothing left after cleaning is ignored and the old one stays.
    const QString name = MqttTarget::cleanDeviceName(aName);
    if (name.isEmpty() || name == m_deviceName)
        return;
    m_deviceName = name;
    changeSetting();
}

QString InfluxWriteControl::statusText() const
{
    if (!m_startError.isEmpty())
        return tr("Not started: %1").arg(m_startError);
    return InfluxWriter::statusText(m_writer.status());
}

InfluxLines::Fields InfluxWriteControl::fields() const
{
    InfluxLines::Fields fields;
    fields.names = m_names;
    bool anySaved = false;
    // A channel marked for saving but not in use does not count. In use 1 and 2, saved 2: only 2
    // is written. In use 1 and 2, saved 3: nothing usable is chosen, so 1 and 2 are both written.
    // Lists shorter than four read as false for the rest.
    for (int ch = 0; ch < 4; ++ch)
        anySaved = anySaved || (m_inUse.value(ch).toBool() && m_saved.value(ch).toBool());
    for (int ch = 0; ch < 4; ++ch)
        fields.recorded[size_t(ch)] = m_inUse.value(ch).toBool() && (!anySaved || m_saved.value(ch).toBool());
    return fields;
}

QStringList InfluxWriteControl::fieldNames() const
{
    const InfluxLines::Fields chosen = fields();
    const QStringList names = InfluxLines::fieldNames(chosen);
    QStringList out;
    // The names are indexed by channel, so the position must be kept until unchosen channels are
    // skipped here.
    for (int ch = 0; ch < 4; ++ch) {
        if (chosen.recorded[size_t(ch)])
            out.append(names[ch]);
    }
    return out;
}

void InfluxWriteControl::changeFields()
{
    m_writer.setFields(fields());
    emit fieldsChanged();
}

void InfluxWriteControl::setChannelNames(const QStringList& aNames)
{
    if (aNames == m_names)
        return;
    m_names = aNames;
    changeFields();
}

void InfluxWriteControl::setChannelsInUse(const QVariantList& aInUse)
{
    if (aInUse == m_inUse)
        return;
    m_inUse = aInUse;
    changeFields();
}

void InfluxWriteControl::setChannelsSaved(const QVariantList& aSaved)
{
    if (aSaved == m_saved)
        return;
    m_saved = aSaved;
    changeFields();
}

void InfluxWriteControl::onMessageReceived(const DeviceStreamData& aMessage)
{
    m_writer.onMessageReceived(aMessage);
}
