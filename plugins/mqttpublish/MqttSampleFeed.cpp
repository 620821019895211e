/*
 * Gathers incoming samples in a batch and passes it to the publisher's thread on a timer tick,
 * ahead of each event and once more when the run ends. Samples and events that arrive while no run
 * is active are discarded. Status, connection and loss signals come back from the publisher and
 * are passed on, the latest status being kept for the user interface. The rest turns channel data
 * into the meta JSON, a status into one line of text and a target into its spool folder.
 */
#include "MqttSampleFeed.h"

#include "MqttConstants.h"
#include "StreamMessage.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

MqttSampleFeed::MqttSampleFeed(QObject* parent)
    : QObject(parent)
{
    m_batchTimer.setInterval(MqttConstants::kBatchIntervalMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &MqttSampleFeed::handOverBatch);
    connect(&m_publisher, &MqttPublisher::statusChanged, this, [this](const MqttStatus& aStatus) {
        m_status = aStatus;
        emit statusChanged();
    });
    connect(&m_publisher, &MqttPublisher::connectionEvent, this, &MqttSampleFeed::connectionEvent);
    connect(&m_publisher, &MqttPublisher::lossReported, this, &MqttSampleFeed::lossReported);
}

MqttSampleFeed::~MqttSampleFeed()
{
    // halt() instead of stop(), so that no posted signal is delivered to an object that is already
    // being destroyed.
    halt();
}

bool MqttSampleFeed::start(const MqttTarget& aTarget, const QString& aSpoolFolder, QString* aError,
                           const MqttSpool::Limits& aLimits)
{
    // Ends a running session first, which hands its last batch to the old target before m_target
    // is replaced.
    stop();
    m_target = aTarget;
    m_batch.clear();
    // A new run has raised nothing yet: a retained list a crashed run left behind is replaced.
    m_publisher.setActiveAlarms(StreamMessage::alarmsJson({}));
    // aError must point to a string, because a failure copies it into the status; statusText()
    // then shows "Off: " and the reason.
    if (!m_publisher.start(aTarget, aSpoolFolder, aLimits, aError)) {
        m_status = MqttStatus{};
        m_status.reason = *aError;
        emit statusChanged();
        return false;
    }
    m_batchTimer.start();
    m_running = true;
    return true;
}

void MqttSampleFeed::stop()
{
    if (!m_running)
        return;
    halt();
    // The thread's last status and loss report are told before this returns, not never.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MqttSampleFeed::halt()
{
    if (!m_running)
        return;
    // The unfinished batch goes over while the publisher still runs; after its stop nobody would
    // take it.
    handOverBatch();
    m_batchTimer.stop();
    m_publisher.stop();
    m_running = false;
}

void MqttSampleFeed::setMeta(const Meta& aMeta)
{
    m_publisher.setChannels(aMeta.names, aMeta.units);
    // Without a firmware text an empty meta is set, while the channel names and units already
    // apply.
    m_publisher.setMeta(aMeta.firmware.isEmpty() ? QByteArray() : metaJson(aMeta));
}

QByteArray MqttSampleFeed::metaJson(const Meta& aMeta)
{
    QJsonArray channels;
    // Always four entries: value(i) gives an empty string past the end of a list, so two names
    // yield two named channels and two unnamed ones.
    for (int i = 0; i < 4; ++i) {
        channels.append(QJsonObject{{QStringLiteral("name"), aMeta.names.value(i)},
                                    {QStringLiteral("unit"), aMeta.units.value(i)}});
    }
    const QJsonObject meta{{QStringLiteral("channels"), channels},
                           {QStringLiteral("rate"), aMeta.rateHz},
                           {QStringLiteral("decimals"), aMeta.decimals},
                           {QStringLiteral("firmware"), aMeta.firmware},
                           {QStringLiteral("version"), aMeta.programVersion}};
    return QJsonDocument(meta).toJson(QJsonDocument::Compact);
}

QString MqttSampleFeed::spoolFolderFor(const MqttTarget& aTarget)
{
    return AppPaths::dataFolder() + QLatin1Char('/') + QLatin1String(MqttConstants::kSpoolFolderName)
           + QLatin1Char('/') + aTarget.spoolName();
}

QString MqttSampleFeed::statusText(const MqttStatus& aStatus)
{
    QString text;
    switch (aStatus.state) {
    case MqttStatus::State::Stopped:
        text = aStatus.reason.isEmpty() ? tr("Off") : tr("Off: %1").arg(aStatus.reason);
        break;
    case MqttStatus::State::Connecting:
        text = tr("Connecting");
        break;
    case MqttStatus::State::Connected:
        text = tr("Connected, %1 messages/s").arg(aStatus.messagesPerSecond);
        break;
    case MqttStatus::State::Reconnecting:
        text = tr("Reconnecting: %1").arg(aStatus.reason);
        break;
    }
    text += tr("; %1 samples waiting").arg(aStatus.waitingSamples);
    // Whole seconds only, cut and not rounded: 8.9 s reads "oldest 8 s".
    if (aStatus.waitingSamples > 0)
        text += tr(", oldest %1 s").arg(qint64(aStatus.oldestWaitingAgeS));
    if (aStatus.droppedSamples > 0)
        text += tr("; %1 samples dropped").arg(aStatus.droppedSamples);
    return text;
}

void MqttSampleFeed::onMessageReceived(const DeviceStreamData& aMessage)
{
    if (m_running)
        m_batch.append(aMessage);
}

void MqttSampleFeed::onEventReceived(const AlarmEvent& aEvent)
{
    if (!m_running)
        return;
    // The samples before the event leave first, so a subscriber never sees an event ahead of them.
    handOverBatch();
    m_publisher.enqueueEvent(aEvent);
}

void MqttSampleFeed::onAlarmsChanged(const QList<AlarmEvent>& aRaised)
{
    // Passed on even when stopped, but start() replaces such a list with an empty one.
    m_publisher.setActiveAlarms(StreamMessage::alarmsJson(aRaised));
}

void MqttSampleFeed::handOverBatch()
{
    if (m_batch.isEmpty())
        return;
    QList<DeviceStreamData> batch;
    // The swap empties m_batch without copying samples; reserving the last size spares the next
    // interval most reallocations.
    batch.swap(m_batch);
    m_batch.reserve(batch.size());
    m_publisher.enqueue(std::move(batch));
}
