/*
 * Feeds an MQTT broker with the samples and alarm events of the controller. The constructor wires
 * the window's signals straight to the feed, start() builds the target from the command line and
 * starts the feed, and stop() ends it. Beside the data runs the meta message, which refreshMeta()
 * rebuilds from the settings when one of them changes.
 */
#include "record/RecordPublishing.h"

#include "MqttConstants.h"
#include "link/Protocol.h"
#include "session/AlarmMonitor.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>

RecordPublishing::RecordPublishing(MainWindow& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    connect(&m_window, &MainWindow::newValueReceived, &m_feed, &MqttSampleFeed::onMessageReceived);
    connect(&m_feed, &MqttSampleFeed::connectionEvent, this, &RecordPublishing::connectionEvent);
    AlarmMonitor* alarms = m_window.alarms();
    connect(alarms, &AlarmMonitor::eventOccurred, &m_feed, &MqttSampleFeed::onEventReceived);
    connect(alarms, &AlarmMonitor::activeAlarmsChanged, &m_feed,
            [this, alarms] { m_feed.onAlarmsChanged(alarms->raisedAlarms()); });
    connect(&m_feed, &MqttSampleFeed::lossReported, this, &RecordPublishing::lossReported);
    // Latched: once true it stays true, even if a later status says otherwise.
    connect(&m_feed, &MqttSampleFeed::statusChanged, this,
            [this] { m_reachedBroker = m_reachedBroker || m_feed.status().reachedBroker; });
    connect(&m_window, &MainWindow::configurationProcessingCompleted, this, &RecordPublishing::refreshMeta);
    // Every setting can change a field of the meta message; an unchanged message is not sent again.
    SettingsManager* settings = m_window.settingsManager();
    // The loop finds the notify signals at run time and joins them by index. propertyOffset()
    // skips the inherited properties, and the slot is looked up by its text, so renaming
    // refreshMeta() needs that text changed too.
    const QMetaObject* meta = settings->metaObject();
    const int slot = metaObject()->indexOfSlot("refreshMeta()");
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            QMetaObject::connect(settings, property.notifySignalIndex(), this, slot);
    }
}

RecordPublishing::~RecordPublishing()
{
    stop();
}

// The failure kind is preset to Options, so the early returns for a bad URL or password file carry
// it without setting it themselves.
bool RecordPublishing::start(const RecordOptions& options, QString* error, StartFailure* failure)
{
    *failure = StartFailure::Options;
    MqttTarget target;
    if (!MqttTarget::parseUrl(options.publish, &target, error))
        return false;
    target.caFile = options.caFile;
    if (options.catchUpSpeed)
        target.catchUpSpeed = *options.catchUpSpeed;
    if (!options.passwordFile.isEmpty()) {
        QFile file(options.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = tr("cannot read the password file %1: %2")
                         .arg(QDir::toNativeSeparators(options.passwordFile), file.errorString());
            return false;
        }
        // The first line alone is the password, without its line end or outer blanks.
        target.password = QString::fromUtf8(file.readLine()).trimmed();
    } else {
        target.password = qEnvironmentVariable(MqttConstants::kPasswordVariable);
    }
    // Done before the feed starts, so that it does not begin without names, units and rate.
    refreshMeta();
    if (!m_feed.start(target, MqttSampleFeed::spoolFolderFor(target), error)) {
        *error = tr("cannot publish to %1: %2; nothing was recorded or kept").arg(target.displayUrl(), *error);
        *failure = StartFailure::SpoolInUse;
        return false;
    }
    *failure = StartFailure::None;
    return true;
}

void RecordPublishing::stop()
{
    m_feed.stop();
}

void RecordPublishing::refreshMeta()
{
    const SettingsManager* settings = m_window.settingsManager();
    MqttSampleFeed::Meta meta;
    for (int ch = 1; ch <= 4; ++ch) {
        // The property name is built from the channel, an_in1_name to an_in4_name; a name without
        // a property would give empty text, not an error.
        meta.names.append(settings->property(qPrintable(QStringLiteral("an_in%1_name").arg(ch))).toString());
        meta.units.append(settings->property(qPrintable(QStringLiteral("an_in%1_unit").arg(ch))).toString());
    }
    meta.rateHz = Protocol::codeToRate(settings->freq_sel());
    meta.decimals = settings->significant_digit();
    meta.firmware = m_window.knownFirmwareVersionText();
    meta.programVersion = m_window.getGUIVersion();
    m_feed.setMeta(meta);
}
