/*
 * Simulates a serial measurement device behind a pseudo-terminal, with faults that can be switched
 * on. After open() and beginTicking(), tick() does the work in a fixed order: it reads what the
 * client wrote, cuts it into command frames or blocks, executes them, builds the samples that are
 * due and writes out the queued bytes. Answers and samples share the buffer m_out, which
 * queueOutput() fills and flushOutput() drains. Configuration and calibration exist as a working
 * copy and a permanent copy, and reboot() restores the first from the second. Helpers such as
 * execute(), reboot() and queueOutput() expect m_mutex to be held, while replug() and
 * setUnopenable() take it themselves and are called with it released.
 */
#include "sim/SimEngine.h"

#include "sim/SimCodec.h"
#include "sim/SimCountdown.h"
#include "sim/SimFlashStore.h"
#include "sim/SimProtocol.h"
#include "sim/SimTiming.h"

#include <QMutexLocker>
#include <QtEndian>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <limits>
#include <utility>

using namespace SimProtocol;
using Sim = DeviceSimulator;

namespace {


// An out-of-range code falls back to the first table entry, so a configuration block that arrives
// with a bad rate slot still gives the pacing code a rate from the table.
int rateForCode(int code)
{
    return (code >= 0 && code < RateCount) ? RatesHz[code] : RatesHz[0];
}

} // namespace

// The seed feeds both the signal model and the generator behind random(). A seed of 0 selects a
// fixed nonzero starting state.
SimEngine::SimEngine(const Options &options)
    : m_options(options),
      m_pty(options.linkPath.isEmpty() ? DeviceSimulator::defaultLinkPath() : options.linkPath),
      m_signals(options.seed),
      m_random(options.seed ? options.seed * 747796405u + 1 : 0x2545F491u)
{
    m_since.start();
}

SimEngine::~SimEngine()
{
    close();
}

// ---- lifecycle ------------------------------------------------------------------------

bool SimEngine::open(QString *error)
{
    // On failure the message goes to m_error and through the error pointer, so the caller must
    // pass a valid one.
    QMutexLocker lock(&m_mutex);
    if (m_options.firmwareId < 400 || m_options.firmwareId > 404) {
        m_error = QStringLiteral("firmware identifier %1 is outside 400..404").arg(m_options.firmwareId);
        *error = m_error;
        return false;
    }
    // saveFlash() later writes to this same path, so a file that may not be overwritten is refused
    // here, before anything is loaded or changed.
    if (!m_options.flashFile.isEmpty() && !SimFlashStore::mayOverwrite(m_options.flashFile)) {
        m_error = QStringLiteral("%1 is not a permanent-memory file; not using it").arg(m_options.flashFile);
        *error = m_error;
        return false;
    }
    QByteArray config;
    QVector<float> calibration;
    QString flashError;
    // A missing file leaves flashError empty and gives factory defaults without a warning; a file
    // that exists but fails to load gives the same defaults with one.
    if (!m_options.flashFile.isEmpty() && QFile::exists(m_options.flashFile)
        && SimFlashStore::load(m_options.flashFile, &config, &calibration, &flashError)) {
        m_permanentConfig = SimConfigBlock(config);
        m_permanentCalibration = calibration;
    } else {
        if (!flashError.isEmpty())
            qWarning("korvex4-sim: %s; starting from factory defaults", qPrintable(flashError));
        m_permanentConfig = SimConfigBlock::factoryDefaults(m_options.firmwareId, m_deviceId);
        m_permanentCalibration = SimFlashStore::factoryCalibration(m_deviceId);
    }
    // The running image reports itself, whatever the stored copy says.
    m_permanentConfig.setIntSlot(SlotFirmwareId, m_options.firmwareId);
    // A device id that came with a loaded block replaces the one held in the member.
    m_deviceId = quint32(m_permanentConfig.intSlot(SlotDeviceId));
    if (!m_options.transcriptFile.isEmpty()) {
        m_transcriptFile.setFileName(m_options.transcriptFile);
        m_transcriptFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    if (!m_options.packetLogFile.isEmpty()) {
        m_packetLog.setFileName(m_options.packetLogFile);
        m_packetLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    }
    // The device state is set up before the port is opened, so a client that finds the port meets
    // a device that has already started.
    reboot(ResetPowerOn);
    if (!m_pty.open(error)) {
        m_error = *error;
        return false;
    }
    m_plugged = true;
    m_clientOpen = false;
    return true;
}

// Nothing is saved here, because the store commands and setPermanentConfigBlock() call saveFlash()
// at the moment they change permanent memory.
void SimEngine::close()
{
    QMutexLocker lock(&m_mutex);
    m_pty.close();
    m_plugged = false;
    m_clientOpen = false;
    m_transcriptFile.close();
    m_packetLog.close();
}

// The timer is created once and is a child of this object. QTimer must be started and stopped in
// its own thread, so this method and endTicking() belong in the engine's thread.
void SimEngine::beginTicking()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(SimTiming::TickMs);
        connect(m_timer, &QTimer::timeout, this, &SimEngine::tick);
    }
    m_timer->start();
}

void SimEngine::endTicking()
{
    if (m_timer)
        m_timer->stop();
}

QString SimEngine::errorString() const { QMutexLocker lock(&m_mutex); return m_error; }
QString SimEngine::portPath() const { QMutexLocker lock(&m_mutex); return m_pty.linkPath(); }
QString SimEngine::ptyPath() const { QMutexLocker lock(&m_mutex); return m_pty.slavePath(); }
bool SimEngine::isClientOpen() const { QMutexLocker lock(&m_mutex); return m_clientOpen; }

// Restarts the firmware without touching the port: a connected client stays connected, while the
// working configuration, calibration, stream and half-received input are lost. Compare unplug()
// and replug(), which close and reopen the port.
void SimEngine::powerCycle()
{
    QMutexLocker lock(&m_mutex);
    reboot(ResetPowerOn);
}

// Everything a restart of the firmware does: working memory from permanent memory, clock
// and sequence from zero, stream off, measurement mode.
void SimEngine::reboot(quint32 resetCause)
{
    // Changes made by commands but not stored are lost here, since both working copies are
    // overwritten. Faults such as a stall or zombie mode outlast the restart; a pause does not.
    m_config = m_permanentConfig;
    m_config.setIntSlot(SlotFirmwareId, m_options.firmwareId);
    m_calibration = m_permanentCalibration;
    m_mode = Sim::Mode::Measurement;
    m_streaming = false;
    m_calibrationMode = false;
    m_busyUntilMs = -1;
    m_heldFrames.clear();
    m_inBootLoader = false;
    m_sequence = 0;
    m_clock.restart();
    // The boot line separates runs in the packet log, since sequence numbers and stamps start
    // again after it.
    if (m_packetLog.isOpen())
        m_packetLog.write("boot " + QByteArray::number(resetCause) + '\n');
    m_status.resetCause = resetCause;
    ++m_status.swallowedSsi;
    // The working table was just reloaded from permanent memory: no operation on it yet.
    m_status.lastCalibrationOp = 0;
    m_partialFrame.clear();
    m_blockKind = BlockKind::None;
    m_block.clear();
    m_trickle.clear();
    // Bytes queued before the restart are dropped, so a caller whose last answer must still reach
    // the client has to call flushOutput() first, as handleBootLoaderInput() does.
    clearOutput();
    m_pauseUntilMs = -1;
}

// ---- transcript -----------------------------------------------------------------------

void SimEngine::record(Sim::FrameKind kind, const QByteArray &bytes)
{
    // Each entry goes three ways: into the list in memory, into the optional file, and into
    // m_events for tick() to emit. A file line holds the time, the kind and the bytes in hex
    // separated by spaces, and is flushed at once so that another process can follow it.
    const qint64 t = nowMs();
    m_transcript.append({t, kind, bytes});
    if (m_transcriptFile.isOpen()) {
        m_transcriptFile.write(QByteArray::number(t) + ' ' + Sim::frameKindName(kind) + ' ' + bytes.toHex(' ') + '\n');
        m_transcriptFile.flush();
    }
    // The signal is not emitted here because the mutex is held; tick() sends it after releasing
    // the lock.
    Event e;
    e.timeMs = t;
    e.kind = int(kind);
    e.bytes = bytes;
    m_events.append(e);
}

QList<Sim::TranscriptEntry> SimEngine::transcript() const { QMutexLocker lock(&m_mutex); return m_transcript; }

// Holds what arrived, not what was carried out: handleFrame() records a command before it checks
// for zombie mode or a busy device.
QList<QByteArray> SimEngine::receivedCommands() const
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> out;
    for (const auto &e : m_transcript)
        if (e.kind == Sim::FrameKind::Command)
            out.append(e.bytes);
    return out;
}

void SimEngine::clearTranscript() { QMutexLocker lock(&m_mutex); m_transcript.clear(); }

// Switches the file while running. Opening in append mode keeps earlier lines, and an empty path
// ends the writing to file while the list in memory goes on.
void SimEngine::setTranscriptFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_transcriptFile.close();
    m_options.transcriptFile = path;
    if (!path.isEmpty()) {
        m_transcriptFile.setFileName(path);
        m_transcriptFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
}

// ---- state accessors ------------------------------------------------------------------

int SimEngine::firmwareId() const { QMutexLocker lock(&m_mutex); return m_options.firmwareId; }
Sim::Mode SimEngine::mode() const { QMutexLocker lock(&m_mutex); return m_mode; }
bool SimEngine::isStreaming() const { QMutexLocker lock(&m_mutex); return m_streaming; }
// Gives the rate the working configuration asks for, after the fallback for bad codes.
int SimEngine::rateHz() const { QMutexLocker lock(&m_mutex); return rateForCode(m_config.rateCode()); }
bool SimEngine::isCalibrationMode() const { QMutexLocker lock(&m_mutex); return m_calibrationMode; }
// A deadline of -1 means none is set; the other m_...UntilMs members follow the same convention.
bool SimEngine::isBusy() const { QMutexLocker lock(&m_mutex); return m_busyUntilMs >= 0; }
bool SimEngine::inBootLoader() const { QMutexLocker lock(&m_mutex); return m_inBootLoader; }
QByteArray SimEngine::bootLoaderImage() const { QMutexLocker lock(&m_mutex); return m_bootLoader.image(); }
quint32 SimEngine::bootLoaderAddress() const { QMutexLocker lock(&m_mutex); return m_bootLoader.address(); }
QByteArray SimEngine::configBlock() const { QMutexLocker lock(&m_mutex); return m_config.bytes(); }
QByteArray SimEngine::permanentConfigBlock() const { QMutexLocker lock(&m_mutex); return m_permanentConfig.bytes(); }
QVector<float> SimEngine::calibrationTable() const { QMutexLocker lock(&m_mutex); return m_calibration; }
QVector<float> SimEngine::permanentCalibrationTable() const { QMutexLocker lock(&m_mutex); return m_permanentCalibration; }
Sim::Counters SimEngine::counters() const { QMutexLocker lock(&m_mutex); return m_counters; }
Sim::StatusCounters SimEngine::statusCounters() const { QMutexLocker lock(&m_mutex); return m_status; }
void SimEngine::setStatusCounters(const Sim::StatusCounters &c) { QMutexLocker lock(&m_mutex); m_status = c; }

void SimEngine::setConfigBlock(const QByteArray &block)
{
    // A block of the wrong size is ignored without notice. One of the right size is taken as it
    // stands, identity slots included, unlike a block from the client in finishBlock(). Pacing
    // restarts because the rate slot may have changed.
    QMutexLocker lock(&m_mutex);
    if (block.size() != ConfigBlockSize)
        return;
    m_config = SimConfigBlock(block);
    restartPacing();
}

void SimEngine::setPermanentConfigBlock(const QByteArray &block)
{
    // The running device does not notice this change until the next reboot() copies permanent
    // memory into the working configuration.
    QMutexLocker lock(&m_mutex);
    if (block.size() != ConfigBlockSize)
        return;
    m_permanentConfig = SimConfigBlock(block);
    saveFlash();
}

void SimEngine::setCalibrationTable(const QVector<float> &table)
{
    QMutexLocker lock(&m_mutex);
    if (table.size() == CalibFloatCount)
        m_calibration = table;
}

void SimEngine::saveFlash()
{
    // Configuration and calibration are written together, whichever of them changed. A failed save
    // only warns, and the permanent copies in memory keep their new contents.
    if (m_options.flashFile.isEmpty())
        return;
    QString error;
    if (!SimFlashStore::save(m_options.flashFile, m_permanentConfig.bytes(), m_permanentCalibration, &error))
        qWarning("korvex4-sim: %s", qPrintable(error));
}

// ---- the device loop ------------------------------------------------------------------

void SimEngine::tick()
{
    // Events are collected under the lock and emitted after it is released, so a slot connected to
    // these signals can call back into the engine without blocking on m_mutex.
    QList<Event> events;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = nowMs();
        // A replug that unplug() scheduled. The lock is released around the call because replug()
        // takes it itself.
        if (!m_plugged && m_replugAtMs >= 0 && now >= m_replugAtMs) {
            lock.unlock();
            replug();
            lock.relock();
        }
        if (m_plugged) {
            // What a client wrote just before closing still counts, so read before noticing it left.
            const bool open = m_pty.clientOpen();
            if (open)
                setClientOpen(true);
            const QByteArray in = m_pty.readAvailable();
            if (!in.isEmpty())
                handleInput(in);
            if (!open)
                setClientOpen(false);
        }
        expireStale();
        // Input read earlier in this tick still found the device busy and joined the held frames,
        // so commands run in the order they arrived.
        if (m_busyUntilMs >= 0 && now >= m_busyUntilMs) {
            m_busyUntilMs = -1;
            // The list is emptied before the loop because a held frame may start another
            // calibration run. In that case the frames after it go back on the list, in order, and
            // wait for that run to end.
            const QList<QByteArray> held = std::exchange(m_heldFrames, {});
            for (const QByteArray &frame : held)
                if (m_busyUntilMs < 0)
                    execute(frame);
                else
                    m_heldFrames.append(frame);
        }
        if (m_stallUntilMs >= 0 && now >= m_stallUntilMs)
            m_stallUntilMs = -1;
        if (m_crcErrorsUntilMs >= 0 && now >= m_crcErrorsUntilMs)
            m_crcErrorsUntilMs = -1;
        // Pacing restarts after the clock goes on, so the time spent paused is not made up with a
        // burst of old samples.
        if (m_pauseUntilMs >= 0 && now >= m_pauseUntilMs) {
            m_pauseUntilMs = -1;
            m_clock.goOn();
            restartPacing();
        }
        emitPackets();
        // A slow answer is released in proportion to the time passed. With 200 bytes over 1000 ms,
        // 250 ms gives 200 * 250 / 1000 = 50 bytes due; if 30 were already sent, the next 20 are
        // queued.
        if (!m_trickle.isEmpty()) {
            const qint64 elapsed = now - m_trickleStartMs;
            // A duration of zero or less releases everything at once and keeps the division below
            // away from zero.
            const int due = m_trickleMs <= 0 ? int(m_trickle.size())
                                             : int(qMin<qint64>(m_trickle.size(), m_trickle.size() * elapsed / m_trickleMs));
            if (due > m_trickleSent) {
                queueOutput(m_trickle.mid(m_trickleSent, due - m_trickleSent));
                m_trickleSent = due;
            }
            if (m_trickleSent >= m_trickle.size())
                m_trickle.clear();
        }
        // Comes after everything that queues bytes, so answers and samples produced in this tick
        // also leave in it, as far as the port accepts them.
        flushOutput();
        restartWhenSent();
        events.swap(m_events);
    }
    for (const Event &e : std::as_const(events)) {
        if (e.isFrame)
            emit frameReceived(e.timeMs, e.kind, e.bytes);
        else
            emit clientOpenChanged(e.open);
    }
}

void SimEngine::setClientOpen(bool open)
{
    // Called on every tick with the current state, so only a real change may get past this line;
    // otherwise half-received frames and queued output would be thrown away each time.
    if (open == m_clientOpen)
        return;
    m_clientOpen = open;
    Event e;
    e.isFrame = false;
    e.open = open;
    m_events.append(e);
    // A half-received command and unsent output belong to the old session. A half-received block
    // is left to expireStale().
    m_partialFrame.clear();
    clearOutput();
    // A new session of the boot loader's host starts with a new packet, whatever a heartbeat
    // queued behind the hand-over left half-read.
    if (m_inBootLoader) {
        const QByteArray partial = m_bootLoader.dropPartial();
        if (!partial.isEmpty())
            record(Sim::FrameKind::Discarded, partial);
    }
    if (open) {
        // A new session: faults that last "until reopened" end here.
        m_stallUntilReopen = false;
        if (m_zombie == Sim::ZombieMode::UntilReopen)
            m_zombie = Sim::ZombieMode::Off;
    } else {
        // Whatever the client left unread is gone with it, as with a real closed port.
        m_pty.discardClientInput();
    }
}

void SimEngine::expireStale()
{
    // The two limits are measured differently. A command must be complete within StaleFrameMs of
    // its first byte, while a block may take any time as long as no pause between its pieces
    // exceeds StaleBlockMs.
    const qint64 now = nowMs();
    if (!m_partialFrame.isEmpty() && now - m_partialSinceMs > SimTiming::StaleFrameMs) {
        record(Sim::FrameKind::Discarded, m_partialFrame);
        m_partialFrame.clear();
    }
    if (m_blockKind != BlockKind::None && now - m_blockLastMs > SimTiming::StaleBlockMs) {
        record(Sim::FrameKind::Discarded, m_block);
        m_blockKind = BlockKind::None;
        m_block.clear();
    }
    if (m_inBootLoader) {
        const QByteArray stale = m_bootLoader.dropStale(now);
        if (!stale.isEmpty())
            record(Sim::FrameKind::Discarded, stale);
    }
}

// ---- receiving --------------------------------------------------------------------------

void SimEngine::handleInput(const QByteArray &bytes)
{
    const qint64 now = nowMs();
    int i = 0;
    // The state is checked again after each piece, because a command can change how the bytes
    // behind it are read. If one read holds a ConfigReceive command and ten more bytes, the first
    // pass executes the command, which opens a block, and the second pass puts the ten bytes into
    // m_block.
    while (i < bytes.size()) {
        if (m_inBootLoader) {
            // The boot loader does its own framing, so it gets the whole rest of the input,
            // including bytes that arrived in the same read as the command that entered it.
            handleBootLoaderInput(bytes.mid(i));
            return;
        }
        if (m_blockKind != BlockKind::None) {
            // A block takes every byte until it is complete; a heartbeat queued behind it waits.
            const int take = qMin<int>(m_blockSize - int(m_block.size()), int(bytes.size()) - i);
            m_block.append(bytes.constData() + i, take);
            m_blockLastMs = now;
            i += take;
            if (m_block.size() == m_blockSize)
                finishBlock();
            continue;
        }
        // The age of a frame counts from its first byte; later pieces do not renew it.
        if (m_partialFrame.isEmpty())
            m_partialSinceMs = now;
        const int take = qMin<int>(CommandSize - int(m_partialFrame.size()), int(bytes.size()) - i);
        m_partialFrame.append(bytes.constData() + i, take);
        i += take;
        if (m_partialFrame.size() == CommandSize) {
            // The frame is copied out and the buffer cleared before the command runs, since the
            // command may itself reset the parser, as enterBootLoader() does.
            const QByteArray frame = m_partialFrame;
            m_partialFrame.clear();
            handleFrame(frame);
        }
    }
}

void SimEngine::handleFrame(const QByteArray &frame)
{
    // Recording and counting come first, so the transcript and the counter also cover commands
    // that a zombie or busy device does not act on.
    record(Sim::FrameKind::Command, frame);
    ++m_counters.commandsReceived;
    // A zombie device hears commands but does not act on them. A stream that is already running
    // goes on, because emitPackets() does not look at this state.
    if (m_zombie != Sim::ZombieMode::Off)
        return;
    // At most 64 frames wait for the end of the run; later ones stay in the transcript but are not
    // executed.
    if (m_busyUntilMs >= 0) {
        // Busy with a calibration run: the UART keeps what arrives and the firmware reads it afterwards.
        if (m_heldFrames.size() < 64)
            m_heldFrames.append(frame);
        return;
    }
    execute(frame);
}

void SimEngine::applyChannelSlot(quint8 mask, int firstSlot, qint32 value)
{
    // Bit n of the mask selects channel n, and the four slots of a setting lie side by side. A
    // mask of 0x05 writes firstSlot and firstSlot + 2. Bits above the fourth have no effect.
    for (int ch = 0; ch < 4; ++ch)
        if (mask & (1 << ch))
            m_config.setIntSlot(firstSlot + ch, value);
}

void SimEngine::applyChannelFloat(quint8 mask, int firstSlot, float value)
{
    for (int ch = 0; ch < 4; ++ch)
        if (mask & (1 << ch))
            m_config.setFloatSlot(firstSlot + ch, value);
}

void SimEngine::setMode(Sim::Mode mode)
{
    if (mode == Sim::Mode::Settings)
        m_streaming = false;   // settings mode never streams
    // Only a real change of mode counts, so repeating the same mode command leaves the counter
    // alone.
    if (mode != m_mode)
        ++m_status.swallowedSsi;
    m_mode = mode;
}

void SimEngine::execute(const QByteArray &frame)
{
    // Byte 0 is the operation and byte 1 the channel mask. Bytes 2 to 5 are read as a
    // little-endian float, whose last byte is also the single-byte value; the operation decides
    // which reading applies.
    const quint8 op = quint8(frame[0]);
    const quint8 mask = quint8(frame[1]);
    const quint8 value = quint8(frame[5]);
    const float f = SimCodec::floatLE(frame.constData() + 2);
    const int fw = m_options.firmwareId;
    switch (op) {
    case OpMode:
        setMode(value ? Sim::Mode::Measurement : Sim::Mode::Settings);
        break;
    case OpStream:
        if (value) {
            // A start is ignored in settings mode. A repeated start while streaming is ignored
            // too, so it does not disturb the spacing of the samples.
            if (m_mode == Sim::Mode::Measurement && !m_streaming) {
                m_streaming = true;
                restartPacing();
            }
        } else if (!m_ignoreStop) {
            m_streaming = false;
        }
        break;
    case OpRangeSelect: applyChannelSlot(mask, SlotRange, value); break;
    case OpRateSelect:
        // An unknown rate code is stored as 0, so the configuration the client reads back shows
        // the rate actually in use.
        m_config.setIntSlot(SlotRateCode, value < RateCount ? value : 0);
        restartPacing();
        break;
    case OpInputType: applyChannelSlot(mask, SlotInputType, value); break;
    case OpFilterSelect: applyChannelSlot(mask, SlotFilter, value); break;
    case OpSensorVoltage: m_config.setIntSlot(SlotSensorVoltage, value); break;
    case OpExcitation10V: m_config.setIntSlot(SlotExcitation10V, value ? 1 : 0); break;
    case OpSensorType: applyChannelSlot(mask, SlotSensorType, value); break;
    case OpTare: tare(mask, value != 0); break;
    case OpStrainType: applyChannelSlot(mask, SlotStrainType, value); break;
    case OpGaugeFactor: applyChannelFloat(mask, SlotGauge, f); break;
    case OpTraverse: applyChannelFloat(mask, SlotTraverse, f); break;
    case OpResistor: applyChannelFloat(mask, SlotResistor, f); break;
    case OpBridgeType: applyChannelSlot(mask, SlotBridgeType, value); break;
    // Byte 4 carries the range here, next to the kind of calibration in byte 5.
    case OpCalibCmd: runCalibration(mask, quint8(frame[4]), value); break;
    case OpBack:
        // Entering calibration mode forces settings mode and thereby stops the stream. Leaving it
        // only clears the flag; the client must ask for measurement mode itself.
        m_calibrationMode = value != 0;
        if (m_calibrationMode)
            setMode(Sim::Mode::Settings);
        break;
    case OpFirmwareUpdate:
        if (value == FirmwareUpdateKey)
            enterBootLoader();
        break;
    case OpDownloadConfig:
        if (value == ConfigSend) {
            sendConfig();
        } else if (value == ConfigReceive) {
            // From here on handleInput() collects raw bytes instead of commands until the block is
            // full or expireStale() gives it up. The time is set now so that a block which never
            // starts also expires.
            m_blockKind = BlockKind::Config;
            m_blockSize = ConfigBlockSize;
            m_block.clear();
            m_blockLastMs = nowMs();
        } else if (value == ConfigStore) {
            // Copies the whole working configuration to permanent memory. The read-back fault is
            // spent here, at the store, and shows in the next answer from sendConfig().
            m_permanentConfig = m_config;
            saveFlash();
            if (m_configFault == Sim::ConfigFault::ReadbackDiffers && SimCountdown::take(m_configFaultCount))
                m_readbackDiffPending = true;
        }
        break;
    case OpCalibDownload: sendCalibration(); break;
    case OpCalibUpload:
        if (value == CalibKey && fw >= FirstCalibUploadFirmware) {
            m_blockKind = BlockKind::Calibration;
            m_blockSize = CalibBlockSize;
            m_block.clear();
            m_blockLastMs = nowMs();
        }
        break;
    case OpCalibSave:
        if (value == CalibKey && fw >= FirstCalibUploadFirmware) {
            m_permanentCalibration = m_calibration;
            saveFlash();
            m_status.lastCalibrationOp = CalibOpSaved;
        }
        break;
    case OpStatusDump:
        // Without the right key, a new enough firmware and settings mode, the request gets no
        // answer at all.
        if (value == StatusDumpKey && fw >= FirstStatusFirmware && m_mode == Sim::Mode::Settings)
            sendStatus();
        break;
    // These codes change nothing, just like unknown ones; handleFrame() has already recorded and
    // counted them.
    case OpWake:
    case OpLedCtrl:
    default:
        break;
    }
}

void SimEngine::finishBlock()
{
    record(Sim::FrameKind::Block, m_block);
    // The parser goes back to reading commands before the block is used, so a rejected block or a
    // zombie device does not leave it waiting for more block bytes.
    const BlockKind kind = std::exchange(m_blockKind, BlockKind::None);
    const QByteArray block = std::exchange(m_block, {});
    if (m_zombie != Sim::ZombieMode::Off)
        return;
    if (kind == BlockKind::Config) {
        // The host's copy of the identity slots is not trusted: the device keeps its own.
        SimConfigBlock received(block);
        received.setIntSlot(SlotDeviceId, m_config.intSlot(SlotDeviceId));
        received.setIntSlot(SlotFirmwareId, m_options.firmwareId);
        m_config = received;
        restartPacing();
    } else if (kind == BlockKind::Calibration) {
        QVector<float> table;
        // The fault type is tested before take(), so a count set for another calibration fault is
        // not spent here.
        const bool forcedReject = m_calibFault == Sim::CalibrationFault::RejectChecksum && SimCountdown::take(m_calibFaultCount);
        // The block is decoded into a local table, so a rejected one leaves the working
        // calibration unchanged and only shows in the counters.
        if (!forcedReject && SimCodec::decodeCalibrationBlock(block, &table)) {
            m_calibration = table;
            m_status.lastCalibrationOp = CalibOpTaken;
            armRestartAfterReadBack();
        } else {
            ++m_status.calibrationRejects;
            m_status.lastCalibrationOp = CalibOpRejected;
        }
    }
}

void SimEngine::tare(quint8 mask, bool on)
{
    // One time is used for all selected channels, so their offsets belong to the same instant.
    const double seconds = deviceClockMs() / 1000.0;
    for (int ch = 0; ch < 4; ++ch) {
        if (!(mask & (1 << ch)))
            continue;
        m_config.setIntSlot(SlotTareStatus + ch, on ? 1 : 0);
        // Untaring sets the offset back to 0 as well as clearing the flag.
        m_config.setFloatSlot(SlotTareOffset + ch, on ? m_signals.untaredValue(m_config, ch, seconds) : 0.0f);
    }
}

// An on-device calibration run: the device is busy for the time the host waits and leaves
// fresh corrections for the channel and range in its working table. Entries are laid out with
// the channel varying fastest, then the rate, then the range.
void SimEngine::runCalibration(quint8 mask, int range, int kind)
{
    // An unknown kind does nothing: the device does not become busy and the stream is not stopped.
    if (kind > CalibKindCurrentSource)
        return;
    const int r = qBound(0, range, 8);
    for (int ch = 0; ch < 4; ++ch) {
        if (!(mask & (1 << ch)))
            continue;
        // Gives a value from -1 to 1 in steps of 0.001. It is drawn once per channel, so all rates
        // of that channel get the same correction.
        const float jitter = float(int(random() % 2001) - 1000) / 1000.0f;
        if (kind == CalibKindCurrentSource) {
            // The two entries of a channel deviate in opposite directions. A jitter of 0.5 gives
            // 1.0005e-3 and 0.9995e-3.
            m_calibration[CalibCurrentFirst + 2 * ch] = 1.0e-3f * (1.0f + 1.0e-3f * jitter);
            m_calibration[CalibCurrentFirst + 2 * ch + 1] = 1.0e-3f * (1.0f - 1.0e-3f * jitter);
            continue;
        }
        for (int rate = 0; rate < RateCount; ++rate) {
            // For range 0, rate 1 and channel 2 this gives (0 + 1) * 4 + 2 = 6. Offsets and gains
            // use the same index, each from its own first entry.
            const int index = (r * RateCount + rate) * 4 + ch;
            if (kind == CalibKindOffset)
                m_calibration[CalibOffsetFirst + index] = 1.0e-4f * SimSignalModel::voltageFullScale(r) * jitter;
            else
                m_calibration[CalibGainFirst + index] = 1.0f + 2.0e-4f * jitter;
        }
    }
    // The state entry is a bit set stored as a float, one bit per kind. If it held 1 and kind 1
    // runs, it becomes 1 | 2 = 3, so earlier runs stay marked.
    m_calibration[CalibStateIndex] = float(int(m_calibration[CalibStateIndex]) | (1 << kind));
    m_status.lastCalibrationOp = CalibOpStarted;
    // The stream does not come back when the run ends; the client has to start it again. The new
    // corrections are already in the table while the device is still busy.
    m_streaming = false;
    m_busyUntilMs = nowMs() + (kind == CalibKindCurrentSource ? SimTiming::CalibrationCurrentMs
                                                             : SimTiming::CalibrationOffsetGainMs);
}

// ---- answering ----------------------------------------------------------------------------

void SimEngine::sendConfig()
{
    using CF = Sim::ConfigFault;
    // Faults are applied to a copy, so the working configuration stays intact and the next answer
    // can be correct again.
    SimConfigBlock block = m_config;
    if (m_readbackDiffPending) {
        m_readbackDiffPending = false;
        // Moves the range to the next of nine, with 8 wrapping to 0, so the slot differs from what
        // was stored whenever it held a valid range.
        block.setIntSlot(SlotRange, (block.intSlot(SlotRange) + 1) % 9);
    }
    const CF fault = m_configFault;
    // ReadbackDiffers is excluded because its count is spent at the store command. The order of
    // the tests matters: take() must not run unless one of this method's own faults is set.
    const bool faulty = fault != CF::None && fault != CF::ReadbackDiffers && SimCountdown::take(m_configFaultCount);
    if (!faulty) {
        queueOutput(block.bytes());
        return;
    }
    const int param = m_configFaultParam;
    // The first switch alters slots while the block is still structured; the second damages the
    // finished bytes.
    switch (fault) {
    case CF::SilentRequests:
        return;
    case CF::BadVersionSlot: block.setIntSlot(SlotFirmwareId, 4040); break;
    case CF::BadRateSlot: block.setIntSlot(SlotRateCode, 7); break;
    case CF::BadFirstSlot: block.setIntSlot(SlotInputType, 11); break;
    default: break;
    }
    QByteArray bytes = block.bytes();
    switch (fault) {
    case CF::StrayBytesBefore: bytes.prepend(randomBytes(param > 0 ? param : 3)); break;
    // The bytes are taken from the middle, so the block begins correctly and everything behind the
    // cut is shifted.
    case CF::MissingBytes: bytes.remove(ConfigBlockSize / 2, param > 0 ? param : 4); break;
    // The limit of ConfigBlockSize - 1 makes the answer short even when the parameter asks for a
    // full block or more.
    case CF::ShortThenSilence: bytes.truncate(param > 0 ? qMin(param, ConfigBlockSize - 1) : ConfigBlockSize / 2); break;
    case CF::SlowTrickle:
        // Nothing is queued here; tick() releases the bytes piece by piece.
        m_trickle = bytes;
        m_trickleStartMs = nowMs();
        m_trickleMs = param > 0 ? param : SimTiming::TrickleDefaultMs;
        m_trickleSent = 0;
        return;
    default: break;
    }
    queueOutput(bytes);
}

void SimEngine::sendCalibration()
{
    using CF = Sim::CalibrationFault;
    const CF fault = m_calibFault;
    // RejectChecksum and RestartAfterReadBack do not alter this frame, so they must not spend
    // their count on a download. RejectChecksum is spent in finishBlock().
    const bool faulty = fault != CF::None && fault != CF::RejectChecksum && fault != CF::RestartAfterReadBack
                        && SimCountdown::take(m_calibFaultCount);
    QByteArray frame = SimCodec::calibrationFrame(m_calibration);
    if (faulty) {
        switch (fault) {
        case CF::SilentRequests: return;
        case CF::StrayBytesBeforeHeader: {
            // Junk that cannot look like the header itself.
            QByteArray junk = randomBytes(m_calibFaultParam > 0 ? m_calibFaultParam : 5);
            for (char &c : junk)
                if (quint8(c) == CalibHeader)
                    c = 0x11;
            frame.prepend(junk);
            break;
        }
        case CF::WrongFooter: frame[frame.size() - 1] = char(0x54); break;
        default: break;
        }
    }
    queueOutput(frame);
    noteTableSent();
}

void SimEngine::sendStatus()
{
    using SF = Sim::StatusFault;
    SimCodec::StatusFields f;
    f.firmwareId = quint16(m_options.firmwareId);
    f.resetCause = m_status.resetCause;
    f.spiResync = m_status.spiResync;
    f.spiReadTimeout = m_status.spiReadTimeout;
    f.txSoftTimeout = m_status.txSoftTimeout;
    f.swallowedSsi = m_status.swallowedSsi;
    f.calibrationRejects = m_status.calibrationRejects;
    f.lastCalibrationOp = m_status.lastCalibrationOp;
    // This is the number the next packet will carry, not the last one sent, because buildPacket()
    // increments it after use.
    f.frameSequence = m_sequence;
    QByteArray frame = SimCodec::statusFrame(f);
    const SF fault = m_statusFault;
    if (fault != SF::None && SimCountdown::take(m_statusFaultCount)) {
        switch (fault) {
        case SF::Silence: return;
        case SF::WrongHeader: frame[2] = char(0x44); break;
        case SF::WrongFooter: frame[StatusFrameSize - 1] = char(0x54); break;
        // Drops one byte near the end but leaves the last two in place, so the frame is one byte
        // short and still ends with its footer.
        case SF::WrongLength: frame.remove(StatusFrameSize - 3, 1); break;
        default: break;
        }
    }
    queueOutput(frame);
}

// ---- boot loader ----------------------------------------------------------------------------

void SimEngine::enterBootLoader()
{
    // Samples, half-read commands and unsent answers all end here, so the client sees only boot
    // loader replies from now on. The way back to the firmware is reboot().
    m_streaming = false;
    m_inBootLoader = true;
    m_partialFrame.clear();
    m_trickle.clear();
    clearOutput();
    m_bootLoader.reset();
    m_imageDirty = false;
}

void SimEngine::handleBootLoaderInput(const QByteArray &bytes)
{
    // The reply is queued before the exit is handled, because reboot() clears the output. The flag
    // m_imageDirty is raised whenever the boot loader holds image bytes and cleared by
    // writeImage(), so an exit also writes an image that was not reported complete.
    const SimBootLoader::Result r = m_bootLoader.feed(bytes, nowMs());
    for (const QByteArray &p : r.received)
        record(Sim::FrameKind::BootLoader, p);
    if (!r.reply.isEmpty())
        queueOutput(r.reply);
    if (!m_bootLoader.image().isEmpty())
        m_imageDirty = true;
    if (r.imageComplete)
        writeImage();
    if (r.exit) {
        if (m_imageDirty)
            writeImage();
        flushOutput();   // the last ACK leaves before the firmware restarts
        reboot(ResetSoftware);
    }
}

void SimEngine::writeImage()
{
    m_imageDirty = false;
    if (m_options.imageOutFile.isEmpty())
        return;
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier image
    // file as it was.
    QSaveFile file(m_options.imageOutFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bootLoader.image()) != m_bootLoader.image().size()
        || !file.commit())
        qWarning("korvex4-sim: cannot write image to %s", qPrintable(m_options.imageOutFile));
}

// ---- the stream -------------------------------------------------------------------------

quint32 SimEngine::deviceClockMs() const
{
    return m_clock.nowMs();
}

void SimEngine::restartPacing()
{
    // Ties a moment of real time to a device stamp and counts samples from there. It has to run
    // after any change of the rate or the device clock, since stamps are derived from this base
    // and not read from the clock for each packet.
    m_paceBaseNs = m_since.nsecsElapsed();
    m_paceBaseStamp = deviceClockMs();
    m_paceIndex = 0;
    m_paceRate = rateForCode(m_config.rateCode());
}

void SimEngine::emitPackets()
{
    if (!m_streaming || m_inBootLoader || m_busyUntilMs >= 0 || m_pauseUntilMs >= 0)
        return;
    // Catches a rate slot that changed without a restart of the pacing.
    if (m_paceRate != rateForCode(m_config.rateCode()))
        restartPacing();
    const qint64 elapsedNs = m_since.nsecsElapsed() - m_paceBaseNs;
    // The added 1 makes the first sample due at once. At 100 Hz, 25 ms after the base gives 2 + 1
    // = 3 samples due, for 0, 10 and 20 ms. Counting from the base keeps late timer ticks from
    // adding up to drift.
    const quint64 due = quint64(elapsedNs) * quint64(m_paceRate) / 1000000000ull + 1;
    if (due <= m_paceIndex)
        return;
    // Skipped samples move the index but are never built, so the client sees a jump in the stamps
    // without a gap in the sequence numbers.
    if (due - m_paceIndex > quint64(SimTiming::MaxBurstPackets))
        m_paceIndex = due - SimTiming::MaxBurstPackets;   // held up too long: those samples were never taken
    const quint32 period = quint32(1000 / m_paceRate);
    const bool stalled = m_stallUntilMs >= 0 || m_stallUntilReopen;
    QByteArray burst;
    burst.reserve(int(due - m_paceIndex) * PacketSize);
    while (m_paceIndex < due) {
        quint32 stamp = m_paceBaseStamp + quint32(m_paceIndex) * period;
        // A stream that starts at device time 0 would carry stamp 0, which buildPacket() uses for
        // an injected fault, so 1 is sent instead.
        if (stamp == 0)
            stamp = 1;
        ++m_paceIndex;
        const QByteArray packet = buildPacket(stamp, stamp / 1000.0);
        ++m_counters.packetsSent;
        // The sequence was already advanced, so the packet just built carries one less; the cast
        // turns 0 - 1 into 65535 after a wrap.
        m_counters.lastSequence = quint16(m_sequence - 1);
        m_counters.anyPacketSent = true;
        // The packet is built and counted before it is dropped, so its sequence number is used up
        // and the client sees a gap when the stream returns. The size check bounds the memory a
        // client that does not read can tie up.
        if (stalled || !m_clientOpen || m_out.size() + burst.size() > SimTiming::OutputLimitBytes) {
            ++m_counters.packetsDropped;
            continue;
        }
        // Injected bytes go in front of a whole packet, never inside one.
        if (!m_pendingStray.isEmpty())
            burst.append(std::exchange(m_pendingStray, {}));
        burst.append(packet);
        if (m_packetLog.isOpen()) {
            const auto *b = reinterpret_cast<const uchar *>(packet.constData());
            // The first field is the position in m_out where this packet will end once the burst
            // is appended. With 100 bytes waiting and 80 in the burst, that is 180. Sequence and
            // stamp are read from the encoded bytes, so the log shows injected faults as sent.
            m_queuedPackets.append({m_out.size() + burst.size(), qFromLittleEndian<quint16>(b + PacketSequenceOffset),
                                    qFromBigEndian<quint32>(b + PacketStampOffset), m_lastPacketCrcGood});
        }
    }
    if (!burst.isEmpty())
        queueOutput(burst);
}

QByteArray SimEngine::buildPacket(quint32 stamp, double seconds)
{
    SimCodec::Packet p;
    bool anyTare = false;
    for (int ch = 0; ch < 4; ++ch) {
        p.values[ch] = m_signals.value(m_config, ch, seconds);
        // A channel that is tared but not enabled does not set the tare bit in the status byte.
        anyTare = anyTare || (m_config.enabled(ch) && m_config.tared(ch));
    }
    if (m_badValueCount != 0) {
        SimCountdown::take(m_badValueCount);
        float bad = 0;
        switch (m_badValue) {
        case Sim::BadValue::NaN: bad = std::numeric_limits<float>::quiet_NaN(); break;
        case Sim::BadValue::Infinity: bad = std::numeric_limits<float>::infinity(); break;
        case Sim::BadValue::Huge: bad = 2.0e30f; break;
        case Sim::BadValue::Million: bad = 1.0e6f; break;
        }
        p.values[m_badValueChannel] = bad;
    }
    const double boardTemperature = 31.5 + 0.2 * std::sin(seconds / 60.0);
    // Fixed point with 8 fractional bits: 31.5 becomes 8064.
    p.auxFixed = qint16(std::lround(boardTemperature * 256.0));
    p.auxFloat = 24.0f + 0.01f * float(int(random() % 21) - 10);
    p.status = quint8(0x01 | (anyTare ? 0x02 : 0x00));
    p.stamp = stamp;
    // The zero stamp goes before the glitch, so a pending glitch waits until the zero stamps are
    // used up.
    if (m_zeroStampCount != 0) {
        SimCountdown::take(m_zeroStampCount);
        p.stamp = 0;
    } else if (m_stampGlitch) {
        m_stampGlitch = false;
        p.stamp = stamp + 7654321u;
    }
    // With 42 next and a skip of 5, this packet carries 47 and the numbers 42 to 46 are missing.
    if (m_sequenceSkip > 0) {
        m_sequence = quint16(m_sequence + m_sequenceSkip);
        m_sequenceSkip = 0;
    }
    if (m_sequenceRepeatCount > 0) {
        --m_sequenceRepeatCount;
        // If 41 was sent last, m_sequence is 42; this makes it 41 and the increment below brings
        // it back to 42. A count of 3 therefore sends 41 three more times before 42 follows.
        m_sequence = quint16(m_sequence - 1);   // the previous number once more
    }
    p.sequence = m_sequence++;
    p.withCrc = m_options.firmwareId >= FirstCrcFirmware;
    p.filler = random();
    // While the timed fault runs, take() is not reached, so a counted fault set alongside it keeps
    // its full count.
    if (m_crcErrorsUntilMs >= 0 || SimCountdown::take(m_crcErrorCount))
        p.crcXor = 0x5A5A;
    // A firmware without a checksum has nothing to damage, so its packets count as good even while
    // the fault is on.
    m_lastPacketCrcGood = !(p.withCrc && p.crcXor != 0);
    return SimCodec::encodePacket(p);
}

void SimEngine::queueOutput(const QByteArray &bytes)
{
    if (!m_clientOpen)
        return;   // nobody holds the port: the bytes go nowhere
    m_out.append(bytes);
}

void SimEngine::flushOutput()
{
    if (!m_clientOpen) {
        clearOutput();
        return;
    }
    // Without a stream there is no packet to carry injected bytes, so they go out by themselves.
    if (!m_pendingStray.isEmpty() && !m_streaming) {
        m_out.append(std::exchange(m_pendingStray, {}));
    }
    qsizetype offset = 0;
    while (offset < m_out.size()) {
        qint64 chunk = m_out.size() - offset;
        if (m_splitWrites) {
            // Picks 1 to 57 bytes, or fewer if less is left, so packet borders fall at varying
            // places in the client's reads.
            chunk = 1 + qint64(random() % quint32(qMin<qint64>(chunk, 57)));
        }
        const qint64 n = m_pty.write(m_out.constData() + offset, chunk);
        // The port takes no more for now; the rest stays in m_out for the next tick.
        if (n <= 0)
            break;
        offset += n;
        m_counters.bytesWritten += quint64(n);
        // Split writes: now and then leave the rest for the next tick, so a packet straddles reads.
        if (m_splitWrites && (random() & 3) == 0)
            break;
    }
    m_out.remove(0, offset);
    logWrittenPackets(offset);
}

void SimEngine::clearOutput()
{
    // Both must be emptied together, because the entries in m_queuedPackets are positions in
    // m_out.
    m_out.clear();
    m_queuedPackets.clear();
}

void SimEngine::logWrittenPackets(qsizetype writtenBytes)
{
    if (m_queuedPackets.isEmpty())
        return;
    qsizetype done = 0;
    for (const QueuedPacket &p : std::as_const(m_queuedPackets)) {
        // Ends only grow along the list, so the first packet not fully written stops the search. A
        // packet is logged once its last byte has gone out.
        if (p.end > writtenBytes)
            break;
        m_packetLog.write(QByteArray::number(p.sequence) + ' ' + QByteArray::number(p.stamp) + (p.crcGood ? " k\n" : " c\n"));
        ++done;
    }
    m_queuedPackets.remove(0, done);
    // The written bytes have left the front of m_out, so the positions move with them. After 150
    // bytes, an end at 180 becomes 30.
    for (QueuedPacket &p : m_queuedPackets)
        p.end -= writtenBytes;
}

QByteArray SimEngine::randomBytes(int count)
{
    QByteArray out(qMax(0, count), '\0');
    for (char &c : out)
        c = char(random() & 0xFF);
    return out;
}

quint32 SimEngine::random()
{
    // The state must not be zero, since shifting and combining zero gives zero again. All draws
    // share this state, so adding or removing one changes every value that follows.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}

// ---- faults ---------------------------------------------------------------------------------

void SimEngine::stall(int seconds)
{
    // Holds back sample packets only; answers to commands still go out. Zero or a negative time
    // means until the client reopens the port.
    QMutexLocker lock(&m_mutex);
    if (seconds > 0) {
        m_stallUntilMs = nowMs() + qint64(seconds) * 1000;
    } else {
        m_stallUntilReopen = true;
    }
}

void SimEngine::clearStall()
{
    QMutexLocker lock(&m_mutex);
    m_stallUntilMs = -1;
    m_stallUntilReopen = false;
}

void SimEngine::setZombie(Sim::ZombieMode mode) { QMutexLocker lock(&m_mutex); m_zombie = mode; }
void SimEngine::setIgnoreStop(bool on) { QMutexLocker lock(&m_mutex); m_ignoreStop = on; }
// The bytes wait until emitPackets() sends a packet or, without a stream, until the next
// flushOutput().
void SimEngine::injectGarbage(int byteCount) { QMutexLocker lock(&m_mutex); m_pendingStray.append(randomBytes(byteCount)); }
void SimEngine::injectBytes(const QByteArray &bytes) { QMutexLocker lock(&m_mutex); m_pendingStray.append(bytes); }
void SimEngine::setSplitWrites(bool on) { QMutexLocker lock(&m_mutex); m_splitWrites = on; }

void SimEngine::injectBadValue(Sim::BadValue value, int channel, int count)
{
    QMutexLocker lock(&m_mutex);
    m_badValue = value;
    // Callers count channels from 1 to 4, the code from 0 to 3. A number outside is moved to the
    // nearest channel, so 9 means the fourth.
    m_badValueChannel = qBound(1, channel, 4) - 1;
    m_badValueCount = count;
}

void SimEngine::injectZeroTimestamp(int count) { QMutexLocker lock(&m_mutex); m_zeroStampCount = count; }
void SimEngine::injectCrcErrors(int count) { QMutexLocker lock(&m_mutex); m_crcErrorCount = count; }

void SimEngine::crcErrorsFor(int seconds)
{
    QMutexLocker lock(&m_mutex);
    // Zero or a negative time ends a running period of checksum errors.
    m_crcErrorsUntilMs = seconds > 0 ? nowMs() + qint64(seconds) * 1000 : -1;
}

void SimEngine::injectSequenceGap(int skipped) { QMutexLocker lock(&m_mutex); m_sequenceSkip = qMax(1, skipped); }
void SimEngine::injectSequenceRepeat(int count) { QMutexLocker lock(&m_mutex); m_sequenceRepeatCount = qMax(1, count); }
void SimEngine::injectTimestampGlitch() { QMutexLocker lock(&m_mutex); m_stampGlitch = true; }

void SimEngine::setChannelLevel(int channel, std::optional<float> level)
{
    QMutexLocker lock(&m_mutex);
    m_signals.setLevel(qBound(1, channel, 4) - 1, level);
}

void SimEngine::pauseStream(int seconds)
{
    // The device clock is not stopped, so stamps jump ahead when the stream resumes. No packets
    // are built meanwhile, so sequence numbers continue without a gap, unlike in a stall().
    QMutexLocker lock(&m_mutex);
    m_pauseUntilMs = nowMs() + qint64(qMax(0, seconds)) * 1000;
}

void SimEngine::freezeStream(int seconds)
{
    QMutexLocker lock(&m_mutex);
    m_pauseUntilMs = nowMs() + qint64(qMax(0, seconds)) * 1000;
    // The sample due next is taken when the clock goes on, under the stamp it would have had.
    const quint32 nextSampleMs = m_paceRate > 0 ? m_paceBaseStamp + quint32(m_paceIndex) * quint32(1000 / m_paceRate) : 0;
    m_clock.stand(nextSampleMs);
}

void SimEngine::resetClock()
{
    QMutexLocker lock(&m_mutex);
    // The stream derives its stamps from the pacing base, so without the restart below it would
    // carry on as if the clock had not changed. The same holds for jumpClock().
    m_clock.backToZero();
    restartPacing();
}

void SimEngine::jumpClock(qint64 ms)
{
    QMutexLocker lock(&m_mutex);
    m_clock.leap(ms);
    restartPacing();
}

void SimEngine::setConfigFault(Sim::ConfigFault fault, int count, int param)
{
    QMutexLocker lock(&m_mutex);
    m_configFault = fault;
    m_configFaultCount = fault == Sim::ConfigFault::None ? 0 : count;
    m_configFaultParam = param;
    // Drops a difference that an earlier fault prepared at a store but that no answer has shown
    // yet.
    m_readbackDiffPending = false;
}

void SimEngine::setCalibrationFault(Sim::CalibrationFault fault, int count, int param)
{
    QMutexLocker lock(&m_mutex);
    m_calibFault = fault;
    m_calibFaultCount = fault == Sim::CalibrationFault::None ? 0 : count;
    m_calibFaultParam = param;
}

void SimEngine::setStatusFault(Sim::StatusFault fault, int count)
{
    QMutexLocker lock(&m_mutex);
    m_statusFault = fault;
    m_statusFaultCount = fault == Sim::StatusFault::None ? 0 : count;
}

void SimEngine::setBootLoaderFault(Sim::BootLoaderFault fault, int count, int param)
{
    QMutexLocker lock(&m_mutex);
    // All three counts are set each time, so choosing one fault ends the other two. A parameter
    // outside 1 to 255 falls back to the flash failure status.
    m_bootLoader.setNakCount(fault == Sim::BootLoaderFault::Nak ? count : 0);
    m_bootLoader.setErrorStatusCount(fault == Sim::BootLoaderFault::ErrorStatus ? count : 0,
                                     param > 0 && param <= 0xFF ? quint8(param) : BlStatusFlashFail);
    m_bootLoader.setSilenceCount(fault == Sim::BootLoaderFault::Silence ? count : 0);
}

void SimEngine::unplug(int replugAfterSeconds)
{
    QMutexLocker lock(&m_mutex);
    if (m_plugged) {
        m_pty.close();
        m_plugged = false;
        if (m_clientOpen) {
            m_clientOpen = false;
            Event e;
            e.isFrame = false;
            e.open = false;
            m_events.append(e);
        }
        clearOutput();
    }
    // A negative time leaves the device unplugged until replug() is called, and 0 plugs it back in
    // at the next tick. Calling this while already unplugged only changes that time.
    m_replugAtMs = replugAfterSeconds >= 0 ? nowMs() + qint64(replugAfterSeconds) * 1000 : -1;
}

void SimEngine::replug()
{
    QMutexLocker lock(&m_mutex);
    // Cleared before the attempt, so a failed reopening is not repeated on every tick.
    m_replugAtMs = -1;
    if (m_plugged)
        return;
    // The device draws its power from the cable: plugging it in is a power-up.
    reboot(ResetPowerOn);
    QString error;
    // The setting is applied again before opening, so a port made unopenable while unplugged comes
    // back that way.
    m_pty.setUnopenable(m_unopenable, &error);
    if (!m_pty.open(&error)) {
        m_error = error;
        qWarning("korvex4-sim: replug failed: %s", qPrintable(error));
        return;
    }
    m_plugged = true;
    m_clientOpen = false;
}

void SimEngine::setUnopenable(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_unopenable = on;
    QString error;
    if (!m_pty.setUnopenable(on, &error))
        qWarning("korvex4-sim: %s", qPrintable(error));
}

void SimEngine::clearFaults()
{
    {
        // The lock ends with this inner block because setUnopenable() and replug() take it
        // themselves.
        QMutexLocker lock(&m_mutex);
        m_stallUntilMs = -1;
        m_stallUntilReopen = false;
        m_zombie = Sim::ZombieMode::Off;
        m_ignoreStop = false;
        m_pendingStray.clear();
        m_splitWrites = false;
        m_badValueCount = 0;
        m_zeroStampCount = 0;
        m_crcErrorCount = 0;
        m_crcErrorsUntilMs = -1;
        m_sequenceSkip = 0;
        m_sequenceRepeatCount = 0;
        m_stampGlitch = false;
        // A pause is ended the same way tick() ends it; clearing the deadline alone would leave a
        // frozen clock standing.
        if (m_pauseUntilMs >= 0) {
            m_pauseUntilMs = -1;
            m_clock.goOn();
            restartPacing();
        }
        m_configFault = Sim::ConfigFault::None;
        m_configFaultCount = 0;
        m_readbackDiffPending = false;
        m_calibFault = Sim::CalibrationFault::None;
        m_calibFaultCount = 0;
        m_restartArmed = false;
        m_restartWhenSent = false;
        m_statusFault = Sim::StatusFault::None;
        m_statusFaultCount = 0;
        m_bootLoader.setNakCount(0);
        m_bootLoader.setErrorStatusCount(0);
        m_bootLoader.setSilenceCount(0);
    }
    // Has to come before the replug, which applies m_unopenable to the port it opens.
    setUnopenable(false);
    QMutexLocker lock(&m_mutex);
    const bool plugged = m_plugged;
    lock.unlock();
    // An unplugged device is brought back at once, whatever replug time was set, and starts as
    // after a power-up.
    if (!plugged)
        replug();
}
