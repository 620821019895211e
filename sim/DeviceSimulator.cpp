/*
 * Runs a simulated device on its own thread and offers it to callers as one object. SimEngine
 * holds the device's state and behaviour; this class owns the engine and the thread and governs
 * their start and stop order. Apart from start() and stop(), the public calls go straight to the
 * engine in the caller's thread instead of through its event loop. Signals travel the other way,
 * passed on in whichever thread the engine emits them.
 */
#include "sim/DeviceSimulator.h"

#include "sim/SimEngine.h"

#include <QDir>
#include <QThread>

DeviceSimulator::DeviceSimulator(QObject *parent) : DeviceSimulator(Options(), parent) {}

// The thread has no parent and is deleted in the destructor, after stop(). It is created here but
// not started, so the engine can be asked and configured before start().
DeviceSimulator::DeviceSimulator(const Options &options, QObject *parent)
    : QObject(parent), m_engine(std::make_unique<SimEngine>(options)), m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("korvex4-sim device"));
    m_engine->moveToThread(m_thread);
    // A direct connection passes the signal on in the emitting thread. The default one would queue
    // it to the thread of this object and deliver nothing until that thread runs its event loop.
    connect(m_engine.get(), &SimEngine::frameReceived, this, &DeviceSimulator::frameReceived, Qt::DirectConnection);
    connect(m_engine.get(), &SimEngine::clientOpenChanged, this, &DeviceSimulator::clientOpenChanged,
            Qt::DirectConnection);
}

DeviceSimulator::~DeviceSimulator()
{
    // Must come before the delete, because destroying a QThread that still runs aborts the
    // program. The engine goes last, as a member, when no thread uses it any more.
    stop();
    delete m_thread;
}

QString DeviceSimulator::defaultLinkPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset. With /run/user/1000 the result is
    // /run/user/1000/ttyKORVEX0.
    const QString dir = runtime.isEmpty() ? QStringLiteral("/tmp") : QString::fromLocal8Bit(runtime);
    return QDir(dir).filePath(QStringLiteral("ttyKORVEX0"));
}

const char *DeviceSimulator::frameKindName(FrameKind kind)
{
    // Without a default label the compiler can warn when a new FrameKind has no name here; the "?"
    // serves values outside the enumeration.
    switch (kind) {
    case FrameKind::Command: return "CMD";
    case FrameKind::Block: return "BLOCK";
    case FrameKind::Discarded: return "DISCARDED";
    case FrameKind::BootLoader: return "BOOT";
    }
    return "?";
}

bool DeviceSimulator::start()
{
    // A second start() is a success that changes nothing.
    if (m_thread->isRunning())
        return true;
    QString error;
    // Opened in the caller's thread before the device thread exists, so a failure is returned
    // directly and leaves no thread to stop.
    if (!m_engine->open(&error))
        return false;
    m_thread->start();
    // Queued, so beginTicking() runs in the device thread; the call waits in the queue until that
    // thread's event loop is up.
    QMetaObject::invokeMethod(m_engine.get(), &SimEngine::beginTicking, Qt::QueuedConnection);
    return true;
}

// Must not be called from the device thread, for example from a slot connected directly to
// frameReceived: the blocking call would wait for itself.
void DeviceSimulator::stop()
{
    if (m_thread->isRunning()) {
        // Needs the event loop, so it comes before quit(); after it, the call would never be
        // served and this thread would wait for ever.
        QMetaObject::invokeMethod(m_engine.get(), &SimEngine::endTicking, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    }
    // Comes after wait(), so no tick runs alongside it. It is also reached when the thread never
    // ran or was stopped before, as when the destructor follows an explicit stop(), so close() has
    // to accept being repeated.
    m_engine->close();
}

// Tells of the device thread, not of the port or a client.
bool DeviceSimulator::isRunning() const { return m_thread->isRunning(); }
// These forwarders take no lock of their own. An engine method called this way has to cope with
// the device thread working at the same moment, and so does one added later.
QString DeviceSimulator::errorString() const { return m_engine->errorString(); }
QString DeviceSimulator::portPath() const { return m_engine->portPath(); }
QString DeviceSimulator::ptyPath() const { return m_engine->ptyPath(); }
bool DeviceSimulator::isClientOpen() const { return m_engine->isClientOpen(); }
void DeviceSimulator::powerCycle() { m_engine->powerCycle(); }

// Returned by value: the list is a snapshot that does not grow with later frames.
QList<DeviceSimulator::TranscriptEntry> DeviceSimulator::transcript() const { return m_engine->transcript(); }
QList<QByteArray> DeviceSimulator::receivedCommands() const { return m_engine->receivedCommands(); }
void DeviceSimulator::clearTranscript() { m_engine->clearTranscript(); }
void DeviceSimulator::setTranscriptFile(const QString &path) { m_engine->setTranscriptFile(path); }

int DeviceSimulator::firmwareId() const { return m_engine->firmwareId(); }
DeviceSimulator::Mode DeviceSimulator::mode() const { return m_engine->mode(); }
bool DeviceSimulator::isStreaming() const { return m_engine->isStreaming(); }
int DeviceSimulator::rateHz() const { return m_engine->rateHz(); }
bool DeviceSimulator::isCalibrationMode() const { return m_engine->isCalibrationMode(); }
bool DeviceSimulator::isBusy() const { return m_engine->isBusy(); }
bool DeviceSimulator::inBootLoader() const { return m_engine->inBootLoader(); }
QByteArray DeviceSimulator::bootLoaderImage() const { return m_engine->bootLoaderImage(); }
quint32 DeviceSimulator::bootLoaderAddress() const { return m_engine->bootLoaderAddress(); }
QByteArray DeviceSimulator::configBlock() const { return m_engine->configBlock(); }
void DeviceSimulator::setConfigBlock(const QByteArray &block) { m_engine->setConfigBlock(block); }
QByteArray DeviceSimulator::permanentConfigBlock() const { return m_engine->permanentConfigBlock(); }
void DeviceSimulator::setPermanentConfigBlock(const QByteArray &block) { m_engine->setPermanentConfigBlock(block); }
QVector<float> DeviceSimulator::calibrationTable() const { return m_engine->calibrationTable(); }
void DeviceSimulator::setCalibrationTable(const QVector<float> &table) { m_engine->setCalibrationTable(table); }
QVector<float> DeviceSimulator::permanentCalibrationTable() const { return m_engine->permanentCalibrationTable(); }
// Take one copy and read all fields from it; values from separate calls can belong to different
// moments while the device streams.
DeviceSimulator::Counters DeviceSimulator::counters() const { return m_engine->counters(); }
DeviceSimulator::StatusCounters DeviceSimulator::statusCounters() const { return m_engine->statusCounters(); }
void DeviceSimulator::setStatusCounters(const StatusCounters &counters) { m_engine->setStatusCounters(counters); }

void DeviceSimulator::stall(int seconds) { m_engine->stall(seconds); }
void DeviceSimulator::clearStall() { m_engine->clearStall(); }
void DeviceSimulator::setZombie(ZombieMode mode) { m_engine->setZombie(mode); }
void DeviceSimulator::setIgnoreStop(bool on) { m_engine->setIgnoreStop(on); }
void DeviceSimulator::injectGarbage(int byteCount) { m_engine->injectGarbage(byteCount); }
void DeviceSimulator::injectBytes(const QByteArray &bytes) { m_engine->injectBytes(bytes); }
void DeviceSimulator::setSplitWrites(bool on) { m_engine->setSplitWrites(on); }
void DeviceSimulator::injectBadValue(BadValue value, int channel, int count) { m_engine->injectBadValue(value, channel, count); }
void DeviceSimulator::injectZeroTimestamp(int count) { m_engine->injectZeroTimestamp(count); }
void DeviceSimulator::injectCrcErrors(int count) { m_engine->injectCrcErrors(count); }
void DeviceSimulator::crcErrorsFor(int seconds) { m_engine->crcErrorsFor(seconds); }
void DeviceSimulator::injectSequenceGap(int skipped) { m_engine->injectSequenceGap(skipped); }
void DeviceSimulator::injectSequenceRepeat(int count) { m_engine->injectSequenceRepeat(count); }
void DeviceSimulator::injectTimestampGlitch() { m_engine->injectTimestampGlitch(); }
void DeviceSimulator::pauseStream(int seconds) { m_engine->pauseStream(seconds); }
void DeviceSimulator::freezeStream(int seconds) { m_engine->freezeStream(seconds); }
void DeviceSimulator::setChannelLevel(int channel, float value) { m_engine->setChannelLevel(channel, value); }
// The engine takes an optional level, so "no fixed level" stays distinct from a fixed level of 0.
void DeviceSimulator::clearChannelLevel(int channel) { m_engine->setChannelLevel(channel, std::nullopt); }
void DeviceSimulator::resetClock() { m_engine->resetClock(); }
void DeviceSimulator::jumpClock(qint64 ms) { m_engine->jumpClock(ms); }
// count and param pass unchanged, here and in the other fault setters. An omitted param arrives as
// 0; the defaults named beside the enumerators are not filled in by this class.
void DeviceSimulator::setConfigFault(ConfigFault fault, int count, int param) { m_engine->setConfigFault(fault, count, param); }
void DeviceSimulator::setCalibrationFault(CalibrationFault fault, int count, int param) { m_engine->setCalibrationFault(fault, count, param); }
void DeviceSimulator::setStatusFault(StatusFault fault, int count) { m_engine->setStatusFault(fault, count); }
void DeviceSimulator::setBootLoaderFault(BootLoaderFault fault, int count, int param) { m_engine->setBootLoaderFault(fault, count, param); }
void DeviceSimulator::unplug(int replugAfterSeconds) { m_engine->unplug(replugAfterSeconds); }
void DeviceSimulator::replug() { m_engine->replug(); }
void DeviceSimulator::setUnopenable(bool on) { m_engine->setUnopenable(on); }
void DeviceSimulator::clearFaults() { m_engine->clearFaults(); }
