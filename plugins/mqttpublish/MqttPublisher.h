#pragma once

#include "MqttSpool.h"
#include "MqttTarget.h"
#include "alarms/AlarmEvent.h"
#include "session/DeviceStreamData.h"

#include <QByteArray>
#include <QElapsedTimer>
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
    quint64 droppedSamples = 0;     // lost in the spool's life: at its bound, refused by its disk, or
                                    // dropped at a full hand-over
    bool reachedBroker = false;     // connected at some time since the start
};
Q_DECLARE_METATYPE(MqttStatus)

// The network side of MQTT publishing, on a thread of its own: every batch handed over is
// appended to the spool on disk, and the spool is sent to the broker in order, QoS 1, at the
// pace the broker acknowledges. While the broker cannot be reached the spool fills; once it
// is back, what waited goes out first with its original sequence numbers, at a pace the
// broker's queues for its subscribers can take (MqttTarget::catchUpSpeed). A batch that is
// lost (the disk refused it, the hand-over was full) uses up its sequence number, so that
// subscribers see the gap, and is counted. The sample path only hands batches over; nothing
// here ever waits for it. Events take the same way through a spool of their own, with their
// own sequence numbers, and go out before waiting samples; the alarms raised now are one
// retained message, like the meta message.
class MqttPublisher : public QThread
{
    Q_OBJECT

public:
    explicit MqttPublisher(QObject* parent = nullptr);
    ~MqttPublisher() override;

    // Starts the thread for a target and a spool folder once the spool is open; a running
    // publisher is stopped first. False with the reason when the spool cannot be opened (another
    // program uses it): then nothing is published or kept.
    bool start(const MqttTarget& aTarget, const QString& aSpoolFolder, const MqttSpool::Limits& aLimits,
               QString* aError);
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
    // A line for the user when samples were lost, and why (also written to the log).
    void lossReported(const QString& aText);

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
    // Sends what waits in aSpool (samples or events) while the broker has room for it and, when
    // paced, while aAllowance lasts.
    void publishFrom(MqttSpool& aSpool, const char* aTopic, std::map<int, quint64>& aInFlight, quint64& aLastSent,
                     double* aAllowance);
    void sayGoodbye();
    void setState(MqttStatus::State aState, const QString& aReason);
    void reportStatus(MqttSpool& aSpool);
    void reportLoss(MqttSpool& aSpool, bool aNow);
    QByteArray statusPayload(const char* aState) const;
    void publishStatus(const char* aState);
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
    // Batches and samples dropped at the hand-over since the thread last took it.
    quint64 m_droppedBatchesInHandOver = 0;
    QByteArray m_channelsJson;
    QByteArray m_meta;
    bool m_metaChanged = false;
    std::deque<AlarmEvent> m_eventHandOver;
    QByteArray m_alarms;
    bool m_alarmsChanged = false;
    quint64 m_droppedInHandOver = 0;
    bool m_stopRequested = false;
    // The spool's opening, told by the thread to start().
    bool m_openDone = false;
    QString m_openError;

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
    // Pacing: messages that may be sent now, filled at the catch-up pace.
    double m_sendAllowance = 0.0;
    QElapsedTimer m_paceClock;
    // Loss already told, the cause of the latest, and the count on the status topic.
    quint64 m_reportedLoss = 0;
    QString m_lossReason;
    QElapsedTimer m_lossClock;
    quint64 m_lostOnStatusTopic = 0;
};
