#pragma once

#include "InfluxStatus.h"
#include "InfluxTarget.h"
#include "MqttSpool.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The network side of writing to the database, living on the writer's thread: every record
// handed over is appended to the spool on disk, and the spool is written to the server in
// order, one request at a time, a few thousand points each. A record leaves the spool only
// when the server has taken it, or has refused it with an answer no retry can mend (a wrong
// database, a field of another type), which is counted and shown with the server's message.
// Everything else (no connection, a refused login, 5xx, 429, no answer in time) leaves the
// points waiting, and they are sent again, paced, once the server takes them.
class InfluxSender : public QObject
{
    Q_OBJECT

public:
    InfluxSender(InfluxTarget aTarget, QString aSpoolFolder, MqttSpool::Limits aLimits);
    InfluxSender(const InfluxSender&) = delete;
    InfluxSender& operator=(const InfluxSender&) = delete;
    ~InfluxSender() override;

    // Locks and reads the spool; false with the reason (nothing can be kept then).
    bool open(QString* aError);
    // Appends a record of points (line protocol) to the spool and sends when it is time.
    void append(double aFirstTime, quint32 aPoints, const QByteArray& aLines);
    // Counts points that never reached the spool.
    void countDropped(quint64 aPoints);
    // Writes what the server takes within a few seconds, then closes the spool.
    void finish();

signals:
    void statusChanged(const InfluxStatus& aStatus);
    // A line for the user when the connection comes or goes.
    void connectionEvent(const QString& aText);
    // A line for the user about points that did not reach the server: refused, or left waiting
    // in the spool at the end.
    void lossEvent(const QString& aText);

private:
    struct Request
    {
        quint64 lastSequence = 0;
        quint32 points = 0;
        double spanS = 0.0;
        qint64 startedMs = 0;
    };

    void maybeSend();
    void send();
    void onReply();
    void scheduleRetry(int aMinimumMs);
    void setState(InfluxStatus::State aState, const QString& aReason);
    void reportStatus();
    static QString serverMessage(const QByteArray& aBody);
    static QByteArray gzip(const QByteArray& aData);

    InfluxTarget m_target;
    QString m_spoolFolder;
    MqttSpool::Limits m_limits;
    std::unique_ptr<MqttSpool> m_spool;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    Request m_request;
    QElapsedTimer m_clock;
    // Children of the sender, so they move to the writer's thread with it.
    QTimer m_sendTimer;
    QTimer m_statusTimer;
    qint64 m_nextSendMs = 0;
    int m_retryMs = 0;
    bool m_gzip = true;
    QString m_lastSpoolError;
    InfluxStatus m_status;
    quint64 m_droppedOutsideSpool = 0;
    quint64 m_droppedBeforeStart = 0;   // the spool counts its losses over its whole life
    int m_takenThisSecond = 0;
    qint64 m_secondStartMs = 0;
};
