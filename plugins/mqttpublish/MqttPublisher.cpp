/*
 * Publishes samples, events and alarms to an MQTT broker from a thread of its own. Callers leave
 * their data in hand-over fields guarded by m_mutex; run() moves samples and events into spools on
 * disk, reads them back from there and publishes them. A message leaves its spool only after the
 * broker has acknowledged it and everything before it, so a lost connection leads to sending
 * again, not to a gap. The mosquitto callbacks run inside mosquitto_loop() on that same thread,
 * which is why the client, the in-flight maps and the status need no lock. start() has to succeed
 * before samples are accepted, and stop() waits until the thread has ended.
 */
#include "MqttPublisher.h"

#include "MqttConstants.h"
#include "StreamMessage.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

void initialiseLibrary()
{
    // The library has to be initialised before its other functions are used, and that call is not
    // meant to run twice at once. The flag is shared by all publishers of the process.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The broker acknowledges in any order; everything before the oldest in flight is done.
quint64 doneThrough(quint64 aLastSent, const std::map<int, quint64>& aInFlight)
{
    // With 12 sent last and 9 and 11 in flight, the result is 8: message 10 is acknowledged but
    // has to wait for 9. With nothing in flight it is 12, so the caller must be sure that an empty
    // map means acknowledged and not discarded.
    quint64 through = aLastSent;
    for (const auto& [mid, sequence] : aInFlight)
        through = std::min(through, sequence - 1);
    return through;
}

QByteArray topic(const MqttTarget& aTarget, const char* aSuffix)
{
    // Prefix and suffix are joined as they stand, so a separator between them has to be part of
    // one of the two.
    return (aTarget.topicPrefix + QLatin1String(aSuffix)).toUtf8();
}

} // namespace

MqttPublisher::MqttPublisher(QObject* parent)
    : QThread(parent)
    , m_channelsJson(StreamMessage::channelsJson({}, {}))
{
    // The status type is registered so that statusChanged can be queued from the publisher's
    // thread to a receiver in another one.
    initialiseLibrary();
    qRegisterMetaType<MqttStatus>();
    setObjectName(QStringLiteral("MqttPublisher"));
}

MqttPublisher::~MqttPublisher()
{
    // A QThread must not be destroyed while its thread runs.
    stop();
}

MqttSpool::Limits MqttPublisher::defaultLimits()
{
    return {MqttConstants::kSpoolMaxBytes, MqttConstants::kSpoolMaxAgeS, MqttConstants::kMessagesPerSegment,
            MqttConstants::kSpoolDiskReserveBytes};
}

// Blocks until run() has opened the sample spool or failed to, so the result is about the disk and
// says nothing about the broker. On failure the reason is written through aError, which must not
// be null, and the thread has ended by the time this returns.
bool MqttPublisher::start(const MqttTarget& aTarget, const QString& aSpoolFolder, const MqttSpool::Limits& aLimits,
                          QString* aError)
{
    stop();
    // These three are written without the lock because stop() has just made sure that no thread
    // reads them.
    m_target = aTarget;
    m_spoolFolder = aSpoolFolder;
    m_limits = aLimits;
    QMutexLocker lock(&m_mutex);
    m_stopRequested = false;
    m_handOver.clear();
    // Meta and alarms outlive a stop, and are marked as changed so that a new run publishes them
    // again.
    m_metaChanged = !m_meta.isEmpty();
    m_alarmsChanged = !m_alarms.isEmpty();
    m_eventHandOver.clear();
    m_droppedInHandOver = 0;
    m_droppedBatchesInHandOver = 0;
    m_openDone = false;
    m_openError.clear();
    QThread::start();
    // m_wake also signals hand-overs and changed texts, so being woken proves nothing and
    // m_openDone is what counts. The wait releases the mutex, which run() needs to report its
    // result.
    while (!m_openDone)
        m_wake.wait(&m_mutex);
    if (m_openError.isEmpty())
        return true;
    *aError = m_openError;
    lock.unlock();
    wait();
    return false;
}

// Does nothing when the thread is not running. Otherwise it can take a while: run() sees the flag
// only after its current network step, and then still spools the last batches and says goodbye to
// the broker.
void MqttPublisher::stop()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stopRequested = true;
        m_wake.wakeAll();
    }
    wait();
}

void MqttPublisher::setChannels(const QStringList& aNames, const QStringList& aUnits)
{
    // The text is built before taking the lock to hold it briefly. It is attached when a batch is
    // drained, so it also applies to batches that are already queued.
    const QByteArray json = StreamMessage::channelsJson(aNames, aUnits);
    QMutexLocker lock(&m_mutex);
    m_channelsJson = json;
}

void MqttPublisher::setMeta(const QByteArray& aMeta)
{
    QMutexLocker lock(&m_mutex);
    // An unchanged text is not published again, so callers may set it as often as they like.
    if (aMeta == m_meta)
        return;
    m_meta = aMeta;
    m_metaChanged = true;
    m_wake.wakeAll();
}

// Returns false when the batch is not taken, because the thread is not running or the queue is
// full. It is then the new batch that is lost, never one already queued. An empty list counts as
// success, which lets drainHandOver() rely on batch.first().
bool MqttPublisher::enqueue(QList<DeviceStreamData> aSamples)
{
    if (aSamples.isEmpty())
        return true;
    QMutexLocker lock(&m_mutex);
    if (!isRunning() || m_handOver.size() >= size_t(MqttConstants::kMaxBatchesInHandOver)) {
        // Both counts are needed: the samples for the loss reports, the batches because each would
        // have become one numbered message in the spool.
        m_droppedInHandOver += quint64(aSamples.size());
        ++m_droppedBatchesInHandOver;
        return false;
    }
    m_handOver.push_back(std::move(aSamples));
    m_wake.wakeAll();
    return true;
}

void MqttPublisher::enqueueEvent(const AlarmEvent& aEvent)
{
    QMutexLocker lock(&m_mutex);
    // Without a running thread nobody would empty the queue, so the event is ignored.
    if (!isRunning())
        return;
    m_eventHandOver.push_back(aEvent);
    m_wake.wakeAll();
}

void MqttPublisher::setActiveAlarms(const QByteArray& aAlarms)
{
    QMutexLocker lock(&m_mutex);
    if (aAlarms == m_alarms)
        return;
    m_alarms = aAlarms;
    m_alarmsChanged = true;
    m_wake.wakeAll();
}

// Each round drains the hand-over into the spools, connects or publishes, lets the library do its
// network work, releases what was acknowledged, and reports. Draining comes first and does not
// depend on a client, so samples reach the disk while the broker is away.
void MqttPublisher::run()
{
    // The object can be started again, so whatever an earlier run left behind is reset here.
    m_status = MqttStatus{};
    m_inFlight.clear();
    m_retryMs = MqttConstants::kFirstRetryMs;
    m_sendAllowance = 0.0;
    m_paceClock.start();
    m_lossReason.clear();
    m_lossClock.invalidate();
    MqttSpool spool(m_spoolFolder, m_limits);
    QString error;
    const bool opened = spool.open(&error);
    {
        // Without a spool nothing can be kept: start() says so and publishing does not begin.
        QMutexLocker lock(&m_mutex);
        m_openDone = true;
        m_openError = opened ? QString() : error;
        m_wake.wakeAll();
    }
    if (!opened)
        return;
    // Losses of earlier runs are counted on the status topic, but told only once.
    m_reportedLoss = spool.droppedSamples();
    m_lostOnStatusTopic = spool.droppedSamples();

    m_eventsInFlight.clear();
    m_eventSpool = std::make_unique<MqttSpool>(m_spoolFolder + QLatin1String(MqttConstants::kEventSpoolSuffix), m_limits);
    // Unlike the sample spool this one may fail without ending the run. The null pointer left
    // behind is what every event step checks.
    if (!m_eventSpool->open(&error)) {
        qWarning().noquote() << QStringLiteral("MQTT spool of the events: %1; events are not published").arg(error);
        m_eventSpool.reset();
    }

    setState(MqttStatus::State::Connecting, QString());
    QElapsedTimer clock;
    clock.start();
    // All times below are read from one monotonic clock, which a change of the system time does
    // not disturb. Zero makes the first attempt due at once.
    qint64 nextAttemptMs = 0;
    qint64 connectStartedMs = 0;
    qint64 nextStatusMs = 0;
    qint64 nextSecondMs = 1000;
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopRequested)
                break;
        }
        // While the broker takes every message at once, syncing each to the disk buys little.
        spool.setSyncEachWrite(m_status.state != MqttStatus::State::Connected);
        drainHandOver(spool);
        if (!m_client) {
            const qint64 now = clock.elapsed();
            if (now >= nextAttemptMs) {
                connectStartedMs = now;
                if (!connectClient(spool)) {
                    // The clock is read again because connecting blocks and may have taken
                    // seconds; the pause is to follow the attempt, not overlap it. Failed attempts
                    // in a row double the pause until it reaches kLastRetryMs.
                    nextAttemptMs = clock.elapsed() + m_retryMs;
                    m_retryMs = std::min(2 * m_retryMs, MqttConstants::kLastRetryMs);
                }
            } else {
                waitForWork(int(std::min<qint64>(MqttConstants::kLoopWaitMs, nextAttemptMs - now)));
            }
        } else {
            if (m_status.state == MqttStatus::State::Connected) {
                // Events go before samples, so a long backlog of samples does not hold them up.
                publishMeta();
                publishAlarms();
                pumpEvents();
                pump(spool);
            }
            // Reads and writes the socket, keeps the connection alive and calls onConnect(),
            // onPublish() and onLog(). Without regular calls no acknowledgement would ever arrive.
            // It also paces this loop by waiting up to kLoopWaitMs for traffic.
            const int rc = mosquitto_loop(m_client, MqttConstants::kLoopWaitMs, 1);
            if (rc != MOSQ_ERR_SUCCESS) {
                QString reason;
                if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN)
                    reason = QStringLiteral("the broker closed the connection");
                else if (rc == MOSQ_ERR_ERRNO)
                    reason = QString::fromLocal8Bit(std::strerror(errno));
                else if (rc == MOSQ_ERR_TLS && !m_lastLibraryError.isEmpty())
                    reason = QStringLiteral("TLS: %1").arg(m_lastLibraryError);
                else
                    reason = QString::fromUtf8(mosquitto_strerror(rc));
                // A broker that refuses the client closes the connection as well, so its own
                // answer is the better reason.
                if (m_connackReceived && m_connackResult != 0)
                    reason = QString::fromUtf8(mosquitto_connack_string(m_connackResult));
                dropClient(reason);
                nextAttemptMs = clock.elapsed() + m_retryMs;
            } else if (m_connackReceived && m_status.state != MqttStatus::State::Connected) {
                if (m_connackResult == 0) {
                    // Messages sent but not acknowledged before the break are read again from here
                    // on.
                    spool.rewind();
                    m_inFlight.clear();
                    // Has to go back together with the spool. Say 12 were sent and 8 acknowledged:
                    // with the map now empty, a last sent number still at 12 would make
                    // doneThrough() return 12 and release 9 to 12 without an acknowledgement.
                    m_lastSentSequence = spool.acknowledgedThrough();
                    m_eventsInFlight.clear();
                    if (m_eventSpool) {
                        m_eventSpool->rewind();
                        m_lastSentEvent = m_eventSpool->acknowledgedThrough();
                    }
                    m_retryMs = MqttConstants::kFirstRetryMs;
                    m_status.reachedBroker = true;
                    // Replaces the retained offline text that the broker published from the will
                    // when the former connection broke.
                    publishStatus(MqttConstants::kOnline);
                    {
                        QMutexLocker lock(&m_mutex);
                        // The new connection gets both texts again, since a publish on the former
                        // client may have been lost with it.
                        m_metaChanged = !m_meta.isEmpty();
                        m_alarmsChanged = !m_alarms.isEmpty();
                    }
                    setState(MqttStatus::State::Connected, QString());
                } else {
                    dropClient(QString::fromUtf8(mosquitto_connack_string(m_connackResult)));
                    nextAttemptMs = clock.elapsed() + m_retryMs;
                    m_retryMs = std::min(2 * m_retryMs, MqttConstants::kLastRetryMs);
                }
            } else if (!m_connackReceived && clock.elapsed() - connectStartedMs > MqttConstants::kConnectTimeoutMs) {
                dropClient(QStringLiteral("the broker did not answer the connection"));
                nextAttemptMs = clock.elapsed() + m_retryMs;
            }
            // dropClient() empties the in-flight maps, and an empty map reads as everything
            // acknowledged. Checking the state keeps such a result away from the spools.
            if (m_status.state == MqttStatus::State::Connected) {
                spool.acknowledgeThrough(acknowledgedThrough());
                if (m_eventSpool)
                    m_eventSpool->acknowledgeThrough(doneThrough(m_lastSentEvent, m_eventsInFlight));
            }
        }
        const qint64 now = clock.elapsed();
        if (now >= nextSecondMs) {
            // Counts acknowledged sample messages, not sent ones; events are left out.
            m_status.messagesPerSecond = m_ackedThisSecond;
            m_ackedThisSecond = 0;
            nextSecondMs = now + 1000;
        }
        if (now >= nextStatusMs) {
            reportStatus(spool);
            reportLoss(spool, false);
            // A loss during the connection is told on the status topic too.
            if (m_client && m_status.state == MqttStatus::State::Connected
                && spool.droppedSamples() != m_lostOnStatusTopic) {
                // Set before publishing, because statusPayload() takes its number from this field.
                m_lostOnStatusTopic = spool.droppedSamples();
                publishStatus(MqttConstants::kOnline);
            }
            nextStatusMs = now + MqttConstants::kStatusIntervalMs;
        }
    }

    // Picks up batches queued between the last round and the stop request, so that they are at
    // least on disk for the next start.
    drainHandOver(spool);
    reportLoss(spool, true);
    if (m_client && m_status.state == MqttStatus::State::Connected) {
        // What the broker has acknowledged by now is not sent again at the next start.
        publishAlarms();
        pumpEvents();
        pump(spool);
        m_lostOnStatusTopic = spool.droppedSamples();
        sayGoodbye();
        // Comes after the goodbye, whose wait also collects acknowledgements. What is still open
        // stays in the spool.
        spool.acknowledgeThrough(acknowledgedThrough());
        if (m_eventSpool)
            m_eventSpool->acknowledgeThrough(doneThrough(m_lastSentEvent, m_eventsInFlight));
    }
    if (m_eventSpool) {
        m_eventSpool->close();
        m_eventSpool.reset();
    }
    if (m_client) {
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    m_status.messagesPerSecond = 0;
    setState(MqttStatus::State::Stopped, QString());
    // Has to come before the spool is closed, since a closed one is reported as having nothing
    // waiting.
    reportStatus(spool);
    spool.close();
}

void MqttPublisher::drainEvents()
{
    std::deque<AlarmEvent> events;
    {
        QMutexLocker lock(&m_mutex);
        // Swapping keeps the lock short: the slow writes to disk happen after it is released, and
        // callers are not held up.
        events.swap(m_eventHandOver);
    }
    // Checked after the swap, so that without a spool the queue is still emptied and cannot grow.
    if (!m_eventSpool)
        return;
    for (const AlarmEvent& event : events) {
        QString error;
        // The payload carries its own sequence number, so it has to be built right before it is
        // appended, one event at a time.
        const QByteArray payload = StreamMessage::buildEvent(m_eventSpool->nextSequence(), event);
        if (!m_eventSpool->append(event.time, 0, payload, &error))
            qWarning().noquote() << QStringLiteral("MQTT spool of the events: %1; an event is lost").arg(error);
    }
}

void MqttPublisher::pumpEvents()
{
    // The null allowance means no pacing; only the limit of messages in flight applies to events.
    if (m_eventSpool)
        publishFrom(*m_eventSpool, MqttConstants::kEventsTopic, m_eventsInFlight, m_lastSentEvent, nullptr);
}

void MqttPublisher::publishAlarms()
{
    QByteArray alarms;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_alarmsChanged)
            return;
        // Cleared under the same lock that copies the text, so a change arriving during the
        // publish raises it again and is sent in the next round.
        m_alarmsChanged = false;
        alarms = m_alarms;
    }
    const QByteArray alarmsTopic = topic(m_target, MqttConstants::kAlarmsTopic);
    // No message number is asked for, so the acknowledgement matches nothing in the in-flight
    // maps. The message is retained, which lets a later subscriber see the current alarms at once.
    mosquitto_publish(m_client, nullptr, alarmsTopic.constData(), int(alarms.size()), alarms.constData(),
                      MqttConstants::kQos, true);
}

void MqttPublisher::drainHandOver(MqttSpool& aSpool)
{
    drainEvents();
    std::deque<QList<DeviceStreamData>> batches;
    QByteArray channels;
    quint64 droppedBatches = 0;
    quint64 droppedSamples = 0;
    {
        QMutexLocker lock(&m_mutex);
        batches.swap(m_handOver);
        channels = m_channelsJson;
        // Dropped only while the queue was full, so after every batch still in it.
        droppedBatches = std::exchange(m_droppedBatchesInHandOver, 0);
        droppedSamples = std::exchange(m_droppedInHandOver, 0);
    }
    for (const QList<DeviceStreamData>& batch : batches) {
        QString error;
        const QByteArray payload = StreamMessage::build(aSpool.nextSequence(), channels, batch);
        if (!aSpool.append(batch.first().timeOfMeasurement, quint32(batch.size()), payload, &error)) {
            // A full disk would fail for every batch, so the same error is logged once. A
            // successful write clears it, and a new failure is then logged again.
            if (error != m_lastSpoolError)
                qWarning().noquote() << QStringLiteral("MQTT spool: %1; samples are lost").arg(error);
            m_lastSpoolError = error;
            m_lossReason = error;
        } else {
            m_lastSpoolError.clear();
        }
    }
    if (droppedBatches > 0) {
        // Done after the appends above, which keeps the lost batches behind those that were queued
        // before them.
        aSpool.skip(droppedBatches, droppedSamples);
        m_lossReason = QStringLiteral("the publisher fell behind and its hand-over queue was full");
    }
}

// Makes a new client for each attempt. True means only that the connection was opened; whether the
// broker accepts the client is known when onConnect() has run. On false no client is left.
bool MqttPublisher::connectClient(MqttSpool& aSpool)
{
    Q_UNUSED(aSpool);
    // Cleared first, so the answer to an earlier attempt is not taken for this one.
    m_connackReceived = false;
    m_connackResult = 0;
    m_lastLibraryError.clear();
    // With no client id the library makes one up, and the clean session leaves nothing stored at
    // the broker: resending rests on the spool alone. The last argument comes back as aSelf in the
    // callbacks.
    m_client = mosquitto_new(nullptr, true, this);
    if (!m_client) {
        setState(MqttStatus::State::Reconnecting, QStringLiteral("the MQTT library could not start a client"));
        return false;
    }
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Zero lifts the library's own limit; publishFrom() keeps to kMaxInFlight instead.
    mosquitto_max_inflight_messages_set(m_client, 0);
    mosquitto_connect_callback_set(m_client, &MqttPublisher::onConnect);
    mosquitto_publish_callback_set(m_client, &MqttPublisher::onPublish);
    mosquitto_log_callback_set(m_client, &MqttPublisher::onLog);
    const QByteArray status = topic(m_target, MqttConstants::kStatusTopic);
    const QByteArray will = statusPayload(MqttConstants::kOffline);
    // The will has to be set before connecting, as it travels with the connection request. Its
    // loss count is therefore the one known at that moment.
    mosquitto_will_set(m_client, status.constData(), int(will.size()), will.constData(), MqttConstants::kQos, true);
    if (!m_target.userName.isEmpty()) {
        const QByteArray user = m_target.userName.toUtf8();
        const QByteArray password = m_target.password.toUtf8();
        // A null password leaves the field out of the request, which is not the same as sending an
        // empty one.
        mosquitto_username_pw_set(m_client, user.constData(), password.isEmpty() ? nullptr : password.constData());
    }
    if (m_target.tls) {
        const QByteArray caFile = m_target.caFile.toLocal8Bit();
        // Without a CA file of its own, the system's authorities vouch for the broker.
        const int rc = caFile.isEmpty() ? mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                                        : mosquitto_tls_set(m_client, caFile.constData(), nullptr, nullptr, nullptr,
                                                            nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            dropClient(QStringLiteral("the CA file %1 cannot be used: %2")
                           .arg(m_target.caFile, QString::fromUtf8(mosquitto_strerror(rc))));
            return false;
        }
    }
    const QByteArray host = m_target.host.toUtf8();
    // Keeps an error left by an earlier call from being reported as the reason for this one.
    errno = 0;
    const int rc = mosquitto_connect(m_client, host.constData(), m_target.effectivePort(), MqttConstants::kKeepAliveS);
    if (rc == MOSQ_ERR_SUCCESS)
        return true;
    QString reason;
    if (rc == MOSQ_ERR_EAI)
        reason = QStringLiteral("unknown host \"%1\"").arg(m_target.host);
    else if (rc == MOSQ_ERR_ERRNO)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (rc == MOSQ_ERR_TLS && !m_lastLibraryError.isEmpty())
        reason = QStringLiteral("TLS: %1").arg(m_lastLibraryError);
    else
        reason = QString::fromUtf8(mosquitto_strerror(rc));
    dropClient(reason);
    return false;
}

// Works without a client too. The messages forgotten here are still in the spools, and run()
// rewinds to them after the next successful connect.
void MqttPublisher::dropClient(const QString& aReason)
{
    if (m_client) {
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    m_inFlight.clear();
    m_eventsInFlight.clear();
    setState(MqttStatus::State::Reconnecting, aReason);
}

quint64 MqttPublisher::acknowledgedThrough() const
{
    return doneThrough(m_lastSentSequence, m_inFlight);
}

void MqttPublisher::pump(MqttSpool& aSpool)
{
    // The broker forwards what it gets at once, and keeps only so many messages queued for a
    // subscriber: a backlog sent faster than subscribers take it would be dropped there, after
    // the spool let it go on the broker's acknowledgement.
    const double perSecond = m_target.catchUpMessagesPerSecond();
    // At 50 messages per second and 200 ms since the last call, 10 are added. The cap limits the
    // burst after a pause; it is never below 1.0, because a low rate could otherwise not gather
    // the whole message that publishFrom() asks for.
    m_sendAllowance = std::min(m_sendAllowance + perSecond * double(m_paceClock.restart()) / 1000.0,
                               std::max(1.0, perSecond * MqttConstants::kCatchUpBurstS));
    publishFrom(aSpool, MqttConstants::kSamplesTopic, m_inFlight, m_lastSentSequence, &m_sendAllowance);
}

void MqttPublisher::publishFrom(MqttSpool& aSpool, const char* aTopic, std::map<int, quint64>& aInFlight,
                                quint64& aLastSent, double* aAllowance)
{
    const QByteArray topicName = topic(m_target, aTopic);
    MqttSpool::Record record;
    // readNext() has to stay last: it moves the reading position, and a record read while a limit
    // is reached would be passed over.
    while ((!aAllowance || *aAllowance >= 1.0) && aInFlight.size() < size_t(MqttConstants::kMaxInFlight)
           && aSpool.readNext(&record)) {
        int mid = 0;
        const int rc = mosquitto_publish(m_client, &mid, topicName.constData(), int(record.payload.size()),
                                         record.payload.constData(), MqttConstants::kQos, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            // Sent again from the last acknowledged message once the connection is back.
            aSpool.rewind();
            break;
        }
        // Acknowledgements are handled in mosquitto_loop(), so the number is in the map before
        // onPublish() can look for it.
        aInFlight.emplace(mid, record.sequence);
        aLastSent = record.sequence;
        if (aAllowance)
            *aAllowance -= 1.0;
    }
}

void MqttPublisher::publishMeta()
{
    QByteArray meta;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_metaChanged)
            return;
        m_metaChanged = false;
        meta = m_meta;
    }
    // Nothing is known yet (no device): the retained meta of the last run stays as it is.
    if (meta.isEmpty())
        return;
    const QByteArray metaTopic = topic(m_target, MqttConstants::kMetaTopic);
    mosquitto_publish(m_client, nullptr, metaTopic.constData(), int(meta.size()), meta.constData(),
                      MqttConstants::kQos, true);
}

QByteArray MqttPublisher::statusPayload(const char* aState) const
{
    QByteArray payload(aState);
    // The suffix is added only after a loss, so a run without one publishes the bare state.
    if (m_lostOnStatusTopic > 0)
        payload += QString::fromLatin1(MqttConstants::kLostSuffix).arg(m_lostOnStatusTopic).toUtf8();
    return payload;
}

void MqttPublisher::publishStatus(const char* aState)
{
    const QByteArray status = topic(m_target, MqttConstants::kStatusTopic);
    const QByteArray payload = statusPayload(aState);
    mosquitto_publish(m_client, nullptr, status.constData(), int(payload.size()), payload.constData(),
                      MqttConstants::kQos, true);
}

// The broker discards the will after a proper disconnect, so the offline text has to be published
// here. Waiting for its acknowledgement is bounded by kGoodbyeTimeoutMs, which keeps stop() from
// hanging on a silent broker.
void MqttPublisher::sayGoodbye()
{
    const QByteArray status = topic(m_target, MqttConstants::kStatusTopic);
    const QByteArray payload = statusPayload(MqttConstants::kOffline);
    int mid = 0;
    if (mosquitto_publish(m_client, &mid, status.constData(), int(payload.size()), payload.constData(),
                          MqttConstants::kQos, true)
        != MOSQ_ERR_SUCCESS)
        return;
    // Acknowledgements of samples still in flight arrive on the way.
    m_goodbyeMid = mid;
    QElapsedTimer clock;
    clock.start();
    // onPublish() sets the number to 0 once the goodbye is acknowledged.
    while (m_goodbyeMid != 0 && clock.elapsed() < MqttConstants::kGoodbyeTimeoutMs) {
        if (mosquitto_loop(m_client, MqttConstants::kLoopWaitMs, 1) != MOSQ_ERR_SUCCESS)
            break;
    }
    mosquitto_disconnect(m_client);
    // One more round gives the library the chance to send the disconnect before the client is
    // destroyed.
    mosquitto_loop(m_client, MqttConstants::kLoopWaitMs, 1);
}

void MqttPublisher::setState(MqttStatus::State aState, const QString& aReason)
{
    // The reason is compared as well: a broker that stays away for the same reason gives one line,
    // not one per attempt, while a new reason is told.
    if (aState == m_status.state && aReason == m_status.reason)
        return;
    m_status.state = aState;
    m_status.reason = aReason;
    QString line;
    switch (aState) {
    case MqttStatus::State::Connected:
        line = QStringLiteral("MQTT: connected to %1").arg(m_target.displayUrl());
        break;
    case MqttStatus::State::Reconnecting:
        line = QStringLiteral("MQTT: cannot publish to %1: %2; samples are kept in the spool until it can")
                   .arg(m_target.displayUrl(), aReason);
        break;
    case MqttStatus::State::Connecting:
        line = QStringLiteral("MQTT: connecting to %1").arg(m_target.displayUrl());
        break;
    case MqttStatus::State::Stopped:
        line = QStringLiteral("MQTT: stopped publishing to %1").arg(m_target.displayUrl());
        break;
    }
    if (aState == MqttStatus::State::Reconnecting)
        qWarning().noquote() << line;
    else
        qInfo().noquote() << line;
    emit connectionEvent(line);
}

void MqttPublisher::reportStatus(MqttSpool& aSpool)
{
    m_status.waitingMessages = aSpool.isOpen() ? aSpool.waitingMessages() : 0;
    m_status.waitingSamples = aSpool.isOpen() ? aSpool.waitingSamples() : 0;
    const double oldest = aSpool.isOpen() ? aSpool.oldestWaitingTime() : 0.0;
    // An oldest time of 0 gives age 0. The age is also held at 0 if the system clock was set back
    // behind the sample's time.
    m_status.oldestWaitingAgeS = oldest > 0.0 ? std::max(0.0, QDateTime::currentMSecsSinceEpoch() / 1000.0 - oldest)
                                              : 0.0;
    {
        QMutexLocker lock(&m_mutex);
        // Adds the losses not yet drained to those the spool already counts; drainHandOver() moves
        // them from one to the other, so none is counted twice.
        m_status.droppedSamples = m_droppedInHandOver + (aSpool.isOpen() ? aSpool.droppedSamples() : 0);
    }
    emit statusChanged(m_status);
}

void MqttPublisher::reportLoss(MqttSpool& aSpool, bool aNow)
{
    const quint64 lost = aSpool.droppedSamples();
    // With 100 reported and 130 lost, the line says 30 lost and 130 in all. The first loss of a
    // run is told at once; later ones gather until the interval has passed, unless aNow is set.
    if (lost <= m_reportedLoss)
        return;
    if (!aNow && m_lossClock.isValid() && m_lossClock.elapsed() < MqttConstants::kLossReportIntervalMs)
        return;
    const QString reason = m_lossReason.isEmpty()
                               ? QStringLiteral("the spool reached its bound and dropped its oldest messages")
                               : m_lossReason;
    const QString line = QStringLiteral("MQTT: %1 samples lost (%2); %3 lost in all")
                             .arg(lost - m_reportedLoss)
                             .arg(reason)
                             .arg(lost);
    m_reportedLoss = lost;
    m_lossReason.clear();
    m_lossClock.start();
    qWarning().noquote() << line;
    emit lossReported(line);
}

void MqttPublisher::waitForWork(int aMs)
{
    QMutexLocker lock(&m_mutex);
    // Checked under the lock, so work handed over since the last drain is seen here and does not
    // wait out the full time.
    if (m_handOver.empty() && m_eventHandOver.empty() && !m_stopRequested && aMs > 0)
        m_wake.wait(&m_mutex, ulong(aMs));
}

// Only notes the answer. run() acts on it after mosquitto_loop() has returned, because the client
// must not be destroyed while the library is still using it.
void MqttPublisher::onConnect(mosquitto*, void* aSelf, int aResult)
{
    auto* self = static_cast<MqttPublisher*>(aSelf);
    self->m_connackReceived = true;
    self->m_connackResult = aResult;
}

void MqttPublisher::onPublish(mosquitto*, void* aSelf, int aMid)
{
    auto* self = static_cast<MqttPublisher*>(aSelf);
    if (aMid == self->m_goodbyeMid)
        self->m_goodbyeMid = 0;
    // Numbers of status, meta and alarm messages are in neither map, so erasing them does nothing
    // and they are not counted.
    if (self->m_inFlight.erase(aMid) > 0)
        ++self->m_ackedThisSecond;
    self->m_eventsInFlight.erase(aMid);
}

void MqttPublisher::onLog(mosquitto*, void* aSelf, int aLevel, const char* aText)
{
    // The levels are bits, hence the mask. The text is kept because the return code of a failed
    // TLS connection does not say what went wrong.
    if (aLevel & MOSQ_LOG_ERR)
        static_cast<MqttPublisher*>(aSelf)->m_lastLibraryError = QString::fromUtf8(aText);
}
