/*
 * Moves records from a disk spool to the database by HTTP. append stores a record and arms the
 * send timer, maybeSend holds a request back until its due time, and send packs the waiting
 * records into one POST. onReply then releases those records or keeps them for another try, and
 * arms the next step. m_reply is the gate that allows one request at a time, and a null m_spool
 * means that nothing can be stored. open has to come before the first append, and finish drains,
 * reports and closes.
 */
#include "InfluxSender.h"

#include "InfluxConstants.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <zlib.h>

#include <algorithm>

namespace {

constexpr int kHttpUnsupportedMediaType = 415;
constexpr int kHttpTooManyRequests = 429;
constexpr int kHttpUnauthorized = 401;
constexpr int kHttpForbidden = 403;
constexpr qsizetype kMaxMessageLength = 300;

bool isSuccess(int aStatus)
{
    return aStatus >= 200 && aStatus < 300;
}

// Answers that a later try can mend: the points wait. Every other 4xx is final.
bool isRetryable(int aStatus)
{
    // Status 0 means that no HTTP answer arrived at all. A refused login counts as mendable
    // because the points stay valid once the server accepts the login.
    return aStatus == 0 || aStatus >= 500 || aStatus == kHttpTooManyRequests || aStatus == kHttpUnauthorized
           || aStatus == kHttpForbidden;
}

} // namespace

InfluxSender::InfluxSender(InfluxTarget aTarget, QString aSpoolFolder, MqttSpool::Limits aLimits)
    : m_target(std::move(aTarget))
    , m_spoolFolder(std::move(aSpoolFolder))
    , m_limits(aLimits)
    , m_sendTimer(this)
    , m_statusTimer(this)
{
    // onReply divides by this speed, so the lower bound also keeps the divisor above zero.
    m_target.catchUpSpeed = std::clamp(m_target.catchUpSpeed, InfluxConstants::kMinCatchUpSpeed,
                                       InfluxConstants::kMaxCatchUpSpeed);
    // Each firing leads to one attempt at most; whoever handles the outcome has to arm the timer
    // again.
    m_sendTimer.setSingleShot(true);
    connect(&m_sendTimer, &QTimer::timeout, this, &InfluxSender::maybeSend);
    m_statusTimer.setInterval(InfluxConstants::kStatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &InfluxSender::reportStatus);
}

InfluxSender::~InfluxSender()
{
    finish();
}

bool InfluxSender::open(QString* aError)
{
    m_clock.start();
    m_retryMs = InfluxConstants::kFirstRetryMs;
    // Created here and not in the constructor, so that it belongs to the thread that calls open,
    // the one its parent must live in too.
    m_network = new QNetworkAccessManager(this);
    m_network->setAutoDeleteReplies(false);
    m_spool = std::make_unique<MqttSpool>(m_spoolFolder, m_limits);
    m_spool->setLogName(QStringLiteral("InfluxDB spool"));
    if (!m_spool->open(aError)) {
        // The null pointer is what append, countDropped, maybeSend and finish test to see that
        // nothing can be stored.
        m_spool.reset();
        // The reason is read back from aError, so the caller must pass a valid pointer. The status
        // timer still starts below, which keeps the failure and the growing loss count visible.
        setState(InfluxStatus::State::Waiting, *aError);
        reportStatus();
        m_statusTimer.start();
        return false;
    }
    m_droppedBeforeStart = m_spool->droppedSamples();
    setState(InfluxStatus::State::Connecting, QString());
    m_statusTimer.start();
    // What an earlier run left goes out first.
    m_sendTimer.start(0);
    reportStatus();
    return true;
}

void InfluxSender::append(double aFirstTime, quint32 aPoints, const QByteArray& aLines)
{
    if (!m_spool) {
        m_droppedOutsideSpool += aPoints;
        return;
    }
    // While the server takes every record at once, syncing each to the disk buys little.
    m_spool->setSyncEachWrite(m_status.state != InfluxStatus::State::Connected);
    QString error;
    // A record the disk refused is counted as lost by the spool itself.
    if (!m_spool->append(aFirstTime, aPoints, aLines, &error)) {
        // Records arrive many times a second, so the same error text is logged once until it
        // changes or an append succeeds.
        if (error != m_lastSpoolError)
            qWarning().noquote() << QStringLiteral("InfluxDB spool: %1; points are lost").arg(error);
        m_lastSpoolError = error;
        return;
    }
    m_lastSpoolError.clear();
    // A running timer is left alone; restarting it with every record would put the write off for
    // as long as records keep coming. While a request is under way nothing is armed here, because
    // onReply decides what follows. The early send needs the Connected state, so a full backlog
    // does not cut a retry delay short.
    if (!m_reply && !m_sendTimer.isActive())
        m_sendTimer.start(InfluxConstants::kFlushIntervalMs);
    else if (!m_reply && m_spool->waitingSamples() >= quint64(InfluxConstants::kMaxPointsPerRequest)
             && m_status.state == InfluxStatus::State::Connected)
        maybeSend();
}

void InfluxSender::countDropped(quint64 aPoints)
{
    // The loss goes either to the spool or to the local counter, not to both, because reportStatus
    // and finish add the two together.
    if (m_spool)
        m_spool->skip(1, aPoints);
    else
        m_droppedOutsideSpool += aPoints;
}

void InfluxSender::maybeSend()
{
    if (m_reply || !m_spool || m_spool->waitingMessages() == 0)
        return;
    const qint64 now = m_clock.elapsed();
    // Too early, by the pace after a success or the delay after a failure: the timer is set for
    // the remainder, and this method runs again then.
    if (now < m_nextSendMs) {
        m_sendTimer.start(int(m_nextSendMs - now));
        return;
    }
    send();
}

void InfluxSender::send()
{
    // One request at a time, so the spool is read again from the first point not yet taken.
    m_spool->rewind();
    QByteArray body;
    Request request;
    MqttSpool::Record record;
    double firstTime = 0.0;
    double lastTime = 0.0;
    // Records are taken whole and the limit is tested before each read, so the last one may
    // overshoot it: at 4990 points another record of 50 still goes in, making 5040.
    while (request.points < quint32(InfluxConstants::kMaxPointsPerRequest) && m_spool->readNext(&record)) {
        // Sequence 0 stands for "nothing read yet", both here and after the loop.
        if (request.lastSequence == 0)
            firstTime = record.firstTime;
        lastTime = record.firstTime;
        body += record.payload;
        request.points += record.samples;
        request.lastSequence = record.sequence;
    }
    if (request.lastSequence == 0)
        return;
    // Both times are starts of records, so one hand-over interval is added for the length of the
    // last: 100 records 0.05 s apart span 4.95 + 0.05 = 5 s.
    request.spanS = lastTime - firstTime + InfluxConstants::kHandOverIntervalMs / 1000.0;
    request.startedMs = m_clock.elapsed();
    if (body.isEmpty()) {
        // Records without a value in any recorded channel: nothing to write.
        m_spool->acknowledgeThrough(request.lastSequence);
        // Goes on through the event loop instead of calling itself, so a long run of empty records
        // does not deepen the stack.
        m_sendTimer.start(0);
        return;
    }

    QNetworkRequest http(m_target.writeUrl());
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    // A timeout ends the reply without a status, which onReply treats as a failure to be retried.
    http.setTransferTimeout(InfluxConstants::kRequestTimeoutMs);
    const QByteArray authorization = m_target.authorization();
    if (!authorization.isEmpty())
        http.setRawHeader("Authorization", authorization);
    if (m_target.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !m_target.caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // These certificates replace the default list, so the server's certificate has to lead to
        // one of them.
        tls.setCaCertificates(QSslCertificate::fromPath(m_target.caFile));
        http.setSslConfiguration(tls);
    }
    if (m_gzip && body.size() >= InfluxConstants::kGzipMinimumBytes) {
        // An empty result means that compression failed; the body then goes out as it is, without
        // the header.
        const QByteArray packed = gzip(body);
        if (!packed.isEmpty()) {
            body = packed;
            http.setRawHeader("Content-Encoding", "gzip");
        }
    }
    // Remembers which records the answer will be about; more may be appended to the spool before
    // it comes.
    m_request = request;
    m_reply = m_network->post(http, body);
    connect(m_reply, &QNetworkReply::finished, this, &InfluxSender::onReply);
}

void InfluxSender::onReply()
{
    QNetworkReply* reply = m_reply;
    // Cleared first, because maybeSend starts nothing while it is set.
    m_reply = nullptr;
    if (!reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Asked of the request itself, so that a 415 is blamed on compression only if this body was
    // compressed. A 415 to an uncompressed body falls through to the final refusal below.
    const bool gzipped = reply->request().hasRawHeader("Content-Encoding");
    const QString message = serverMessage(reply->readAll());
    const QString errorText = reply->errorString();
    const QByteArray retryAfter = reply->rawHeader("Retry-After");
    reply->deleteLater();
    const Request request = m_request;

    if (isSuccess(status)) {
        m_status.reachedServer = true;
        // Only now do the records leave the spool. Those appended during the request have higher
        // sequences and stay.
        m_spool->acknowledgeThrough(request.lastSequence);
        m_takenThisSecond += int(request.points);
        m_retryMs = InfluxConstants::kFirstRetryMs;
        setState(InfluxStatus::State::Connected, QString());
        // After an outage the backlog goes out paced, request after request; otherwise the
        // next write waits for a second's worth of points.
        m_nextSendMs = request.startedMs + qint64(request.spanS * 1000.0 / m_target.catchUpSpeed);
        // The due time set above counts from the start of the request: 5 s of points at speed 50
        // may be followed by the next request 100 ms after that start, or at once if the answer
        // took longer.
        if (m_spool->waitingSamples() >= quint64(InfluxConstants::kMaxPointsPerRequest))
            maybeSend();
        else if (m_spool->waitingMessages() > 0)
            m_sendTimer.start(InfluxConstants::kFlushIntervalMs);
        return;
    }
    if (status == kHttpUnsupportedMediaType && gzipped) {
        qInfo().noquote() << QStringLiteral("InfluxDB: %1 takes no compressed writes; writing uncompressed")
                                 .arg(m_target.displayUrl());
        m_gzip = false;
        m_sendTimer.start(0);
        return;
    }
    if (isRetryable(status)) {
        QString reason;
        if (status == kHttpUnauthorized || status == kHttpForbidden)
            reason = QStringLiteral("the server refused the login (%1%2)")
                         .arg(status)
                         .arg(message.isEmpty() ? QString() : QStringLiteral(": ") + message);
        else if (status != 0)
            reason = QStringLiteral("the server answered %1%2")
                         .arg(status)
                         .arg(message.isEmpty() ? QString() : QStringLiteral(": ") + message);
        else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            reason = QStringLiteral("no answer within %1 s").arg(InfluxConstants::kRequestTimeoutMs / 1000);
        else
            reason = errorText;
        setState(InfluxStatus::State::Waiting, reason);
        bool ok = false;
        // Retry-After may also hold a date, which does not parse as a number; the request is then
        // repeated after our own delay alone.
        const int retryAfterS = retryAfter.trimmed().toInt(&ok);
        // The server's wish is capped at 30 s, so an answer of 120 does not hold the points back
        // for two minutes.
        scheduleRetry(ok ? std::min(retryAfterS * 1000, InfluxConstants::kLastRetryMs * 6) : 0);
        return;
    }
    // No retry can mend this answer: the points are counted, shown and given up.
    m_status.reachedServer = true;
    // One answer covers the whole request, so all its records are given up together. Keeping them
    // would block everything behind them, as the spool is sent in order.
    m_spool->acknowledgeThrough(request.lastSequence);
    m_status.refusedPoints += request.points;
    const QString refusal = message.isEmpty() ? QStringLiteral("%1").arg(status) : message;
    m_status.refusal = refusal;
    setState(InfluxStatus::State::Refusing, QStringLiteral("the server answered %1: %2").arg(status).arg(refusal));
    m_sendTimer.start(m_spool->waitingSamples() >= quint64(InfluxConstants::kMaxPointsPerRequest)
                          ? 0
                          : InfluxConstants::kFlushIntervalMs);
}

void InfluxSender::scheduleRetry(int aMinimumMs)
{
    // The longer of the two delays wins. Without a wish from the server, failures in a row wait
    // 500, 1000, 2000, 4000 and then 5000 ms each, until a success resets the delay.
    m_nextSendMs = m_clock.elapsed() + std::max(m_retryMs, aMinimumMs);
    m_retryMs = std::min(2 * m_retryMs, InfluxConstants::kLastRetryMs);
    m_sendTimer.start(int(m_nextSendMs - m_clock.elapsed()));
}

void InfluxSender::finish()
{
    // Also the path of a second call, such as the destructor's after an explicit finish.
    if (!m_spool) {
        m_statusTimer.stop();
        return;
    }
    m_sendTimer.stop();
    // What the server takes by now is not sent again at the next start.
    // Points the server would refuse are refused now, counted, rather than left for a later run.
    const auto serverAnswers = [this] {
        // Connecting counts as answering, since no attempt has failed yet. Once a request fails
        // the state turns to Waiting, and the drain ends without using up its time.
        return m_status.state != InfluxStatus::State::Waiting && m_status.state != InfluxStatus::State::Stopped;
    };
    if (serverAnswers()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(InfluxConstants::kStopFlushTimeoutMs);
        while (deadline.isActive() && m_spool->waitingMessages() > 0
               && serverAnswers()) {
            // Drops the pacing, as the time left is short.
            m_nextSendMs = 0;
            if (!m_reply)
                send();
            // send can return without a request, when it read nothing or only empty records; there
            // is then no reply to wait for.
            if (!m_reply)
                break;
            // Connected after onReply, and slots run in the order of connection, so the outcome is
            // already handled when the loop quits.
            connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        m_sendTimer.stop();
    }
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        // abort emits finished, which calls onReply; the null pointer makes it return at once. The
        // records stay unacknowledged and are sent again at the next start.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    m_statusTimer.stop();
    m_status.pointsPerSecond = 0;
    setState(InfluxStatus::State::Stopped, QString());
    reportStatus();
    if (m_spool->waitingMessages() > 0) {
        const QString line = QStringLiteral("InfluxDB: %1 points wait in the spool %2 for the next start")
                                 .arg(m_spool->waitingSamples())
                                 .arg(m_spoolFolder);
        qInfo().noquote() << line;
        emit lossEvent(line);
    }
    // Leaves this run's losses only: 20 outside the spool and 130 in its count, 100 of them from
    // before, give 50.
    const quint64 dropped = m_droppedOutsideSpool + m_spool->droppedSamples() - m_droppedBeforeStart;
    if (dropped > 0)
        emit lossEvent(QStringLiteral("InfluxDB: %1 points were lost: dropped at the spool's bound, refused by "
                                      "its disk or by a stalled hand-over")
                           .arg(dropped));
    if (m_status.refusedPoints > 0)
        emit lossEvent(QStringLiteral("InfluxDB: %1 points were refused by %2: %3")
                                 .arg(m_status.refusedPoints)
                                 .arg(m_target.displayUrl(), m_status.refusal));
    // Closed last, because the reports above still read the spool's counts.
    m_spool->close();
    m_spool.reset();
}

void InfluxSender::setState(InfluxStatus::State aState, const QString& aReason)
{
    // Repeated outcomes pass silently, so a long outage gives one line per distinct reason and not
    // one per retry.
    if (aState == m_status.state && aReason == m_status.reason)
        return;
    m_status.state = aState;
    m_status.reason = aReason;
    QString line;
    switch (aState) {
    case InfluxStatus::State::Connected:
        line = QStringLiteral("InfluxDB: writing to %1").arg(m_target.displayUrl());
        break;
    case InfluxStatus::State::Waiting:
        line = QStringLiteral("InfluxDB: cannot write to %1: %2; points are kept in the spool until it can")
                   .arg(m_target.displayUrl(), aReason);
        break;
    case InfluxStatus::State::Connecting:
        line = QStringLiteral("InfluxDB: connecting to %1").arg(m_target.displayUrl());
        break;
    case InfluxStatus::State::Refusing:
        line = QStringLiteral("InfluxDB: %1 refuses the points: %2; they are counted and not sent again")
                   .arg(m_target.displayUrl(), aReason);
        break;
    case InfluxStatus::State::Stopped:
        line = QStringLiteral("InfluxDB: stopped writing to %1").arg(m_target.displayUrl());
        break;
    }
    if (aState == InfluxStatus::State::Waiting || aState == InfluxStatus::State::Refusing)
        qWarning().noquote() << line;
    else
        qInfo().noquote() << line;
    if (aState == InfluxStatus::State::Refusing)
        emit lossEvent(line);
    else
        emit connectionEvent(line);
}

void InfluxSender::reportStatus()
{
    const qint64 now = m_clock.elapsed();
    // The timer fires twice a second but the rate is renewed only after a full second, and divided
    // by the time really passed: 5000 points in 1250 ms give 4000.
    if (now - m_secondStartMs >= 1000) {
        m_status.pointsPerSecond = int(m_takenThisSecond * 1000 / std::max<qint64>(1, now - m_secondStartMs));
        m_takenThisSecond = 0;
        m_secondStartMs = now;
    }
    m_status.waitingPoints = m_spool ? m_spool->waitingSamples() : 0;
    const double oldest = m_spool ? m_spool->oldestWaitingTime() : 0.0;
    // The spool's times are compared with the system clock as seconds since the epoch. A sample
    // stamped ahead of that clock counts as age 0, not as a negative one.
    m_status.oldestWaitingAgeS = oldest > 0.0
                                     ? std::max(0.0, QDateTime::currentMSecsSinceEpoch() / 1000.0 - oldest)
                                     : 0.0;
    m_status.droppedPoints = m_droppedOutsideSpool + (m_spool ? m_spool->droppedSamples() : 0);
    emit statusChanged(m_status);
}

QString InfluxSender::serverMessage(const QByteArray& aBody)
{
    // 1.x answers {"error": ...}, 2.x {"code": ..., "message": ...}; others plain text.
    const QJsonObject object = QJsonDocument::fromJson(aBody).object();
    QString text = object.value(QStringLiteral("error")).toString();
    if (text.isEmpty())
        text = object.value(QStringLiteral("message")).toString();
    // The raw body is used only if it held no JSON object; an object with neither key gives an
    // empty text, and the callers then fall back on the status.
    if (text.isEmpty() && object.isEmpty())
        text = QString::fromUtf8(aBody);
    // Folds line breaks and runs of blanks, so the message fits on one log line.
    text = text.simplified();
    if (text.size() > kMaxMessageLength)
        text = text.left(kMaxMessageLength) + QStringLiteral("...");
    return text;
}

QByteArray InfluxSender::gzip(const QByteArray& aData)
{
    z_stream stream{};
    // 16 above the window bits asks zlib for a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // With room for the worst case, a single deflate call can finish the whole stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(aData.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData()));
    stream.avail_in = uInt(aData.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    // Comes before the result is tested, so that zlib's memory is freed on failure too.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}
