#pragma once

#include "InfluxLines.h"
#include "InfluxStatus.h"
#include "InfluxTarget.h"
#include "MqttSpool.h"
#include "session/DeviceStreamData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

class InfluxSender;

// Writing every sample to an InfluxDB server: the main thread gathers the samples and hands
// them, as line protocol, to the sender on a thread of its own every 50 ms; the sample path
// does nothing else and never waits for the network. Shared by the plug-in and the recorder.
class InfluxWriter : public QObject
{
    Q_OBJECT

public:
    explicit InfluxWriter(QObject* parent = nullptr);
    ~InfluxWriter() override;

    // Starts writing to a target through a spool folder; false with the reason when the spool
    // cannot be used (another writer holds it), and nothing is started then.
    bool start(const InfluxTarget& aTarget, const QString& aSpoolFolder, QString* aError,
               const MqttSpool::Limits& aLimits = defaultLimits());
    // Writes what the server takes within a few seconds, keeps the rest in the spool, and
    // ends the thread.
    void stop();
    bool isRunning() const { return m_sender != nullptr; }
    const InfluxTarget& target() const { return m_target; }

    // Which channels become fields, and their names; applies to the samples that follow.
    void setFields(const InfluxLines::Fields& aFields);
    const InfluxStatus& status() const { return m_status; }

    // One line for the user: connected or why not, rate, what waits and what was refused or lost.
    static QString statusText(const InfluxStatus& aStatus);
    // Folder of the spool of a target, below the program's Data folder.
    static QString spoolFolderFor(const InfluxTarget& aTarget);
    static MqttSpool::Limits defaultLimits();

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage);

signals:
    void statusChanged();
    // A line about the connection coming or going, as written to the log.
    void connectionEvent(const QString& aText);
    // A line about points that did not reach the server: refused, or left in the spool.
    void lossEvent(const QString& aText);

private:
    void handOver();

    InfluxTarget m_target;
    InfluxLines::Fields m_fields;
    InfluxLines m_lines;
    QThread m_thread;
    InfluxSender* m_sender = nullptr;
    QTimer m_handOverTimer;
    QList<DeviceStreamData> m_batch;
    InfluxStatus m_status;
    std::shared_ptr<std::atomic<int>> m_pending;
};
