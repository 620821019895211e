/*
 * Gives the recovery tests a process-wide, mutex-guarded record of debug messages and a link wired
 * to a simulated device, with signal spies on it. Tests learn what the link did by searching the
 * record by index or by counting spy entries, and the waiting helpers process events until their
 * condition holds. Order matters: construct the harness with its timings, start the device, create
 * or attach the link, then open the port.
 */
#include "recovery/RecoveryHarness.h"

#include "link/Protocol.h"
#include "link/SystemPortDiscovery.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <cstdio>

LogCapture& LogCapture::instance()
{
    static LogCapture capture;
    return capture;
}

void LogCapture::install()
{
    qInstallMessageHandler(&LogCapture::handler);
}

// The hook is copied under the lock and called after its release, because a hook may log or query
// the capture itself, and QMutex is not recursive: it would deadlock. Messages from other threads,
// or logged with no application object, are recorded but run no hook.
void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(type);
    Q_UNUSED(context);
    LogCapture& self = instance();
    std::function<void(const QString&)> hook;
    {
        QMutexLocker lock(&self.m_mutex);
        self.m_lines.append(message);
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            hook = self.m_hook;
    }
    if (hook)
        hook(message);
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
    m_hook = nullptr;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString& line) const
{
    return count(line) > 0;
}

// Compares whole lines, unlike the prefix searches, so a line with extra text is not counted.
int LogCapture::count(const QString& line) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_lines.count(line));
}

int LogCapture::countStartingWith(const QString& prefix) const
{
    return int(startingWith(prefix).size());
}

QStringList LogCapture::startingWith(const QString& prefix) const
{
    QMutexLocker lock(&m_mutex);
    QStringList found;
    for (const QString& line : m_lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

// The result is an absolute index even when 'from' is given. A negative 'from' is clamped to 0,
// and one past the end yields -1, so a caller can store lines().size() and later search only newer
// lines.
int LogCapture::indexOf(const QString& prefix, int from) const
{
    QMutexLocker lock(&m_mutex);
    for (int i = qMax(0, from); i < m_lines.size(); ++i) {
        if (m_lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

void LogCapture::setHook(std::function<void(const QString&)> hook)
{
    QMutexLocker lock(&m_mutex);
    m_hook = std::move(hook);
}

void LogCapture::dump() const
{
    for (const QString& line : lines())
        std::fprintf(stderr, "  | %s\n", qPrintable(line));
}

LinkTiming fastLinkTiming()
{
    // One hour, far beyond the longest single wait in the tests (30 s), so timers set to this stay
    // silent.
    constexpr int kNever = 3600000;
    LinkTiming t;
    t.pumpMs = 10;
    t.heartbeatMs = kNever;
    t.watchdogMs = 20;
    t.systemMonitorMs = kNever;
    t.shutdownPauseMs = 10;
    t.startupStepMs = 10;
    t.startupStartStepMs = 20;
    t.quietMs = 50;
    t.quietMaxMs = 300;
    t.softMeasMs = 20;
    t.drainMs = 60;
    t.wakeMs = 20;
    t.stopMs = 20;
    t.normalMs = 20;
    t.closeMs = 40;
    t.openMs = 80;
    t.hardResetMs = 40;
    t.hardResetPulseMs = 10;
    t.reopenBackoffMs = 20;
    t.reopenBackoffMaxMs = 80;
    t.reopenFoundMs = 20;
    t.reopenOpenMs = 80;
    t.reopenOpenRetryMs = 30;
    t.firstPacketTimeoutMs = 400;
    t.watchdogWarnMs = kNever;
    t.watchdogErrorMs = kNever;
    t.telemetryMs = kNever;
    t.stallMs = kNever;
    return t;
}

// The log restarts at index 0 with each harness; searches from 0 would otherwise find lines of the
// previous test.
RecoveryHarness::RecoveryHarness(const LinkTiming& timing)
{
    LinkTiming::setForTesting(timing);
    LogCapture::instance().clear();
}

// Tears down users before what they use: the hook first, as it may hold pointers to the link or
// the simulator, then the spies, the link, and last the device. With an attached link m_ownedLink
// is empty, and the link stays with its owner.
RecoveryHarness::~RecoveryHarness()
{
    LogCapture::instance().setHook(nullptr);
    m_data.reset();
    m_started.reset();
    m_completed.reset();
    m_needed.reset();
    m_critical.reset();
    m_ownedLink.reset();
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
}

bool RecoveryHarness::startDevice()
{
    m_sim = std::make_unique<DeviceSimulator>();
    if (!m_sim->start()) {
        qWarning("simulator did not start: %s", qPrintable(m_sim->errorString()));
        return false;
    }
    qputenv(SystemPortDiscovery::kPortVariable, QFile::encodeName(m_sim->portPath()));
    return true;
}

bool RecoveryHarness::start()
{
    if (!startDevice())
        return false;
    m_ownedLink = std::make_unique<serial_port>();
    attach(m_ownedLink.get());
    return true;
}

void RecoveryHarness::attach(serial_port* link)
{
    m_link = link;
    m_data = std::make_unique<QSignalSpy>(m_link, &serial_port::serial_read_data);
    m_started = std::make_unique<QSignalSpy>(m_link, &serial_port::recoveryStarted);
    m_completed = std::make_unique<QSignalSpy>(m_link, &serial_port::recoveryCompleted);
    m_needed = std::make_unique<QSignalSpy>(m_link, &serial_port::recoveryNeeded);
    m_critical = std::make_unique<QSignalSpy>(m_link, &serial_port::criticalError);
}

bool RecoveryHarness::openPort()
{
    m_link->set_serial_port(QStringLiteral("921600"), m_sim->portPath());
    m_link->open_serial();
    return QTest::qWaitFor([this] { return m_link->readerPortOpen(); }, 5000);
}

bool RecoveryHarness::startMeasuring(quint16 rate)
{
    if (!openPort())
        return false;
    m_link->set_add_queue(false);
    m_link->set_frequency(rate);
    m_link->write_serial(Protocol::frameSTOP());
    m_link->write_serial(Protocol::frameSETTINGS());
    m_link->write_serial(Protocol::rateSelect(rate));
    m_link->write_serial(Protocol::frameMEAS());
    m_link->write_serial(Protocol::frameSTART());
    m_link->set_add_queue(true);
    return waitForData();
}

bool RecoveryHarness::waitForLine(const QString& prefix, int timeoutMs, int from) const
{
    return QTest::qWaitFor([&] { return LogCapture::instance().indexOf(prefix, from) >= 0; }, timeoutMs);
}

bool RecoveryHarness::waitForData(int timeoutMs)
{
    const qsizetype before = m_data->size();
    return QTest::qWaitFor([&] { return m_data->size() > before; }, timeoutMs);
}

// Zombie mode is set before the unplug, so the device is already mute when it powers up. The
// replug is held back until the link logs that it is waiting for the port. That search starts at
// index 0, so an earlier reopen in the same test would satisfy it at once.
bool RecoveryHarness::replugAsZombieUntilGiveUp()
{
    m_sim->setZombie(DeviceSimulator::ZombieMode::ForGood);
    m_sim->unplug();
    if (!waitForLine(QStringLiteral("SP REOPEN_WAIT port=")))
        return false;
    m_sim->replug();
    return waitForLine(QStringLiteral("SP GIVE_UP reason=ZOMBIE firstPacketTimeouts=5"), 30000);
}

void RecoveryHarness::startStreamingDirectly()
{
    m_sim->setZombie(DeviceSimulator::ZombieMode::Off);
    m_link->set_add_queue(false);
    m_link->write_serial(Protocol::frameSTART());
    m_link->set_add_queue(true);
}
