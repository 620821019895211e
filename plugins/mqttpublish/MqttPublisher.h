#pragma once

#include "MqttSpool.h"
#include "MqttTarget.h"
#include "alarms/AlarmEvent.h"
#include "session/DeviceStreamData.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <map>
#include <memory>

struct mosquitto;

// What the publisher reports about itself, a few times a second.
struct MqttStatus
{
    enum class State { Stopped, Connecting, Connected, Reconnecting };
    State state = State::Stopped;
    QString reason;                 // why it is not connected; empty when connected
    int messagesPerSecond = 0;      // acknowledged by the broker in the last second
    quint64 waitingMessages = 0;
    quint64 waitingSamples = 0;
    double oldestWaitingAgeS = 0.0;
    quint64 droppedSamples = 0;     // lost at the spool's bound or a full hand-over
};
Q_DECLARE_METATYPE(MqttStatus)

// The network side of MQTT publishing, on a thread of its own: every batch handed over is
// appended to the spool on disk, and the spool is sent to the broker in order, QoS 1, at the
// pace the broker acknowledges. While the broker cannot be reached the spool fills; once it
// is back, what waited goes out first with its original sequence numbers. The sample path
// only hands batches over; nothing here ever waits for it. Events take the same way through a
// spool of their own, with their own sequence numbers, and go out before waiting samples; the
// alarms raised now are one retained message, like the meta message.
class MqttPublisher : public QThread
{
    Q_OBJECT

public:
    explicit MqttPublisher(QObject* parent = nullptr);
    ~MqttPublisher() override;

    // Starts the thread for a target and a spool folder; a running publisher is stopped first.
    void start(const MqttTarget& aTarget, const QString& aSpoolFolder,
               const MqttSpool::Limits& aLimits = defaultLimits());
    // Sends "offline", closes the connection and the spool, and waits for the thread.
    void stop();

    // Thread-safe; called on the sample path.
    void setChannels(const QStringList& aNames, const QStringList& aUnits);
    // The retained meta message (JSON), sent at every connection and whenever it changes.
    void setMeta(const QByteArray& aMeta);
    // Queues a batch for the spool; false (and counted) when the thread has fallen far behind.
    bool enqueue(QList<DeviceStreamData> aSamples);
    // Queues an event for the events topic.
    void enqueueEvent(const AlarmEvent& aEvent);
    // The retained alarms message (JSON), sent at every connection and whenever it changes.
    void setActiveAlarms(const QByteArray& aAlarms);

    static MqttSpool::Limits defaultLimits();

signals:
    void statusChanged(const MqttStatus& aStatus);
    // A line for the user when the connection comes or goes (also written to the log).
    void connectionEvent(const QString& aText);

protected:
    void run() override;

private:
    struct Client;

    void drainHandOver(MqttSpool& aSpool);
    bool connectClient(MqttSpool& aSpool);
    void dropClient(const QString& aReason);
    void pump(MqttSpool& aSpool);
    quint64 acknowledgedThrough() const;
    void publishMeta();
    void publishAlarms();
    void drainEvents();
    void pumpEvents();
    void sayGoodbye();
    void setState(MqttStatus::State aState, const QString& aReason);
    void reportStatus(MqttSpool& aSpool);
    void waitForWork(int aMs);

    static void onConnect(mosquitto* aClient, void* aSelf, int aResult);
    static void onPublish(mosquitto* aClient, void* aSelf, int aMid);
    static void onLog(mosquitto* aClient, void* aSelf, int aLevel, const char* aText);

    // Set before the thread starts.
    MqttTarget m_target;
    QString m_spoolFolder;
    MqttSpool::Limits m_limits{};

    // Shared with the sample path.
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<QList<DeviceStreamData>> m_handOver;
    QByteArray m_channelsJson;
    QByteArray m_meta;
    bool m_metaChanged = false;
    std::deque<AlarmEvent> m_eventHandOver;
    QByteArray m_alarms;
    bool m_alarmsChanged = false;
    quint64 m_droppedInHandOver = 0;
    bool m_stopRequested = false;

    // The thread's own.
    mosquitto* m_client = nullptr;
    bool m_connackReceived = false;
    int m_connackResult = 0;
    QString m_lastLibraryError;
    QString m_lastSpoolError;
    int m_goodbyeMid = 0;
    std::map<int, quint64> m_inFlight;   // message id -> sequence
    quint64 m_lastSentSequence = 0;
    std::unique_ptr<MqttSpool> m_eventSpool;
    std::map<int, quint64> m_eventsInFlight;
    quint64 m_lastSentEvent = 0;
    MqttStatus m_status;
    int m_ackedThisSecond = 0;
    int m_retryMs = 0;
};
