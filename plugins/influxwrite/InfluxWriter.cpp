/*
 * Gathers samples on the owner's thread and passes them on as line protocol to an InfluxSender
 * living on m_thread. A timer calls handOver(), which formats the batch and queues it to the
 * sender; status and events come back as queued signals. m_sender is the running flag: it is set
 * only once the spool is open and cleared first in stop(), and samples arriving without it are
 * ignored. The shared counter m_pending bounds the batches that wait for the sender.
 */
#include "InfluxWriter.h"

#include "InfluxConstants.h"
#include "InfluxSender.h"
#include "MqttConstants.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>

#include <atomic>

InfluxWriter::InfluxWriter(QObject* parent)
    : QObject(parent)
    , m_pending(std::make_shared<std::atomic<int>>(0))
{
    // Status values cross threads in queued signals, for which Qt must know the type.
    qRegisterMetaType<InfluxStatus>();
    m_thread.setObjectName(QStringLiteral("InfluxWriter"));
    m_handOverTimer.setInterval(InfluxConstants::kHandOverIntervalMs);
    connect(&m_handOverTimer, &QTimer::timeout, this, &InfluxWriter::handOver);
}

InfluxWriter::~InfluxWriter()
{
    stop();
}

MqttSpool::Limits InfluxWriter::defaultLimits()
{
    // Matched to the members of MqttSpool::Limits by position, so the order counts.
    return {MqttConstants::kSpoolMaxBytes, MqttConstants::kSpoolMaxAgeS, MqttConstants::kMessagesPerSegment,
            MqttConstants::kSpoolDiskReserveBytes};
}

QString InfluxWriter::spoolFolderFor(const InfluxTarget& aTarget)
{
    return AppPaths::dataFolder() + QLatin1Char('/') + QLatin1String(InfluxConstants::kSpoolFolderName)
           + QLatin1Char('/') + aTarget.spoolName();
}

bool InfluxWriter::start(const InfluxTarget& aTarget, const QString& aSpoolFolder, QString* aError,
                         const MqttSpool::Limits& aLimits)
{
    // An earlier run is finished first; its queued batches are done by then, so the counter can
    // restart at 0.
    stop();
    m_target = aTarget;
    m_lines = InfluxLines(m_target.deviceName, m_fields);
    m_batch.clear();
    m_pending->store(0);
    m_status = InfluxStatus{};
    m_thread.start();
    auto* sender = new InfluxSender(aTarget, aSpoolFolder, aLimits);
    sender->moveToThread(&m_thread);
    // The context object "this" makes the lambda run on this object's thread, so m_status needs no
    // lock.
    connect(sender, &InfluxSender::statusChanged, this, [this](const InfluxStatus& aStatus) {
        m_status = aStatus;
        emit statusChanged();
    });
    connect(sender, &InfluxSender::connectionEvent, this, &InfluxWriter::connectionEvent);
    connect(sender, &InfluxSender::lossEvent, this, &InfluxWriter::lossEvent);
    bool opened = false;
    // The spool is opened on the sender's thread while this one waits, which keeps the references
    // to opened and aError valid.
    QMetaObject::invokeMethod(sender, [&] { opened = sender->open(aError); }, Qt::BlockingQueuedConnection);
    if (!opened) {
        // The sender is deleted on the thread it lives on, before that thread's event loop ends.
        QMetaObject::invokeMethod(sender, [sender] { delete sender; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        return false;
    }
    m_sender = sender;
    m_handOverTimer.start();
    return true;
}

void InfluxWriter::stop()
{
    if (!m_sender)
        return;
    // The last batch must go out while m_sender is set, or handOver() would return without
    // sending. Calls queued to one object run in order, so it is appended before finish() runs.
    handOver();
    m_handOverTimer.stop();
    InfluxSender* sender = m_sender;
    m_sender = nullptr;
    QMetaObject::invokeMethod(sender, [sender] {
        sender->finish();
        delete sender;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // The sender's last words (what waits, what was refused) reach the user even when the
    // event loop has ended.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Set after the queued signals are delivered; a late status from the sender would otherwise
    // overwrite "Stopped". The counts of waiting and refused points are kept.
    m_status.state = InfluxStatus::State::Stopped;
    m_status.pointsPerSecond = 0;
    emit statusChanged();
}

void InfluxWriter::setFields(const InfluxLines::Fields& aFields)
{
    m_fields = aFields;
    if (m_sender) {
        // The samples gathered so far were taken under the earlier choice.
        handOver();
        m_lines = InfluxLines(m_target.deviceName, m_fields);
    }
}

void InfluxWriter::onMessageReceived(const DeviceStreamData& aMessage)
{
    if (m_sender)
        m_batch.append(aMessage);
}

void InfluxWriter::handOver()
{
    if (m_batch.isEmpty() || !m_sender)
        return;
    // Count and first time are taken now because the batch is cleared before the sender gets them.
    const quint32 points = quint32(m_batch.size());
    const double firstTime = m_batch.first().timeOfMeasurement;
    if (m_pending->load() >= InfluxConstants::kMaxHandOversPending) {
        // The thread has fallen far behind (a stalled disk): the newest is dropped, counted.
        QMetaObject::invokeMethod(m_sender, [sender = m_sender, points] { sender->countDropped(points); });
        m_batch.clear();
        return;
    }
    QByteArray lines;
    // Room for about 96 bytes a sample, to save reallocations: 50 samples reserve 4800 bytes.
    lines.reserve(m_batch.size() * 96);
    m_lines.append(lines, m_batch);
    m_batch.clear();
    m_pending->fetch_add(1);
    // Sender and counter are captured by value, as m_sender may be cleared before the call runs.
    // The count falls when the sender takes up the batch, so it covers only batches still queued.
    QMetaObject::invokeMethod(m_sender, [sender = m_sender, pending = m_pending, firstTime, points,
                                         lines = std::move(lines)] {
        pending->fetch_sub(1);
        sender->append(firstTime, points, lines);
    });
}

QString InfluxWriter::statusText(const InfluxStatus& aStatus)
{
    QString text;
    switch (aStatus.state) {
    case InfluxStatus::State::Stopped:
        text = tr("Off");
        break;
    case InfluxStatus::State::Connecting:
        text = tr("Connecting");
        break;
    case InfluxStatus::State::Connected:
        text = tr("Connected, %1 points/s").arg(aStatus.pointsPerSecond);
        break;
    case InfluxStatus::State::Waiting:
        text = tr("Waiting: %1").arg(aStatus.reason);
        break;
    case InfluxStatus::State::Refusing:
        text = tr("Refused by the server: %1").arg(aStatus.reason);
        break;
    }
    // The waiting count is shown in each state, even at 0; the other parts appear only above 0. A
    // stopped writer may read "Off; 120 points waiting, oldest 5 s".
    text += tr("; %1 points waiting").arg(aStatus.waitingPoints);
    if (aStatus.waitingPoints > 0)
        text += tr(", oldest %1 s").arg(qint64(aStatus.oldestWaitingAgeS));
    if (aStatus.refusedPoints > 0)
        text += tr("; %1 points refused").arg(aStatus.refusedPoints);
    if (aStatus.droppedPoints > 0)
        text += tr("; %1 points dropped").arg(aStatus.droppedPoints);
    return text;
}
