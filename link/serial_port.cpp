/*
 * Drives the device link from its owner's thread while a SerialReader on a second thread does the
 * port's input and output. Calls to the reader are posted and return at once, apart from two that
 * block for the result; its answers come back as signals. Outgoing frames either wait in a command
 * queue, emptied one unit per timer tick, or go straight to the reader. Status and calibration
 * requests are sent after a settling delay and can be cancelled until then. Arriving measurements
 * reset the silence clock and the recovery counters.
 */
#include "link/serial_port.h"

#include "link/LinkTiming.h"
#include "link/PortDiscovery.h"
#include "link/Protocol.h"
#include "link/SerialReader.h"
#include "link/SystemPortDiscovery.h"

#include <QSerialPort>
#include <QThread>
#include <QTimer>

namespace {

// Shared by the whole process and not reset: the pump ticks every 10 ms by default, so without the
// limit a closed link would flood the log.
int g_pumpDisabledLogged = 0;
constexpr int kPumpDisabledLogLimit = 5;

// Posts the call to the reader's thread and returns before it has run, so callers capture values,
// not references to locals. Calls posted from one thread run in the order they were posted, and
// the sequences below rely on that.
template <typename F>
void callReader(SerialReader* reader, F&& call)
{
    QMetaObject::invokeMethod(reader, std::forward<F>(call), Qt::QueuedConnection);
}

} // namespace

serial_port::serial_port(QObject* parent, std::shared_ptr<const PortDiscovery> discovery)
    : QObject(parent)
    , m_discovery(discovery ? std::move(discovery) : std::make_shared<SystemPortDiscovery>())
    , m_log(QStringLiteral("KORVEX-4_serial_port.log"))
{
    m_thread = new QThread(this);
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread. The connection to the thread's finished signal deletes it instead.
    m_reader = new SerialReader(m_discovery);
    m_reader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);

    // The reader now lives on the other thread, so these connections are queued: the slots run on
    // this object's thread and need no locking.
    connect(m_reader, &SerialReader::packetsReady, this, &serial_port::onPacketsReady);
    connect(m_reader, &SerialReader::portStateChanged, this, &serial_port::onReaderPortStateChanged);
    connect(m_reader, &SerialReader::portOpenFailed, this, &serial_port::onReaderOpenFailed);
    connect(m_reader, &SerialReader::calibrationDataReady, this, &serial_port::onCalibrationDataReady);
    connect(m_reader, &SerialReader::calibrationDownloadTimeout, this, &serial_port::onCalibrationDownloadTimeout);
    connect(m_reader, &SerialReader::statusDumpReady, this, &serial_port::onStatusDumpReady);
    connect(m_reader, &SerialReader::statusDumpTimeout, this, &serial_port::onStatusDumpTimeout);

    m_thread->start();

    const LinkTiming& timing = LinkTiming::current();
    m_commandTimer = new QTimer(this);
    connect(m_commandTimer, &QTimer::timeout, this, &serial_port::timeout);
    // One 6-byte unit per tick is 600 bytes a second at the default 10 ms; a queued 1200-byte
    // block takes 200 ticks, about two seconds.
    m_commandTimer->start(timing.pumpMs);

    m_wakeUpTimer = new QTimer(this);
    connect(m_wakeUpTimer, &QTimer::timeout, this, &serial_port::wake_up_timeout);
    m_wakeUpTimer->start(timing.heartbeatMs);

    m_recoveryTimer = new QTimer(this);
    m_recoveryTimer->setSingleShot(true);
    connect(m_recoveryTimer, &QTimer::timeout, this, &serial_port::recoveryStep);
    setupRecovery();

    // No data has arrived yet, so silence is counted from creation.
    m_lastDataTime = QDateTime::currentDateTimeUtc();
    m_attemptTotal = 0;
    m_stallCount = 0;
    m_softStage = 0;
    m_firstPacketTimeouts = 0;
    m_reopenBackoffMs = timing.reopenBackoffMs;
    m_batchSize = Protocol::kConfigModeEmission;
    log(QStringLiteral("serial_port created - Reader thread started"));
}

serial_port::~serial_port()
{
    // The thread's end deletes the reader, which closes an open port.
    m_thread->quit();
    m_thread->wait();
}

void serial_port::log(const QString& message) const
{
    m_log.write(message);
}

void serial_port::writeDirect(const QByteArray& frame)
{
    callReader(m_reader, [reader = m_reader, frame] { reader->writeData(frame); });
}

void serial_port::open_serial()
{
    // A baud text that was not a number was stored as 0 by set_serial_port and is refused here
    // too.
    if (m_portName.isEmpty() || m_baudRate < 1) {
        log(QStringLiteral("ERROR: serial_port::open_serial - Port not configured!"));
        emit serial_port_state(false);
        return;
    }
    log(QStringLiteral("serial_port::open_serial - Opening port: %1 Baud: %2").arg(m_portName).arg(m_baudRate));
    if (!m_commandQueue.isEmpty()) {
        log(QStringLiteral("SP BUFFER_CLEAR: Clearing %1 bytes from command buffer before open").arg(m_commandQueue.size()));
        dropUnstartedCommands();
    }
    // Set before the port is known to be open. If the open fails, onReaderOpenFailed takes it
    // back, and it acts only while this flag is set and no recovery runs.
    m_connectEnable = true;
    m_userClose = false;
    m_pendingPortLost = false;
    m_heartbeatPaused = false;

    const QString name = m_portName;
    const int baud = m_baudRate;
    // The firmware is unknown until setFirmwareId is called, and firmware before 403 does not fill
    // the packet CRC. The gate therefore has to be off before the first bytes are framed.
    callReader(m_reader, [reader = m_reader] { reader->setCrcCheckEnabled(false); });
    callReader(m_reader, [reader = m_reader, name, baud] { reader->openPort(name, baud); });

    m_recoveryState = IDLE;
    m_recoveryTimer->stop();
    m_attemptTotal = 0;
    m_softStage = 0;

    cancelServiceRequests();
    if (m_calibrationMode) {
        log(QStringLiteral("SP CALIBRATION_MODE auto-reset on open"));
        m_calibrationMode = false;
    }

    // Goes to the reader directly, not through set_frequency, so the rate and batch size
    // remembered here stay as they were.
    callReader(m_reader, [reader = m_reader] { reader->setFrequency(Protocol::kConfigModeEmission); });
}

void serial_port::close_serial()
{
    m_userClose = true;
    m_pendingPortLost = false;
    log(QStringLiteral("SP USER_CLOSE requested"));
    // Must come before the connect flag is cleared, or it would return without sending anything.
    // Its frames bypass the queue, so clearing the queue does not remove them, and the close
    // posted last runs after both writes.
    safeShutdown();
    m_connectEnable = false;
    if (!m_commandQueue.isEmpty()) {
        log(QStringLiteral("SP BUFFER_CLEAR: Clearing %1 bytes from command buffer on close").arg(m_commandQueue.size()));
        m_commandQueue.clear();
    }
    cancelServiceRequests();
    if (m_calibrationMode) {
        log(QStringLiteral("SP CALIBRATION_MODE auto-reset on close"));
        m_calibrationMode = false;
    }
    callReader(m_reader, [reader = m_reader] { reader->closePort(); });
}

// Unlike close_serial this sends no STOP or MEAS. It also pauses the heartbeat, which the next
// open_serial switches on again.
void serial_port::releasePortForHandOver()
{
    m_userClose = true;
    m_pendingPortLost = false;
    m_heartbeatPaused = true;
    log(QStringLiteral("SP HANDOVER port released to the boot loader tool (no shutdown frames)"));
    m_connectEnable = false;
    if (!m_commandQueue.isEmpty()) {
        log(QStringLiteral("SP BUFFER_CLEAR: Clearing %1 bytes from command buffer on hand-over").arg(m_commandQueue.size()));
        m_commandQueue.clear();
    }
    cancelServiceRequests();
    m_calibrationMode = false;
    m_recoveryState = IDLE;
    m_recoveryTimer->stop();
    callReader(m_reader, [reader = m_reader] { reader->closePort(); });
}

void serial_port::cancelServiceRequests()
{
    // Invalidates settle timers that are already running. A request scheduled at generation 4
    // finds 5 when its timer fires and returns without sending.
    ++m_serviceGeneration;
    const bool wasPending = m_serviceRequestPending;
    m_serviceRequestPending = false;
    if (m_statusDumpPending)
        restoreCalibrationModeAfterStatusDump();
    if (wasPending)
        log(QStringLiteral("SP SERVICE_REQUEST cancelled"));
    callReader(m_reader, [reader = m_reader] {
        reader->setStatusDumpMode(false);
        reader->setCalibrationDownloadMode(false);
    });
}

void serial_port::safeShutdown()
{
    if (!m_connectEnable)
        return;
    const LinkTiming& timing = LinkTiming::current();
    log(QStringLiteral("SP SHUTDOWN start"));
    writeDirect(Protocol::frameSTOP());
    // Blocks the calling thread while the reader's thread writes the frame; with the defaults the
    // two pauses add up to 200 ms.
    QThread::msleep(timing.shutdownPauseMs);
    writeDirect(Protocol::frameMEAS());
    QThread::msleep(timing.shutdownPauseMs);
    log(QStringLiteral("SP SHUTDOWN done"));
}

void serial_port::write_serial(QByteArray packet_data)
{
    // With queueing on, the data waits for the pump; otherwise it overtakes whatever is still
    // queued.
    if (m_addQueue)
        m_commandQueue.append(packet_data);
    else
        writeDirect(packet_data);
}

void serial_port::set_serial_port(QString baud, QString com)
{
    m_portName = com;
    bool ok = false;
    const int value = baud.toInt(&ok, 10);
    // "921600" gives 921600; text that is no decimal number gives 0, which open_serial rejects.
    m_baudRate = ok ? value : 0;
}

void serial_port::reset_buffer()
{
    dropUnstartedCommands();
}

void serial_port::dropUnstartedCommands()
{
    m_commandQueue.dropUnstarted();
    if (!m_commandQueue.isEmpty())
        log(QStringLiteral("SP BUFFER_KEEP: %1 bytes of a started block still go out").arg(m_commandQueue.size()));
}

void serial_port::set_frequency(ushort frekans)
{
    m_rate = frekans;
    // At rate 1000 a batch is 20 packets of 40 bytes, 800 bytes.
    m_batchSize = Protocol::emissionSizeForRate(frekans);
    callReader(m_reader, [reader = m_reader, frekans] { reader->setFrequency(frekans); });
}

void serial_port::set_connect_enable()
{
    m_connectEnable = true;
}

void serial_port::set_add_queue(bool value)
{
    m_addQueue = value;
}

void serial_port::reset_read_buffer()
{
    callReader(m_reader, [reader = m_reader] { reader->resetReadBuffer(); });
}

void serial_port::setCalibrationMode(bool enabled)
{
    // The silence of calibration mode was expected: the watchdog counts from its end.
    if (m_calibrationMode && !enabled)
        m_lastDataTime = QDateTime::currentDateTimeUtc();
    m_calibrationMode = enabled;
    // A status query in flight hands back what the calibration page set last.
    if (m_statusDumpPending)
        m_calibrationModeBeforeStatusDump = enabled;
    log(QStringLiteral("SP CALIBRATION_MODE %1").arg(enabled ? QStringLiteral("ON") : QStringLiteral("OFF")));
}

qlonglong serial_port::rxSilenceMs()
{
    // A blocking call to a thread that is not running would never return, hence -1. For the same
    // reason this must not be called from the reader's own thread.
    if (!m_reader || !m_thread->isRunning())
        return -1;
    qlonglong ms = -1;
    QMetaObject::invokeMethod(m_reader, &SerialReader::msSinceLastRx, Qt::BlockingQueuedConnection, &ms);
    return ms;
}

int serial_port::pendingTxBytes()
{
    return int(m_commandQueue.size());
}

void serial_port::setFirmwareId(uint rawId)
{
    // Identifier 402 leaves the gate off, 403 switches it on.
    const bool enabled = rawId >= Protocol::kFirstCrcFirmware;
    callReader(m_reader, [reader = m_reader, enabled] { reader->setCrcCheckEnabled(enabled); });
}

void serial_port::startStatusDump()
{
    // Only the first of overlapping requests saves the mode; a second one would save the ON set
    // below and lose the caller's setting.
    if (!m_statusDumpPending) {
        m_calibrationModeBeforeStatusDump = m_calibrationMode;
        m_statusDumpPending = true;
    }
    m_calibrationMode = true;
    log(QStringLiteral("SP STATUS_DUMP scheduled (settle delay before 0x43)"));
    m_serviceRequestPending = true;
    QTimer::singleShot(LinkTiming::current().settleMs, this, [this, generation = m_serviceGeneration] {
        if (generation != m_serviceGeneration)
            return;
        m_serviceRequestPending = false;
        // Posted ahead of the command so the reader is already collecting a status frame when the
        // answer arrives.
        callReader(m_reader, [reader = m_reader] { reader->setStatusDumpMode(true); });
        write_serial(Protocol::statusDump());
        log(QStringLiteral("SP STATUS_DUMP 0x43 sent (after settle)"));
    });
}

void serial_port::restoreCalibrationModeAfterStatusDump()
{
    m_calibrationMode = m_statusDumpPending && m_calibrationModeBeforeStatusDump;
    m_statusDumpPending = false;
    m_calibrationModeBeforeStatusDump = false;
}

void serial_port::onStatusDumpReady(QByteArray frame)
{
    // Done before the signal, so a slot that starts another request saves the restored mode and
    // not the temporary one.
    restoreCalibrationModeAfterStatusDump();
    log(QStringLiteral("SP STATUS_DUMP received (%1 bytes)").arg(frame.size()));
    emit statusDumpReceived(frame);
}

void serial_port::onStatusDumpTimeout()
{
    restoreCalibrationModeAfterStatusDump();
    log(QStringLiteral("SP STATUS_DUMP TIMEOUT - no response from device!"));
    emit statusDumpTimedOut();
}

void serial_port::setHeartbeatPaused(bool paused)
{
    m_heartbeatPaused = paused;
    log(QStringLiteral("SP HEARTBEAT %1").arg(paused ? QStringLiteral("PAUSED (calibration upload)") : QStringLiteral("RESUMED")));
}

void serial_port::flushRxUntilQuiet()
{
    if (!m_reader || !m_thread->isRunning())
        return;
    const LinkTiming& timing = LinkTiming::current();
    const int quietMs = timing.quietMs;
    const int maxMs = timing.quietMaxMs;
    // Holds the caller until the line has been quiet for 400 ms, or for about 2500 ms at most,
    // with the defaults. Writes posted earlier go out first.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, quietMs, maxMs] { reader->flushUntilQuiet(quietMs, maxMs); },
        Qt::BlockingQueuedConnection);
}

void serial_port::startCalibrationDownload()
{
    // Not restored when the data or the timeout arrives, unlike a status dump: the mode stays on
    // until it is switched off or the port is opened or closed.
    m_calibrationMode = true;
    log(QStringLiteral("SP CALIB_DOWNLOAD scheduled (settle delay before 0x40)"));
    m_serviceRequestPending = true;
    QTimer::singleShot(LinkTiming::current().settleMs, this, [this, generation = m_serviceGeneration] {
        if (generation != m_serviceGeneration)
            return;
        m_serviceRequestPending = false;
        callReader(m_reader, [reader = m_reader] { reader->setCalibrationDownloadMode(true); });
        write_serial(Protocol::calibDownload());
        log(QStringLiteral("SP CALIB_DOWNLOAD 0x40 sent (after settle)"));
    });
}

void serial_port::onCalibrationDataReady(QByteArray data)
{
    log(QStringLiteral("SP CALIB_DOWNLOAD data received (%1 bytes)").arg(data.size()));
    emit calibrationDataReceived(data);
}

void serial_port::onCalibrationDownloadTimeout()
{
    log(QStringLiteral("SP CALIB_DOWNLOAD TIMEOUT - no response from device!"));
    emit calibrationDownloadTimeout();
}

void serial_port::timeout()
{
    // Nothing is taken from the queue while the link is disabled, so waiting commands stay in it.
    if (!m_connectEnable) {
        if (g_pumpDisabledLogged < kPumpDisabledLogLimit) {
            ++g_pumpDisabledLogged;
            log(QStringLiteral("WARNING: serial_port::timeout - m_connectEnable is false, commands not sent"));
        }
        return;
    }
    const QByteArray unit = m_commandQueue.takeUnit(Protocol::kCommandSize);
    if (unit.isEmpty())
        return;
    log(QStringLiteral("serial_port::timeout - Sending command, buffer size: %1").arg(m_commandQueue.size()));
    writeDirect(unit);
}

void serial_port::wake_up_timeout()
{
    if (m_heartbeatPaused)
        return;
    if (m_connectEnable) {
        // Queued behind waiting bytes instead of written directly, so a WAKE cannot land in the
        // middle of a block that is partly sent.
        m_commandQueue.append(Protocol::frameWAKE());
        log(QStringLiteral("serial_port::wake_up_timeout - Wake up command (0x34) added to buffer"));
    } else {
        log(QStringLiteral("WARNING: serial_port::wake_up_timeout - m_connectEnable is false, wake up not sent"));
    }
}

void serial_port::onReaderPortStateChanged(bool isOpen)
{
    m_readerPortOpen = isOpen;
    emit serial_port_state(isOpen);
    if (isOpen) {
        m_pendingPortLost = false;
        log(QStringLiteral("SP PORT: Port opened (readerPortOpen=1)"));
    } else {
        log(QStringLiteral("SP PORT: Port closed (readerPortOpen=0)"));
    }
}

void serial_port::onReaderOpenFailed(QString portName, QString errorString, int error)
{
    // Reopens of a recovery have their own retries; this is the session's own open.
    if (m_recoveryState != IDLE || !m_connectEnable || m_userClose)
        return;
    log(QStringLiteral("SP OPEN_FAILED port=%1 error=\"%2\" - link down").arg(portName, errorString));
    // Cleared before the signal: a slot that answers by calling open_serial sets it again, and
    // clearing it afterwards would undo that. It also stops the pump and the heartbeat.
    m_connectEnable = false;
    emit portOpenFailed(portName, errorString, error == QSerialPort::PermissionError);
}

void serial_port::onPacketsReady(qulonglong buffer_length, ushort data_length, QByteArray data)
{
    // The configuration the start-up sequence asks for is handed on, but it is no stream: the
    // escalation goes on until measurements flow.
    if (m_recoveryState == INIT && data_length == Protocol::kConfigModeEmission) {
        emit serial_read_data(buffer_length, data_length, data);
        return;
    }
    m_lastDataTime = QDateTime::currentDateTimeUtc();
    endRecoveryOnData();
    // Logs only when there is something to reset; otherwise every batch of a healthy stream would
    // write a line.
    if (m_stallCount > 0 || m_firstPacketTimeouts > 0 || m_attemptTotal > 0) {
        log(QStringLiteral("SP DATA_FLOW_OK resetting counters: stalls=%1 timeouts=%2 attempts=%3")
                .arg(m_stallCount)
                .arg(m_firstPacketTimeouts)
                .arg(m_attemptTotal));
        m_stallCount = 0;
        m_firstPacketTimeouts = 0;
        m_attemptTotal = 0;
        m_softStage = 0;
    }
    if (m_waitingForFirstPacket) {
        log(QStringLiteral("SP RECOVERY_SLA firstPacketMs=%1 -> SUCCESS").arg(m_firstPacketClock.elapsed()));
        m_waitingForFirstPacket = false;
    }
    // Rearms the watchdog's messages, so the next silence is reported afresh.
    m_watchdogWarned = false;
    m_watchdogErrored = false;
    resumeAfterGiveUp();
    emit serial_read_data(buffer_length, data_length, data);
}
