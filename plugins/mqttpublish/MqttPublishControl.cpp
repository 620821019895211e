/*
 * Holds the settings of the MQTT page and the description of the stream, and drives the sample
 * feed with them. Connection settings are written to the file on each change but reach the feed
 * only when setRunning(true) hands it a copy of the target. Names, units, rate and the other
 * metadata are not saved here; each change goes to the feed at once through changeMeta(). Samples
 * pass straight through to the feed, and its status signal is forwarded as this object's own.
 */
#include "MqttPublishControl.h"

#include "MqttConstants.h"
#include "platform/AppPaths.h"
#include "platform/OwnerOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSysInfo>

namespace {

// Keys in the user's settings file: loadSettings() and saveSettings() must use the same ones, and
// renaming one loses the stored value.
constexpr char kHostKey[] = "host";
constexpr char kPortKey[] = "port";
constexpr char kTlsKey[] = "tls";
constexpr char kCaFileKey[] = "caFile";
constexpr char kUserKey[] = "userName";
constexpr char kDeviceKey[] = "deviceName";
constexpr char kPrefixKey[] = "topicPrefix";
// Not on the page: how many times real time a backlog goes out (see MqttConstants).
constexpr char kCatchUpKey[] = "catchUpSpeed";
constexpr char kDefaultHost[] = "localhost";

} // namespace

MqttPublishControl::MqttPublishControl(QObject* parent)
    : QObject(parent)
{
    loadSettings();
    connect(&m_feed, &MqttSampleFeed::statusChanged, this, &MqttPublishControl::statusChanged);
}

MqttPublishControl::~MqttPublishControl() = default;

QString MqttPublishControl::settingsPath()
{
    return AppPaths::configurationFolder() + QLatin1Char('/') + QLatin1String(MqttConstants::kSettingsFileName);
}

QString MqttPublishControl::passwordPath()
{
    return AppPaths::configurationFolder() + QLatin1Char('/') + QLatin1String(MqttConstants::kPasswordFileName);
}

void MqttPublishControl::loadSettings()
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    m_target.host = settings.value(QLatin1String(kHostKey), QLatin1String(kDefaultHost)).toString();
    // 0 stands for a port that was never set; setPort() takes only 1 to 65535, so the page cannot
    // bring it back.
    m_target.port = settings.value(QLatin1String(kPortKey), 0).toInt();
    m_target.tls = settings.value(QLatin1String(kTlsKey), false).toBool();
    m_target.caFile = settings.value(QLatin1String(kCaFileKey)).toString();
    m_target.userName = settings.value(QLatin1String(kUserKey)).toString();
    m_deviceName = settings.value(QLatin1String(kDeviceKey)).toString();
    // A missing and an empty name are treated alike: the computer's name steps in, cleaned in the
    // same way as a typed one.
    if (m_deviceName.isEmpty())
        m_deviceName = MqttTarget::cleanDeviceName(QSysInfo::machineHostName());
    m_customPrefix = settings.value(QLatin1String(kPrefixKey)).toString();
    m_target.catchUpSpeed = settings.value(QLatin1String(kCatchUpKey), MqttConstants::kDefaultCatchUpSpeed).toDouble();
}

void MqttPublishControl::saveSettings()
{
    // The folder may not exist before the first save.
    QDir().mkpath(AppPaths::configurationFolder());
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(QLatin1String(kHostKey), m_target.host);
    settings.setValue(QLatin1String(kPortKey), m_target.port);
    settings.setValue(QLatin1String(kTlsKey), m_target.tls);
    settings.setValue(QLatin1String(kCaFileKey), m_target.caFile);
    settings.setValue(QLatin1String(kUserKey), m_target.userName);
    settings.setValue(QLatin1String(kDeviceKey), m_deviceName);
    settings.setValue(QLatin1String(kPrefixKey), m_customPrefix);
    // Written back as loaded, so an edit of the file made while the program runs is replaced at
    // the next save.
    settings.setValue(QLatin1String(kCatchUpKey), m_target.catchUpSpeed);
}

void MqttPublishControl::changeSetting()
{
    // Saved before the signal, so whoever reacts to it finds the file up to date.
    saveSettings();
    emit settingsChanged();
}

void MqttPublishControl::setRunning(bool aRunning)
{
    // Switching on while already running does nothing; changed connection settings need a switch
    // off and on.
    if (aRunning == isRunning())
        return;
    if (aRunning) {
        // Prefix and password go into a copy, so the password does not stay in m_target.
        MqttTarget target = m_target;
        target.topicPrefix = effectivePrefix();
        QFile password(passwordPath());
        // The password is read only when a user name is set. Trimming drops a line end in the
        // file, and also spaces at either end of the password.
        if (!target.userName.isEmpty() && password.open(QIODevice::ReadOnly))
            target.password = QString::fromUtf8(password.readAll()).trimmed();
        // The feed gets the metadata before it starts, so the description is there from the
        // beginning.
        m_feed.setMeta(m_meta);
        QString error;
        if (!m_feed.start(target, MqttSampleFeed::spoolFolderFor(target), &error))
            qWarning().noquote() << QStringLiteral("MQTT: cannot publish: %1; nothing is kept").arg(error);
    } else {
        m_feed.stop();
    }
    // Emitted even when the start failed, so that a switch bound to the property reads the real
    // state again. The reason itself goes only to the log.
    emit runningChanged();
    emit statusChanged();
}

bool MqttPublishControl::setPassword(const QString& aPassword)
{
    QString error;
    if (!OwnerOnlyFile::store(passwordPath(), aPassword.toUtf8(), &error)) {
        qWarning() << "MQTT: cannot store the password in" << passwordPath() << "-" << error;
        return false;
    }
    // The password is not part of saveSettings(), so the signal is sent directly; it lets the page
    // ask hasPassword() again.
    emit settingsChanged();
    return true;
}

bool MqttPublishControl::hasPassword() const
{
    // Asks the disk each time, so there is no flag to keep in step with the file.
    return QFile::exists(passwordPath());
}

void MqttPublishControl::setHost(const QString& aHost)
{
    // Compared after trimming, so added spaces alone cause neither a save nor a signal.
    if (aHost.trimmed() == m_target.host)
        return;
    m_target.host = aHost.trimmed();
    changeSetting();
}

void MqttPublishControl::setPort(int aPort)
{
    // Out-of-range ports are ignored without a message and the old one stays.
    if (aPort < 1 || aPort > 65535 || aPort == m_target.port)
        return;
    m_target.port = aPort;
    changeSetting();
}

void MqttPublishControl::setUseTls(bool aTls)
{
    if (aTls == m_target.tls)
        return;
    m_target.tls = aTls;
    changeSetting();
}

void MqttPublishControl::setCaFile(const QString& aFile)
{
    if (aFile == m_target.caFile)
        return;
    m_target.caFile = aFile;
    changeSetting();
}

void MqttPublishControl::setUserName(const QString& aName)
{
    if (aName == m_target.userName)
        return;
    m_target.userName = aName;
    changeSetting();
}

void MqttPublishControl::setDeviceName(const QString& aName)
{
    const QString name = MqttTarget::cleanDeviceName(aName);
    // If cleaning leaves nothing, the old name is kept, so the default prefix does not lose its
    // last part.
    if (name.isEmpty() || name == m_deviceName)
        return;
    m_deviceName = name;
    changeSetting();
}

void MqttPublishControl::setTopicPrefix(const QString& aPrefix)
{
    QString prefix = aPrefix.trimmed();
    // The topics added below the prefix begin with a slash: "lab/" and "/samples" would make
    // "lab//samples", with an empty level between. "lab/rig//" is cut to "lab/rig".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    // + and # are wildcards for subscribers, and MQTT forbids them in a topic that is published
    // to. Such a prefix is ignored; an empty one is accepted and brings back the default.
    if (prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#')) || prefix == m_customPrefix)
        return;
    m_customPrefix = prefix;
    changeSetting();
}

QString MqttPublishControl::effectivePrefix() const
{
    // A custom prefix wins whole, so a new device name then leaves the topics as they are. Without
    // one, device "rig1" publishes below "korvex4/rig1".
    if (!m_customPrefix.isEmpty())
        return m_customPrefix;
    return QLatin1String(MqttConstants::kDefaultPrefixRoot) + QLatin1Char('/') + m_deviceName;
}

QString MqttPublishControl::statusText() const
{
    return MqttSampleFeed::statusText(m_feed.status());
}

void MqttPublishControl::changeMeta()
{
    // Called whether or not the feed runs; m_meta stays the master copy and is handed over again
    // at each start.
    m_feed.setMeta(m_meta);
    emit metaChanged();
}

void MqttPublishControl::setChannelNames(const QStringList& aNames)
{
    // The metadata setters compare first, so setting an equal value again does not hand the
    // description to the feed once more.
    if (aNames == m_meta.names)
        return;
    m_meta.names = aNames;
    changeMeta();
}

void MqttPublishControl::setChannelUnits(const QStringList& aUnits)
{
    if (aUnits == m_meta.units)
        return;
    m_meta.units = aUnits;
    changeMeta();
}

void MqttPublishControl::setRateHz(int aRate)
{
    if (aRate == m_meta.rateHz)
        return;
    m_meta.rateHz = aRate;
    changeMeta();
}

void MqttPublishControl::setDecimals(int aDecimals)
{
    if (aDecimals == m_meta.decimals)
        return;
    m_meta.decimals = aDecimals;
    changeMeta();
}

void MqttPublishControl::setProgramVersion(const QString& aVersion)
{
    if (aVersion == m_meta.programVersion)
        return;
    m_meta.programVersion = aVersion;
    changeMeta();
}

void MqttPublishControl::setFirmware(const QString& aFirmware)
{
    if (aFirmware == m_meta.firmware)
        return;
    m_meta.firmware = aFirmware;
    changeMeta();
}

void MqttPublishControl::onMessageReceived(const DeviceStreamData& aMessage)
{
    // No check of the switch here: what happens to samples while publishing is off is left to the
    // feed.
    m_feed.onMessageReceived(aMessage);
}
