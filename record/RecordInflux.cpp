/*
 * Ties the recorder's InfluxDB writer to the command-line options and the window's settings. start
 * builds the target, passes on the channel fields and then starts the writer; stop, also called by
 * the destructor, ends it. Changes to channel settings run refreshFields again, so the writer
 * follows them.
 */
#include "record/RecordInflux.h"

#include "InfluxConstants.h"
#include "MqttTarget.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSysInfo>

RecordInflux::RecordInflux(MainWindow& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    connect(&m_writer, &InfluxWriter::connectionEvent, this, &RecordInflux::connectionEvent);
    connect(&m_writer, &InfluxWriter::lossEvent, this, &RecordInflux::lossEvent);
    // Once true it stays true, even if a later status no longer says so.
    connect(&m_writer, &InfluxWriter::statusChanged, this,
            [this] { m_reachedServer = m_reachedServer || m_writer.status().reachedServer; });
    // A channel's name or its recording choice can change until the recording starts.
    SettingsManager* settings = m_window.settingsManager();
    const QMetaObject* meta = settings->metaObject();
    // The notify signals are found at run time, so they are connected by index. The text must
    // match the slot's signature exactly, or indexOfSlot returns -1.
    const int slot = metaObject()->indexOfSlot("refreshFields()");
    // Starting at propertyOffset skips the properties inherited from base classes.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = property.name();
        if (property.hasNotifySignal()
            && (name.startsWith("an_in") || name.startsWith("ain_enable_") || name.startsWith("save_ain")))
            QMetaObject::connect(settings, property.notifySignalIndex(), this, slot);
    }
}

RecordInflux::~RecordInflux()
{
    stop();
}

// Only the first line is used, trimmed of white space. An empty file gives an empty token and
// still returns true.
bool RecordInflux::readTokenFile(const QString& path, QString* token, QString* error)
{
    QFile file(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
#ifndef Q_OS_WIN
    // Mode 640 is refused for its group read bit, 600 passes. A missing file falls through to the
    // open error below.
    if (file.exists() && (file.permissions() & others)) {
        *error = QObject::tr("the token file %1 can be read by other users: allow only its owner (chmod 600)")
                     .arg(QDir::toNativeSeparators(path));
        return false;
    }
#endif
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QObject::tr("cannot read the token file %1: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *token = QString::fromUtf8(file.readLine()).trimmed();
    return true;
}

// failure reads Options until the target is complete, so the early returns need not set it; any
// failure of the writer's own start is reported as SpoolInUse.
bool RecordInflux::start(const RecordOptions& options, QString* error, StartFailure* failure)
{
    *failure = StartFailure::Options;
    InfluxTarget target;
    if (!InfluxTarget::parseUrl(options.influx, &target, error))
        return false;
    if (!options.tokenFile.isEmpty()) {
        if (!readTokenFile(options.tokenFile, &target.token, error))
            return false;
    } else {
        // An unset variable gives an empty token, which is not refused here.
        target.token = qEnvironmentVariable(InfluxConstants::kTokenVariable);
    }
    target.caFile = options.caFile;
    target.deviceName = options.deviceName.isEmpty() ? MqttTarget::cleanDeviceName(QSysInfo::machineHostName())
                                                     : options.deviceName;
    if (options.catchUpSpeed)
        target.catchUpSpeed = *options.catchUpSpeed;
    // Passed on before the writer starts, so it has the names and choices from the first sample.
    refreshFields();
    if (!m_writer.start(target, InfluxWriter::spoolFolderFor(target), error)) {
        *failure = StartFailure::SpoolInUse;
        return false;
    }
    *failure = StartFailure::None;
    return true;
}

void RecordInflux::stop()
{
    m_writer.stop();
}

void RecordInflux::refreshFields()
{
    const SettingsManager* settings = m_window.settingsManager();
    InfluxLines::Fields fields;
    // Settings count channels from 1 and the array from 0: an_in1_name belongs to recorded[0]. A
    // channel must be both enabled and chosen for saving.
    for (int ch = 1; ch <= 4; ++ch) {
        fields.names.append(settings->property(qPrintable(QStringLiteral("an_in%1_name").arg(ch))).toString());
        // The same channels as the recording file's.
        fields.recorded[size_t(ch - 1)] = settings->save_ain_enable(ch) && settings->ain_enable(ch);
    }
    m_writer.setFields(fields);
}
