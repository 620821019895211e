#pragma once

#include "MqttPublisher.h"
#include "MqttTarget.h"
#include "session/DeviceStreamData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The main thread's side of MQTT publishing: gathers the samples into batches and hands one
// to the publisher's thread every 50 ms; the sample path does nothing else. Shared by the
// plug-in and the console recorder.
class MqttSampleFeed : public QObject
{
    Q_OBJECT

public:
    struct Meta
    {
        QStringList names;
        QStringList units;
        int rateHz = 0;
        int decimals = 0;
        QString firmware;
        QString programVersion;
    };

    explicit MqttSampleFeed(QObject* parent = nullptr);
    ~MqttSampleFeed() override;

    // False with the reason when the prefix's spool cannot be used (another program has it):
    // then nothing is published or kept, and the status says why.
    bool start(const MqttTarget& aTarget, const QString& aSpoolFolder, QString* aError,
               const MqttSpool::Limits& aLimits = MqttPublisher::defaultLimits());
    void stop();
    bool isRunning() const { return m_running; }
    const MqttTarget& target() const { return m_target; }

    // Channel names and units of the sample messages, and the retained meta message, which is
    // published only once the device's firmware is known.
    void setMeta(const Meta& aMeta);
    const MqttStatus& status() const { return m_status; }
    // One line for the user: connected or why not, rate, what waits and what was lost.
    static QString statusText(const MqttStatus& aStatus);
    static QByteArray metaJson(const Meta& aMeta);
    // Folder of the spool of a prefix, below the program's Data folder.
    static QString spoolFolderFor(const MqttTarget& aTarget);

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage);
    void onEventReceived(const AlarmEvent& aEvent);
    void onAlarmsChanged(const QList<AlarmEvent>& aRaised);

signals:
    void statusChanged();
    // A line about the connection coming or going, as written to the log.
    void connectionEvent(const QString& aText);
    // A line saying how many samples were lost and why, as written to the log.
    void lossReported(const QString& aText);

private:
    void handOverBatch();
    // Stops the thread without telling anyone.
    void halt();

    MqttPublisher m_publisher;
    MqttTarget m_target;
    QTimer m_batchTimer;
    QList<DeviceStreamData> m_batch;
    MqttStatus m_status;
    bool m_running = false;
};
