/*
 * Turns the bytes of one serial port into signals. Each readyRead goes to the handler of the
 * active mode; measurement bytes from there and from the timer that polls the driver during
 * batching meet in frameReceived, pass through the framer and leave as packetsReady. Drains, mode
 * switches and resets end batching before they touch the input, so the port object is back in
 * charge of reading. The telemetry timer works on the counters and timestamps these paths leave
 * behind and reports stalls and a lost port.
 */
#include "link/SerialReader.h"

#include "link/LinkTiming.h"
#include "link/PortDiscovery.h"
#include "link/Protocol.h"
#include "link/SystemPortDiscovery.h"
#include "platform/SerialReadBatching.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>

namespace {

// Caps the port object's internal buffer, which QSerialPort leaves unlimited by default.
constexpr qint64 kPortReadBufferSize = 262144;
constexpr int kRxHistorySize = 20;
constexpr int kSnapshotEvents = 5;
constexpr int kStillClosedTicks = 6;
// A pty whose other side closed reports ReadError in a tight loop; a real read failure on a
// present port does not repeat without a byte in between.
constexpr int kReadErrorsForLoss = 3;

// Process-wide log limits of the hot path.
int g_readyReadLogged = 0;
int g_measurementReadLogged = 0;
int g_writeLogged = 0;
bool g_modemLinesRefusedLogged = false;

constexpr int kReadyReadLogLimit = 3;
constexpr int kMeasurementReadLogLimit = 3;
constexpr int kWriteLogLimit = 5;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The framer's log callback captures this and writes through m_log. m_log is declared before
// m_framer in the class and is therefore constructed first; keep that order.
SerialReader::SerialReader(std::shared_ptr<const PortDiscovery> discovery)
    : m_discovery(discovery ? std::move(discovery) : std::make_shared<SystemPortDiscovery>())
    , m_log(QStringLiteral("KORVEX-4_SerialReader.log"))
    , m_commandLog(QStringLiteral("komut.log"), LinkLog::Echo::FileOnly)
    , m_framer([this](const QString& line) { log(line); })
{
    // The port and the timers are children of the reader, so moving the reader to another thread
    // takes them along.
    m_uart = new QSerialPort(this);
    m_uart->setDataBits(QSerialPort::Data8);
    m_uart->setParity(QSerialPort::NoParity);
    m_uart->setStopBits(QSerialPort::OneStop);
    m_uart->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_uart, &QSerialPort::readyRead, this, &SerialReader::onReadyRead);
    connect(m_uart, &QSerialPort::errorOccurred, this, &SerialReader::onErrorOccurred);

    const LinkTiming& timing = LinkTiming::current();
    m_telemetryTimer = new QTimer(this);
    connect(m_telemetryTimer, &QTimer::timeout, this, &SerialReader::checkPortStatus);
    // The check runs from construction on, before a port has been opened. m_closedOnRequest starts
    // as true, so those early ticks report no loss.
    m_telemetryTimer->start(timing.telemetryMs);

    m_streamReadTimer = new QTimer(this);
    m_streamReadTimer->setInterval(timing.streamReadMs);
    connect(m_streamReadTimer, &QTimer::timeout, this, &SerialReader::onStreamReadTick);

    // Every read that leaves a partial batch restarts this timer, so it fires pendingBatchMs after
    // the last such read.
    m_pendingBatchTimer = new QTimer(this);
    m_pendingBatchTimer->setSingleShot(true);
    m_pendingBatchTimer->setInterval(timing.pendingBatchMs);
    connect(m_pendingBatchTimer, &QTimer::timeout, this, &SerialReader::handOnPendingPackets);

    m_calibTimer = new QTimer(this);
    m_calibTimer->setSingleShot(true);
    connect(m_calibTimer, &QTimer::timeout, this, &SerialReader::onCalibrationDownloadTimeout);

    log(QStringLiteral("SerialReader created"));
}

// The port object itself is deleted later, in the QObject destructor, when the members of this
// class are already gone. Closing it here ends its work while they still exist.
SerialReader::~SerialReader()
{
    if (m_uart && m_uart->isOpen())
        m_uart->close();
}

void SerialReader::log(const QString& message) const
{
    m_log.write(message);
}

// The driver's bytes are framed before the pending packets are taken, because they may add to
// them. That framing can start the timer again; when it then fires with less than one packet
// pending, nothing is emitted.
void SerialReader::handOnPendingPackets()
{
    m_pendingBatchTimer->stop();
    takeBytesHeldByDriver();
    const QByteArray pending = m_framer.takePendingPackets();
    if (pending.size() >= Protocol::kPacketSize)
        emit packetsReady(qulonglong(pending.size()), m_framer.emissionSize(), pending);
}

// Switches between reading on readyRead and polling the driver from m_streamReadTimer with the
// notification paused. Asking for the current state does nothing, so frameReceived can request
// batching after every read with valid packets. Both directions touch the notification only while
// the port is open, since they need its handle.
void SerialReader::setReadBatching(bool aOn)
{
    if (aOn == m_batching)
        return;
    if (!aOn) {
        m_batching = false;
        m_streamReadTimer->stop();
        if (m_uart && m_uart->isOpen())
            SerialReadBatching::setReadNotification(m_uart, m_uart->handle(), true);
        return;
    }
    if (!m_uart || !m_uart->isOpen())
        return;
    // A pause that is refused is undone and m_batching stays false, so reading goes on through
    // readyRead. The next valid packets try again.
    if (!SerialReadBatching::setReadNotification(m_uart, m_uart->handle(), false)) {
        SerialReadBatching::setReadNotification(m_uart, m_uart->handle(), true);
        return;
    }
    m_batching = true;
    m_quietStreamTicks = 0;
    m_streamReadTimer->start();
}

// The port must be open. Bytes from the port object may already be in aBytes when this returns
// false, so the caller has to look at aBytes in both cases.
bool SerialReader::takeBatchedBytes(QByteArray& aBytes)
{
    // What the port object holds is older than what the driver still holds.
    if (m_uart->bytesAvailable() > 0)
        aBytes += m_uart->read(m_uart->bytesAvailable());
    return SerialReadBatching::readPending(m_uart->handle(), aBytes);
}

void SerialReader::onStreamReadTick()
{
    if (!m_batching)
        return;
    // A port closed on loss leaves nothing to read on a clock.
    if (!m_uart || !m_uart->isOpen()) {
        setReadBatching(false);
        return;
    }
    QByteArray bytes;
    if (!takeBatchedBytes(bytes)) {
        if (!bytes.isEmpty())
            frameReceived(bytes);
        // The port object takes over again and reports what went wrong.
        setReadBatching(false);
        return;
    }
    // Quiet time is counted in consecutive empty ticks. With an interval of 10 ms and a
    // pendingBatchMs of 50, for example, the fifth empty tick ends batching.
    if (bytes.isEmpty()) {
        // Quiet for a while: the port object wakes the reader on the next byte again.
        if (++m_quietStreamTicks * m_streamReadTimer->interval() >= LinkTiming::current().pendingBatchMs)
            setReadBatching(false);
        return;
    }
    m_quietStreamTicks = 0;
    frameReceived(bytes);
}

void SerialReader::takeBytesHeldByDriver()
{
    if (!m_batching)
        return;
    QByteArray bytes;
    if (m_uart && m_uart->isOpen())
        takeBatchedBytes(bytes);
    // m_batching is still true here, so frameReceived records the read event, and its own request
    // for batching has no effect. Batching ends only after that.
    if (!bytes.isEmpty())
        frameReceived(bytes);
    setReadBatching(false);
}

// Used where input has been thrown away, so that framing starts afresh and the sequence from
// before the cut is not carried across it. resetReadBuffer and setFrequency clear less: they leave
// the invalid count alone.
void SerialReader::forgetStreamState()
{
    m_framer.clearBuffers();
    m_framer.forgetSequence();
    m_framer.resetInvalidCount();
}

// Returns -1 until a port has been opened. openPort sets the time itself, so a device that never
// sends a valid packet still ages from the moment of opening and can be reported as stalled.
qint64 SerialReader::lastValidPacketAgeMs() const
{
    if (!m_lastValidPacketTime.isValid())
        return -1;
    return m_lastValidPacketTime.msecsTo(QDateTime::currentDateTimeUtc());
}

void SerialReader::openPort(QString portName, int baudRate)
{
    if (!m_uart) {
        log(QStringLiteral("ERROR: SerialReader::openPort - m_uart is null!"));
        emit portStateChanged(false);
        return;
    }
    log(QStringLiteral("SerialReader::openPort - Port: %1 Baud: %2").arg(portName).arg(baudRate));
    // Replacing an open port emits no portStateChanged(false) of its own; followers see only the
    // outcome of the new open.
    if (m_uart->isOpen())
        m_uart->close();
    m_portName = portName;
    m_uart->setPortName(portName);
    m_uart->setBaudRate(baudRate, QSerialPort::AllDirections);
    // A failed open leaves the loss bookkeeping as it was, so a port that was lost stays lost
    // until an open succeeds. The reason goes out before the state change.
    if (!m_uart->open(QIODevice::ReadWrite)) {
        log(QStringLiteral("ERROR: SerialReader::openPort - Failed: %1").arg(m_uart->errorString()));
        emit portOpenFailed(portName, m_uart->errorString(), int(m_uart->error()));
        emit portStateChanged(false);
        return;
    }
    // Set directly, not through setReadBatching(false), which would act on the notification of the
    // port just opened although the batching belonged to the one before.
    m_batching = false;
    m_streamReadTimer->stop();
    m_uart->setReadBufferSize(kPortReadBufferSize);
    log(QStringLiteral("SerialReader::openPort - Read buffer size set to: %1 bytes (requested: %2)")
            .arg(m_uart->readBufferSize())
            .arg(kPortReadBufferSize));
    m_framer.clearBuffers();
    m_framer.resetInvalidCount();
    m_framer.forgetSequence();
    m_lastValidPacketTime = QDateTime::currentDateTimeUtc();
    m_portClosedSeen = false;
    m_stillClosedTicks = 0;
    m_closedOnRequest = false;
    m_lossError.clear();
    m_consecutiveReadErrors = 0;
    log(QStringLiteral("SUCCESS: SerialReader::openPort - Port opened successfully!"));
    emit portStateChanged(true);
}

void SerialReader::closePort()
{
    if (!m_uart)
        return;
    // Batching has to end while the handle is still valid. Packets already framed but short of a
    // full batch are not emitted here; a running m_pendingBatchTimer still delivers them after the
    // close, unless the buffers are cleared first.
    setReadBatching(false);
    m_uart->close();
    m_closedOnRequest = true;
    emit portStateChanged(false);
}

// The emission size also selects the read mode: when it equals kConfigModeEmission, onReadyRead
// reads configuration blocks instead of measurements. Unlike resetReadBuffer, this drops a partial
// batch, which was collected under the former size.
void SerialReader::setFrequency(ushort frekans)
{
    setReadBatching(false);
    m_framer.setEmissionSize(Protocol::emissionSizeForRate(frekans));
    m_framer.clearBuffers();
    m_framer.forgetSequence();
    if (m_uart && m_uart->isOpen())
        m_uart->clear(QSerialPort::Input);
}

// Bytes still in the driver are framed first only if batching was on. Otherwise unread input is
// discarded by the clear.
void SerialReader::resetReadBuffer()
{
    handOnPendingPackets();
    // A closed port has nothing to clear and would only report NotOpenError.
    if (m_uart && m_uart->isOpen())
        m_uart->clear(QSerialPort::Input);
    m_framer.clearBuffers();
    m_framer.forgetSequence();
}

void SerialReader::setCrcCheckEnabled(bool enabled)
{
    // Logged only on a change, so repeated calls with the same value stay silent.
    if (enabled != m_framer.crcGate()) {
        log(QStringLiteral("SR CRC_GATE %1")
                .arg(enabled ? QStringLiteral("ENABLED (FW>=403)") : QStringLiteral("DISABLED")));
    }
    m_framer.setCrcGate(enabled);
}

// Has to be enabled before the request is written, because enabling discards all input received so
// far, including the start of a reply. Disabling drops a partial frame and stops the timer without
// emitting a signal.
void SerialReader::setCalibrationDownloadMode(bool enabled)
{
    setReadBatching(false);
    m_calibDownloadMode = enabled;
    m_calibFrames.clear();
    if (enabled) {
        if (m_uart && m_uart->isOpen())
            m_uart->clear(QSerialPort::Input);
        // Only the receive buffer goes here, unlike the clearBuffers calls elsewhere, so a partial
        // batch of valid packets can still be handed on by m_pendingBatchTimer.
        m_framer.clearReceiveBuffer();
        m_framer.forgetSequence();
        const int timeoutMs = LinkTiming::current().calibDownloadTimeoutMs;
        m_calibTimer->start(timeoutMs);
        log(QStringLiteral("SerialReader::setCalibrationDownloadMode - ENABLED (timeout: %1 ms)").arg(timeoutMs));
    } else {
        m_calibTimer->stop();
        log(QStringLiteral("SerialReader::setCalibrationDownloadMode - DISABLED"));
    }
}

void SerialReader::setStatusDumpMode(bool enabled)
{
    // Created on first use as a child of the reader, so this slot must run on the reader's thread.
    // Until then the pointer is null, which is why readStatusDump tests it.
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        m_statusTimer->setSingleShot(true);
        connect(m_statusTimer, &QTimer::timeout, this, &SerialReader::onStatusDumpTimeout);
    }
    setReadBatching(false);
    m_statusDumpMode = enabled;
    m_statusFrames.clear();
    if (enabled) {
        if (m_uart && m_uart->isOpen())
            m_uart->clear(QSerialPort::Input);
        const int timeoutMs = LinkTiming::current().statusDumpTimeoutMs;
        m_statusTimer->start(timeoutMs);
        log(QStringLiteral("SerialReader::setStatusDumpMode - ENABLED (timeout: %1 ms)").arg(timeoutMs));
    } else {
        m_statusTimer->stop();
        log(QStringLiteral("SerialReader::setStatusDumpMode - DISABLED"));
    }
}

void SerialReader::onStatusDumpTimeout()
{
    log(QStringLiteral("ERROR: STATUS_DUMP - Timeout! (FW >= 4.03 mu? cihaz settings'te mi?)"));
    // Mode and collector are reset before the signal, so a slot that starts a new request in
    // response is not undone afterwards. The calibration timeout keeps the same order.
    m_statusDumpMode = false;
    m_statusFrames.clear();
    emit statusDumpTimeout();
}

void SerialReader::onCalibrationDownloadTimeout()
{
    // The integer division drops fractions: 2500 ms would be logged as 2 seconds.
    log(QStringLiteral("ERROR: CALIB_DOWNLOAD - Timeout! No response from device within %1 seconds.")
            .arg(LinkTiming::current().calibDownloadTimeoutMs / 1000));
    m_calibDownloadMode = false;
    m_calibFrames.clear();
    emit calibrationDownloadTimeout();
}

void SerialReader::writeData(QByteArray data)
{
    if (!m_uart || !m_uart->isOpen()) {
        log(QStringLiteral("ERROR: SerialReader::writeData - Port not open! isOpen: %1")
                .arg(m_uart ? boolText(m_uart->isOpen()) : QStringLiteral("null")));
        return;
    }
    // write() returns -1 on failure. Raising that to 0 keeps the sent total from shrinking and
    // gives data.first() below a valid length.
    const qint64 written = qMax<qint64>(0, m_uart->write(data));
    // Hand the bytes to the driver now: a close queued right behind must not discard them.
    m_uart->flush();
    m_totalSent += written;
    // The command log holds only the bytes the port accepted; the limited debug line further down
    // shows the whole request.
    m_commandLog.appendLine(Protocol::commandLogLine(QDateTime::currentDateTime(), data.first(written)));
    if (written < data.size())
        log(QStringLiteral("WARNING: SerialReader::writeData - Partial write: %1/%2 bytes").arg(written).arg(data.size()));
    if (g_writeLogged < kWriteLogLimit) {
        ++g_writeLogged;
        log(QStringLiteral("SerialReader::writeData - Written %1 bytes (data: %2)")
                .arg(written)
                .arg(Protocol::hexSpaced(data)));
    }
}

void SerialReader::onReadyRead()
{
    if (!m_uart) {
        log(QStringLiteral("ERROR: SerialReader::onReadyRead - m_uart is null!"));
        return;
    }
    if (m_quietWaiting)
        return;   // the drain reads and discards on its own
    if (!m_uart->isOpen()) {
        log(QStringLiteral("ERROR: SerialReader::onReadyRead - Port not open!"));
        return;
    }
    const qint64 available = m_uart->bytesAvailable();
    m_lastReceiveTime = QDateTime::currentDateTimeUtc();
    m_lastReadEventTime = m_lastReceiveTime;
    ++m_readEventCount;
    if (available > 0)
        m_consecutiveReadErrors = 0;
    if (g_readyReadLogged < kReadyReadLogLimit) {
        ++g_readyReadLogged;
        log(QStringLiteral("SerialReader::onReadyRead - Available: %1 bytes, m_data_rate: %2")
                .arg(available)
                .arg(m_framer.emissionSize()));
    }

    // The order decides when several modes are set: during a status dump, a calibration download
    // gets no bytes, and both come before whatever the emission size selects.
    if (m_statusDumpMode)
        readStatusDump();
    else if (m_calibDownloadMode)
        readCalibrationDownload();
    else if (m_framer.emissionSize() == Protocol::kConfigModeEmission)
        readConfigBlock();
    else
        readMeasurements();
}

void SerialReader::readStatusDump()
{
    const QByteArray frame = m_statusFrames.feed(m_uart->readAll());
    // The timeout counts from enabling the mode. Partial data does not restart it, so the whole
    // frame has to arrive within that time.
    if (frame.isEmpty())
        return;
    if (m_statusTimer)
        m_statusTimer->stop();
    m_statusDumpMode = false;
    log(QStringLiteral("SUCCESS: STATUS_DUMP - 34B frame received"));
    emit statusDumpReady(frame);
}

void SerialReader::readCalibrationDownload()
{
    const QByteArray bytes = m_uart->readAll();
    log(QStringLiteral("SerialReader::onReadyRead - CALIB_DOWNLOAD: Received %1 bytes, Total: %2")
            .arg(bytes.size())
            .arg(m_calibFrames.bufferSize() + bytes.size()));
    const CalibrationFrameCollector::Result result = m_calibFrames.feed(bytes);
    if (result.skipped > 0)
        log(QStringLiteral("CALIB_DOWNLOAD - Header slide: dropped %1 residual byte(s)").arg(result.skipped));
    if (result.state == CalibrationFrameCollector::State::Waiting)
        return;

    // Both outcomes end the mode, and the collector is already empty. After a footer mismatch the
    // device has to be asked again; it uses the timeout signal, so receivers have one failure
    // path.
    m_calibTimer->stop();
    m_calibDownloadMode = false;
    if (result.state == CalibrationFrameCollector::State::Complete) {
        log(QStringLiteral("SUCCESS: CALIB_DOWNLOAD - Complete packet received"));
        emit calibrationDataReady(result.table);
    } else {
        log(QStringLiteral("ERROR: CALIB_DOWNLOAD - Footer mismatch, signalling timeout"));
        emit calibrationDownloadTimeout();
    }
}

void SerialReader::readConfigBlock()
{
    // Nothing is read yet, so an incomplete block waits in the port object. One call takes one
    // block at most; bytes beyond it stay there until the next readyRead.
    if (m_uart->bytesAvailable() < Protocol::kConfigBlockSize)
        return;   // the rest of the block is still on its way
    const QByteArray block = m_uart->read(Protocol::kConfigBlockSize);
    m_totalReceived += block.size();
    log(QStringLiteral("SerialReader::onReadyRead - CONFIG MODE: Read %1 bytes").arg(block.size()));
    emit packetsReady(qulonglong(block.size()), Protocol::kConfigModeEmission, block);
}

void SerialReader::readMeasurements()
{
    const QByteArray bytes = m_uart->readAll();
    // Reading through the port object resumed its notification; batching pauses it again.
    if (m_batching)
        SerialReadBatching::setReadNotification(m_uart, m_uart->handle(), false);
    if (bytes.isEmpty()) {
        log(QStringLiteral("SerialReader::onReadyRead - No data received"));
        return;
    }
    if (g_measurementReadLogged < kMeasurementReadLogLimit) {
        ++g_measurementReadLogged;
        log(QStringLiteral("SerialReader::onReadyRead - MEASUREMENT MODE: Received %1 bytes").arg(bytes.size()));
    }
    frameReceived(bytes);
}

void SerialReader::frameReceived(const QByteArray& bytes)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_totalReceived += bytes.size();
    m_rxHistory.append({now, bytes.size(), m_totalReceived});
    while (m_rxHistory.size() > kRxHistorySize)
        m_rxHistory.removeFirst();
    // Reads on the timer do not pass through onReadyRead, so the event count and times are kept up
    // here.
    if (m_batching) {
        ++m_readEventCount;
        m_lastReceiveTime = now;
        m_lastReadEventTime = now;
    }
    const int valid = frameAndEmit(bytes);
    // A flowing stream is read on the reader's clock, a handful of packets at a time.
    if (valid > 0)
        setReadBatching(true);
    // The stream may stop right here: what is left of a batch must not wait for more data.
    if (valid > 0 && m_framer.batchBufferSize() > 0)
        m_pendingBatchTimer->start();
}

int SerialReader::frameAndEmit(const QByteArray& bytes)
{
    const PacketFramer::Result result = m_framer.feed(bytes);
    if (result.validPackets > 0)
        m_lastValidPacketTime = QDateTime::currentDateTimeUtc();
    if (result.gateAutoDisabled)
        qWarning().noquote() << "SerialReader: CRC gate AUTO-DISABLED (surekli CRC hatasi)";
    // Gaps are announced before the packets of the same read. Where a gap lay among those packets
    // is not passed on.
    for (uint gap : result.gaps)
        emit seqGapDetected(gap);
    // Read once, so all batches of this read carry the same size even if a connected slot changes
    // the frequency in between.
    const ushort emission = m_framer.emissionSize();
    for (const QByteArray& batch : result.batches)
        emit packetsReady(qulonglong(batch.size()), emission, batch);
    return result.validPackets;
}

void SerialReader::drainBuffer()
{
    drainBuffer(LinkTiming::current().drainDefaultMs);
}

// Blocks the reader's thread until maxMs is over, a valid packet shows that the stream is back, or
// the port fails. If no packet was kept, the framer's state is forgotten at the end, including a
// partial batch from before the drain.
void SerialReader::drainBuffer(int maxMs)
{
    if (!m_uart || !m_uart->isOpen())
        return;
    setReadBatching(false);
    QElapsedTimer clock;
    clock.start();
    // Packets that flow again during the drain are measurements like any other: they are kept
    // and handed on; only what does not frame as a valid packet is discarded.
    const bool measuring = m_framer.emissionSize() != Protocol::kConfigModeEmission && !m_calibDownloadMode
        && !m_statusDumpMode;
    qint64 drained = 0;
    int kept = 0;
    // waitForReadyRead emits readyRead from inside the wait. Without this flag onReadyRead would
    // take the bytes this loop is about to read.
    m_quietWaiting = true;
    // Wait on the port itself: no readyRead reaches this thread's event loop meanwhile.
    while (m_uart->isOpen()) {
        const QByteArray bytes = m_uart->readAll();
        if (measuring && !bytes.isEmpty()) {
            m_totalReceived += bytes.size();
            const PacketFramer::Result result = m_framer.feed(bytes);
            for (const QByteArray& batch : result.batches)
                emit packetsReady(qulonglong(batch.size()), m_framer.emissionSize(), batch);
            kept += result.validPackets;
            // Counts what did not become a packet: with packets of 10 bytes, a read of 57 bytes
            // holding 5 valid ones adds 7. A packet can be completed by bytes from an earlier
            // read, which can make the difference negative, hence the floor of 0.
            drained += qMax<qint64>(0, bytes.size() - qint64(result.validPackets) * Protocol::kPacketSize);
            if (result.validPackets > 0) {
                m_lastValidPacketTime = QDateTime::currentDateTimeUtc();
                break;   // the stream is back: nothing left to drain
            }
        } else {
            drained += bytes.size();
        }
        // Tested after the read, so even a maxMs of 0 discards what is already buffered. Each wait
        // gets only the remaining time: 50 ms when 150 of 200 have passed.
        const qint64 left = maxMs - clock.elapsed();
        if (left <= 0)
            break;
        // A plain timeout goes round once more for a last read and then leaves through the
        // deadline. Other errors end the drain at once.
        if (!m_uart->waitForReadyRead(int(left)) && m_uart->error() != QSerialPort::TimeoutError)
            break;
    }
    m_quietWaiting = false;
    // The timeout comes from the wait itself; left in place, it would show up as the port's error
    // in later telemetry lines.
    if (m_uart->error() == QSerialPort::TimeoutError)
        m_uart->clearError();
    log(QStringLiteral("SR DRAIN drained=%1 ms=%2").arg(drained).arg(clock.elapsed()));
    if (kept > 0) {
        // Framing goes on where it stands, so the next packet is not cut in two.
        log(QStringLiteral("SR DRAIN stopped - data flows again, kept=%1 packets").arg(kept));
        if (m_framer.batchBufferSize() > 0)
            m_pendingBatchTimer->start();
        // The readyRead for these bytes was ignored while m_quietWaiting was set, and another may
        // not come. The queued call reads them once this slot has returned.
        if (m_uart->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &SerialReader::onReadyRead, Qt::QueuedConnection);
        return;
    }
    forgetStreamState();
}

// Discards everything, valid packets included, and ends at the first pause of quietMs. With
// quietMs 50 and maxMs 300, bytes at 20 and 60 ms make it end at about 110 ms; a line that never
// pauses is cut off at 300.
void SerialReader::flushUntilQuiet(int quietMs, int maxMs)
{
    if (!m_uart || !m_uart->isOpen())
        return;
    setReadBatching(false);
    QElapsedTimer clock;
    clock.start();
    m_quietWaiting = true;
    qint64 drained = m_uart->readAll().size();
    // A failure during the wait can run onErrorOccurred, which may close the port, so the open
    // state is tested on every round.
    while (m_uart->isOpen()) {
        const qint64 left = maxMs - clock.elapsed();
        if (left <= 0)
            break;
        if (!m_uart->waitForReadyRead(int(qMin<qint64>(quietMs, left))))
            break;   // quiet (or the port failed)
        drained += m_uart->readAll().size();
    }
    m_quietWaiting = false;
    if (m_uart->error() == QSerialPort::TimeoutError)
        m_uart->clearError();
    forgetStreamState();
    // Whatever the port object still holds goes too, because the framer has just been reset and
    // must start on new input.
    if (m_uart->isOpen() && m_uart->bytesAvailable() > 0)
        m_uart->clear(QSerialPort::Input);
    log(QStringLiteral("SR FLUSH_QUIET drained=%1 ms=%2").arg(drained).arg(clock.elapsed()));
}

// Drops DTR and RTS for hardResetPulseMs and raises them again, with the port staying open and the
// thread asleep in between. Pending packets go out first because the clearing at the end would
// lose them.
void SerialReader::hardResetPort()
{
    if (!m_uart) {
        log(QStringLiteral("SR HARD_RESET skipped - m_uart is null"));
        return;
    }
    if (!m_uart->isOpen()) {
        log(QStringLiteral("SR HARD_RESET skipped - port not open"));
        return;
    }
    log(QStringLiteral("SR HARD_RESET start - port=%1 bytesAvail=%2").arg(m_uart->portName()).arg(m_uart->bytesAvailable()));
    handOnPendingPackets();
    m_hardResetting = true;
    bool accepted = m_uart->setDataTerminalReady(false);
    // The call stands to the left of &&, so a refusal on one line does not keep the other from
    // being switched.
    accepted = m_uart->setRequestToSend(false) && accepted;
    QThread::msleep(LinkTiming::current().hardResetPulseMs);
    accepted = m_uart->setDataTerminalReady(true) && accepted;
    accepted = m_uart->setRequestToSend(true) && accepted;
    m_hardResetting = false;
    if (!accepted) {
        // Ports without modem lines (a pty, some bridges) refuse this on every reset.
        if (!g_modemLinesRefusedLogged) {
            g_modemLinesRefusedLogged = true;
            log(QStringLiteral("SR HARD_RESET DTR/RTS refused by port: %1").arg(m_uart->errorString()));
        }
        // Only the expected refusal is wiped; a different error stays visible in the closing log
        // line and in telemetry.
        if (m_uart->error() == QSerialPort::UnsupportedOperationError)
            m_uart->clearError();
    }
    // Output still waiting to be sent is dropped as well, so commands from before the reset have
    // to be written again.
    m_uart->clear(QSerialPort::AllDirections);
    forgetStreamState();
    log(QStringLiteral("SR HARD_RESET done - isOpen=%1 error=%2 errorString=\"%3\"")
            .arg(m_uart->isOpen() ? 1 : 0)
            .arg(int(m_uart->error()))
            .arg(m_uart->errorString()));
}

// ResourceError closes the port at once, while ReadError does so only when portCanStillBeRead says
// no. Other errors are just logged.
void SerialReader::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    if (m_quietWaiting && error == QSerialPort::TimeoutError)
        return;   // a quiet line is what the drain waits for
    if (m_hardResetting && error == QSerialPort::UnsupportedOperationError)
        return;   // reported once by hardResetPort
    log(QStringLiteral("ERROR: QSerialPort errorOccurred: %1 | isOpen=%2 | bytesAvailable=%3")
            .arg(m_uart->errorString(), boolText(m_uart->isOpen()))
            .arg(m_uart->bytesAvailable()));
    // The error of a failed open arrives here with the port closed; openPort reports that one
    // itself.
    if (!m_uart->isOpen())
        return;
    if (error == QSerialPort::ResourceError) {
        closeLostPort(QStringLiteral("SR RESOURCE_ERROR - closing port immediately (USB removed)"));
    } else if (error == QSerialPort::ReadError) {
        ++m_consecutiveReadErrors;
        if (!portCanStillBeRead())
            closeLostPort(QStringLiteral("SR READ_ERROR - port can no longer be read, closing port immediately"));
    }
}

// Either sign is enough for a loss: the name is gone from the port list, or the errors have
// reached the limit. The caller has already counted the current error, so on a listed port the
// first two are tolerated and the third closes it.
bool SerialReader::portCanStillBeRead() const
{
    return m_consecutiveReadErrors < kReadErrorsForLoss && m_discovery->isListed(m_portName);
}

void SerialReader::closeLostPort(const QString& reason)
{
    // Saved before close(), so that checkPortStatus can report the error that caused the loss.
    m_lossError = m_uart->errorString();
    log(reason);
    m_uart->close();
    m_closedOnRequest = false;
    // Everyone who follows the port state must learn that it is gone, not only recovery.
    emit portStateChanged(false);
    // Called directly so that portLost follows at once and does not wait for the next telemetry
    // tick. It depends on m_closedOnRequest being false by now.
    checkPortStatus();
}

void SerialReader::checkPortStatus()
{
    if (!m_uart) {
        log(QStringLiteral("PORT STATUS: m_uart is null!"));
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_uart->isOpen()) {
        if (m_portClosedSeen) {
            log(QStringLiteral("SR PORT_REOPENED closedDuration=%1ms port=%2")
                    .arg(m_closedSince.msecsTo(now))
                    .arg(m_uart->portName()));
            m_portClosedSeen = false;
            m_stillClosedTicks = 0;
        }
        const qint64 delta = m_totalReceived - m_receivedAtLastTelemetry;
        // A previous total of 0 does not count as a stall. Totals of 0, 500 and 500 on three ticks
        // give two normal lines and then a stall line. Only measurement and configuration bytes
        // enter the total.
        if (m_receivedAtLastTelemetry != 0 && delta <= 0) {
            log(QStringLiteral("SR TELEMETRY_STALL totalRx=%1 rxDelta=0 msSinceLastRx=%2 error=%3 bytesAvail=%4")
                    .arg(m_totalReceived)
                    .arg(msSinceLastRx())
                    .arg(int(m_uart->error()))
                    .arg(m_uart->bytesAvailable()));
        } else {
            log(QStringLiteral("SR TELEMETRY totalRx=%1 totalTx=%2 rxDelta=%3 readyReadCnt=%4 error=%5")
                    .arg(m_totalReceived)
                    .arg(m_totalSent)
                    .arg(delta)
                    .arg(m_readEventCount)
                    .arg(int(m_uart->error())));
        }
        m_receivedAtLastTelemetry = m_totalReceived;

        // Judged by valid packets, not bytes: noise or replies in other modes do not end a stall.
        // The signal repeats on each tick while the stall lasts.
        const qint64 sinceValid = lastValidPacketAgeMs();
        if (sinceValid > LinkTiming::current().stallMs) {
            log(QStringLiteral("SR STALL ms=%1 bytesAvail=%2 rxBuf=%3 invalid=%4")
                    .arg(sinceValid)
                    .arg(m_uart->bytesAvailable())
                    .arg(m_framer.receiveBufferSize())
                    .arg(m_framer.invalidCount()));
            emit stallDetected(sinceValid, m_uart->bytesAvailable());
        }
        return;
    }

    if (m_closedOnRequest)
        return;   // closed on purpose or never opened: nothing was lost
    if (!m_portClosedSeen) {
        m_closedSince = now;
        const qint64 age = lastValidPacketAgeMs();
        const QString error = m_lossError.isEmpty() ? m_uart->errorString() : m_lossError;
        log(QStringLiteral("SR PORT_CLOSED port=%1 lastValidPacketAge=%2ms error=\"%3\" rxBuf=%4")
                .arg(m_portName)
                .arg(age)
                .arg(error)
                .arg(m_framer.receiveBufferSize()));
        // Set before the signal, because a slot may reopen the port straight away and openPort's
        // reset of these fields must then stand. The flag also limits portLost to one per loss.
        m_portClosedSeen = true;
        m_stillClosedTicks = 0;
        emit portLost(m_portName, error, age);
        return;
    }
    // Counts telemetry ticks: at an interval of 2000 ms, for example, the reminder would appear
    // every 12 seconds.
    if (++m_stillClosedTicks == kStillClosedTicks) {
        log(QStringLiteral("SR PORT_STILL_CLOSED duration=%1s port=%2").arg(m_closedSince.secsTo(now)).arg(m_portName));
        m_stillClosedTicks = 0;
    }
}

QString SerialReader::getPortDiagnostics()
{
    if (!m_uart)
        return QStringLiteral("m_uart=null");
    // m_portName is empty only until openPort has been called with a name; it is set even when
    // that open fails.
    const QString name = m_portName.isEmpty() ? m_uart->portName() : m_portName;
    // Each arg() fills the lowest marker still present, so the calls must stay in the order of the
    // numbers.
    return QStringLiteral("port=%1 isOpen=%2 enumerated=%3 error=%4 errorStr=\"%5\" bytesAvail=%6 totalRx=%7 "
                          "totalTx=%8 msSinceLastRx=%9 readyReadCnt=%10")
        .arg(name)
        .arg(m_uart->isOpen() ? 1 : 0)
        .arg(m_discovery->isListed(name) ? 1 : 0)
        .arg(int(m_uart->error()))
        .arg(m_uart->errorString())
        .arg(m_uart->bytesAvailable())
        .arg(m_totalReceived)
        .arg(m_totalSent)
        .arg(msSinceLastRx())
        .arg(m_readEventCount);
}

// The history is not cleared on close or reopen, so it still shows the traffic before a failure.
// It holds only reads that went through frameReceived.
QString SerialReader::getPreFailureSnapshot()
{
    if (m_rxHistory.isEmpty())
        return QStringLiteral("NO_RX_HISTORY");
    QStringList events;
    // With 20 events the loop starts at index 15; with 3, the difference of -2 is raised to 0 and
    // all of them are listed.
    for (qsizetype i = qMax<qsizetype>(0, m_rxHistory.size() - kSnapshotEvents); i < m_rxHistory.size(); ++i) {
        const RxEvent& e = m_rxHistory.at(i);
        events << QStringLiteral("%1:%2b").arg(e.time.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz"))).arg(e.bytes);
    }
    return QStringLiteral("lastEvents=[%1] historySize=%2").arg(events.join(QStringLiteral(", "))).arg(m_rxHistory.size());
}

// Measures from the last read event in whatever mode it came, valid packets or not, and returns -1
// before the first. Opening a port does not reset it.
qlonglong SerialReader::msSinceLastRx()
{
    if (!m_lastReadEventTime.isValid())
        return -1;
    return m_lastReadEventTime.msecsTo(QDateTime::currentDateTimeUtc());
}
