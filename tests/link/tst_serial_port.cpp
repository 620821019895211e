/*
 * Runs serial_port on the test thread and its reader on another, with a pty as the line: the bytes
 * sent are read back from the far end, and answers are written into it. Commands pass from
 * write_serial() into a queue that timeout() empties one unit per call, while closing sends its
 * frames past the queue. A test sets its timing, builds the port with makePort(), usually opens it
 * with openPort(), then compares bytes, signals and log lines. Since the writing happens on the
 * other thread, received bytes are polled with QTRY macros.
 */
#include "link/FixedPortDiscovery.h"
#include "link/LinkTestSupport.h"
#include "link/LinkTiming.h"
#include "link/Protocol.h"
#include "link/PtyPair.h"
#include "link/SerialReader.h"
#include "link/serial_port.h"

#include <QtTest>

#include <memory>

using namespace LinkTestSupport;

namespace {
// One hour in milliseconds, far longer than a test runs, so the only ticks are direct calls of
// timeout() and wake_up_timeout().
constexpr int kNever = 3600 * 1000;   // a timer the test drives by hand
const QString kPortLog = QStringLiteral("KORVEX-4_serial_port.log");
const QString kCommandLog = QStringLiteral("komut.log");
}

// The link controller with its reader on the link thread, against a pty pair.
class SerialPortTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pumpSendsOneUnitPerTick();
    void pumpTimerPacesQueuedCommands();
    void fiveByteRemainderWaitsForMore();
    void staleQueueDroppedAtOpen();
    void unconfiguredOpenIsRefused();
    void heartbeat();
    void heartbeatTimerSendsWake();
    void firmwareIdSetsCrcGate_data();
    void firmwareIdSetsCrcGate();
    void closeSendsStopThenMeasDirectly();
    void batchesFollowTheRate_data();
    void batchesFollowTheRate();
    void statusDumpGivesBackCalibrationGuard_data();
    void statusDumpGivesBackCalibrationGuard();
    void calibrationDownloadKeepsGuard();
    void startupSequenceFrames();

private:
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<serial_port> m_port;
    void makePort(LinkTiming timing);
    void openPort();
    QStringList commandNames() const;
    // Runs f on the reader's thread and blocks until its result is back, so reader state is not
    // read from two threads at once. Calls queued to that thread earlier run first, and the answer
    // includes their effect. Calling it from the reader's own thread would deadlock.
    template <typename T, typename F>
    T askReader(F&& f)
    {
        T value{};
        QMetaObject::invokeMethod(m_port->reader(), std::forward<F>(f), Qt::BlockingQueuedConnection, &value);
        return value;
    }
};

void SerialPortTest::init()
{
    // Several tests compare whole lists or counts of log lines, so lines left by an earlier test
    // would break them.
    removeLinkLogs();
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
}

void SerialPortTest::cleanup()
{
    // The port goes first, while the far end of its line still exists.
    m_port.reset();
    m_pty.reset();
    // The timing is static and would outlast the test that set it.
    LinkTiming::setForTesting(LinkTiming{});
}

void SerialPortTest::makePort(LinkTiming timing)
{
    // Set before the port is built, so that whatever it reads of the timing during construction is
    // already the test's.
    LinkTiming::setForTesting(timing);
    m_port = std::make_unique<serial_port>(nullptr, std::make_shared<FixedPortDiscovery>());
    m_port->set_serial_port(QStringLiteral("921600"), m_pty->slavePath());
}

void SerialPortTest::openPort()
{
    QSignalSpy state(m_port.get(), &serial_port::serial_port_state);
    m_port->open_serial();
    // The port is opened on the reader's thread, so the result has to be waited for.
    QTRY_VERIFY(m_port->readerPortOpen());
    QCOMPARE(state.count(), 1);
    // A newly opened port starts with 1200-byte emission, whatever rate is chosen later.
    QCOMPARE(askReader<quint16>([r = m_port->reader()] { return r->emissionSize(); }), quint16(1200));
}

QStringList SerialPortTest::commandNames() const
{
    QStringList names;
    // A log line begins with the command's name, as in "STOP len=6 data=...", so the first word
    // gives the names in the order of the writes.
    for (const QString& m : logMessages(kCommandLog))
        names << m.section(QLatin1Char(' '), 0, 0);
    return names;
}

void SerialPortTest::pumpSendsOneUnitPerTick()
{
    LinkTiming timing;
    timing.pumpMs = kNever;
    timing.heartbeatMs = kNever;
    makePort(timing);
    openPort();
    m_port->write_serial(Protocol::stop());
    m_port->write_serial(Protocol::settingsMode());
    m_port->write_serial(Protocol::rateSelect(50));
    QCOMPARE(m_port->pendingTxBytes(), 18);

    // One tick takes one 6-byte command off the queue: 18 bytes become 12, then 6, then 0.
    m_port->timeout();
    QCOMPARE(m_port->pendingTxBytes(), 12);
    QTRY_COMPARE(m_pty->received(), Protocol::stop());
    m_port->timeout();
    m_port->timeout();
    QCOMPARE(m_port->pendingTxBytes(), 0);
    m_port->timeout();   // empty queue: nothing more
    QTRY_COMPARE(m_pty->received().size(), 18);
    QCOMPARE(m_pty->received(), Protocol::stop() + Protocol::settingsMode() + Protocol::rateSelect(50));

    const QStringList sends = logMessages(kPortLog).filter(QStringLiteral("serial_port::timeout - Sending command"));
    // The logged size is what remains after the command was taken out, hence 12, 6, 0. The fourth
    // tick found nothing to send and adds no line.
    QCOMPARE(sends, QStringList({QStringLiteral("serial_port::timeout - Sending command, buffer size: 12"),
                                 QStringLiteral("serial_port::timeout - Sending command, buffer size: 6"),
                                 QStringLiteral("serial_port::timeout - Sending command, buffer size: 0")}));
}

void SerialPortTest::pumpTimerPacesQueuedCommands()
{
    LinkTiming timing;
    timing.heartbeatMs = kNever;
    makePort(timing);
    openPort();
    // A single call with 18 bytes: the pump has to cut the commands apart itself, as the calls
    // give it no boundaries.
    m_port->write_serial(Protocol::stop() + Protocol::settingsMode() + Protocol::rateSelect(50));
    QTRY_COMPARE(m_port->pendingTxBytes(), 0);
    QTRY_COMPARE(m_pty->received().size(), 18);
    // Three separate 6-byte writes, not one.
    QCOMPARE(commandNames(), QStringList({"STOP", "SETTINGS_MODE", "RATE_SELECT"}));
}

void SerialPortTest::fiveByteRemainderWaitsForMore()
{
    LinkTiming timing;
    timing.pumpMs = kNever;
    timing.heartbeatMs = kNever;
    makePort(timing);
    openPort();
    // One byte short of a 6-byte unit, so the two ticks that follow must leave it in the queue.
    const QByteArray first = QByteArray::fromHex("0201000000");
    m_port->write_serial(first);
    m_port->timeout();
    m_port->timeout();
    QCOMPARE(m_port->pendingTxBytes(), 5);
    // Now 5 + 3 = 8 bytes are waiting. The next tick sends six of them, the old five and 03, and
    // keeps aa bb.
    m_port->write_serial(QByteArray::fromHex("03aabb"));
    m_port->timeout();
    QCOMPARE(m_port->pendingTxBytes(), 2);
    QTRY_COMPARE(m_pty->received(), first + QByteArray::fromHex("03"));
    QCOMPARE(commandNames(), QStringList({"RANGE_SELECT"}));
}

void SerialPortTest::staleQueueDroppedAtOpen()
{
    LinkTiming timing;
    timing.heartbeatMs = kNever;
    makePort(timing);
    // Disconnected: the pump keeps what it gets.
    m_port->write_serial(Protocol::rateSelect(4));
    m_port->timeout();
    QCOMPARE(m_port->pendingTxBytes(), 6);
    openPort();
    QCOMPARE(m_port->pendingTxBytes(), 0);
    QVERIFY(logMessages(kPortLog).contains(
        QStringLiteral("SP BUFFER_CLEAR: Clearing 6 bytes from command buffer before open")));
    // The pump timer runs at its default here and the heartbeat is held off, so a command that
    // survived the opening would reach the far end during this wait.
    QTest::qWait(50);
    QVERIFY(m_pty->received().isEmpty());
}

void SerialPortTest::unconfiguredOpenIsRefused()
{
    makePort(LinkTiming{});
    // Replaces the valid speed given by makePort() with text that is not a number.
    m_port->set_serial_port(QStringLiteral("fast"), m_pty->slavePath());
    QSignalSpy state(m_port.get(), &serial_port::serial_port_state);
    m_port->open_serial();
    // No wait: the refusal is signalled from within open_serial().
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QVERIFY(logMessages(kPortLog).contains(QStringLiteral("ERROR: serial_port::open_serial - Port not configured!")));
}

// The port is never opened and the pump is held, so wake-ups pile up in the queue and its size
// counts them: 0 before connecting is enabled, 6 after it, still 6 while paused, 12 once resumed.
void SerialPortTest::heartbeat()
{
    LinkTiming timing;
    timing.pumpMs = kNever;
    timing.heartbeatMs = kNever;
    makePort(timing);
    m_port->wake_up_timeout();
    QCOMPARE(m_port->pendingTxBytes(), 0);
    m_port->set_connect_enable();
    m_port->wake_up_timeout();
    QCOMPARE(m_port->pendingTxBytes(), 6);
    m_port->setHeartbeatPaused(true);
    m_port->wake_up_timeout();
    QCOMPARE(m_port->pendingTxBytes(), 6);
    m_port->setHeartbeatPaused(false);
    m_port->wake_up_timeout();
    QCOMPARE(m_port->pendingTxBytes(), 12);
    const QStringList log = logMessages(kPortLog);
    QCOMPARE(log.count(QStringLiteral("WARNING: serial_port::wake_up_timeout - m_connectEnable is false, wake up not sent")), 1);
    QCOMPARE(log.count(QStringLiteral("serial_port::wake_up_timeout - Wake up command (0x34) added to buffer")), 2);
    QCOMPARE(log.count(QStringLiteral("SP HEARTBEAT PAUSED (calibration upload)")), 1);
    QCOMPARE(log.count(QStringLiteral("SP HEARTBEAT RESUMED")), 1);
}

void SerialPortTest::heartbeatTimerSendsWake()
{
    LinkTiming timing;
    timing.heartbeatMs = 100;
    makePort(timing);
    openPort();
    QTRY_VERIFY(m_pty->received().size() >= 6);
    // Further wake-ups may already have followed, so only the first six bytes are compared.
    // Nothing here calls set_connect_enable(); after opening, the wake-up must come without it.
    QCOMPARE(m_pty->received().left(6), Protocol::wake());
}

void SerialPortTest::firmwareIdSetsCrcGate_data()
{
    QTest::addColumn<uint>("firmwareId");
    QTest::addColumn<bool>("gate");
    // 402 and 403 are the two sides of the limit: the gate is on from 403 upwards.
    QTest::newRow("402") << 402u << false;
    QTest::newRow("403") << 403u << true;
    QTest::newRow("404") << 404u << true;
}

void SerialPortTest::firmwareIdSetsCrcGate()
{
    QFETCH(uint, firmwareId);
    QFETCH(bool, gate);
    makePort(LinkTiming{});
    openPort();
    // Opening starts with the gate off whatever it was.
    QCOMPARE(askReader<bool>([r = m_port->reader()] { return r->crcCheckEnabled(); }), false);
    m_port->setFirmwareId(firmwareId);
    QCOMPARE(askReader<bool>([r = m_port->reader()] { return r->crcCheckEnabled(); }), gate);
    // Crosses the limit the other way, so a later id must be able to turn the gate off as well as
    // on.
    m_port->setFirmwareId(gate ? 402 : 403);
    QCOMPARE(askReader<bool>([r = m_port->reader()] { return r->crcCheckEnabled(); }), !gate);
}

void SerialPortTest::closeSendsStopThenMeasDirectly()
{
    LinkTiming timing;
    timing.pumpMs = kNever;
    timing.heartbeatMs = kNever;
    makePort(timing);
    openPort();
    m_port->write_serial(Protocol::rateSelect(100));   // waiting in the queue: must not go out
    QSignalSpy state(m_port.get(), &serial_port::serial_port_state);
    m_port->close_serial();
    // Closing is finished only when the state signal arrives, so the checks below wait for it.
    QTRY_COMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QVERIFY(!m_port->readerPortOpen());
    QCOMPARE(m_port->pendingTxBytes(), 0);
    // The pump is held for the whole test, so these two frames cannot have come through the queue,
    // and the queued rate command must be missing.
    QTRY_COMPARE(m_pty->received(), Protocol::frameSTOP() + Protocol::frameMEAS());
    QCOMPARE(commandNames(), QStringList({"STOP", "MEASURE_MODE"}));
    const QStringList log = logMessages(kPortLog);
    const qsizetype shutdownDone = log.indexOf(QStringLiteral("SP SHUTDOWN done"));
    QVERIFY(log.indexOf(QStringLiteral("SP USER_CLOSE requested")) < shutdownDone);
    // Positions in the log give the order in time: the shutdown frames are dealt with before the
    // queue is cleared and the port is reported closed.
    QVERIFY(shutdownDone < log.indexOf(QStringLiteral("SP BUFFER_CLEAR: Clearing 6 bytes from command buffer on close")));
    QVERIFY(shutdownDone < log.indexOf(QStringLiteral("SP PORT: Port closed (readerPortOpen=0)")));
}

void SerialPortTest::batchesFollowTheRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("batchBytes");
    // Both rows are 20 ms of data in 40-byte packets: 20 packets at 1000 per second are 800 bytes,
    // one packet at 50 per second is 40.
    QTest::newRow("1000") << 1000 << 800;
    QTest::newRow("50") << 50 << 40;
}

void SerialPortTest::batchesFollowTheRate()
{
    QFETCH(int, rate);
    QFETCH(int, batchBytes);
    makePort(LinkTiming{});
    openPort();
    QSignalSpy data(m_port.get(), &serial_port::serial_read_data);
    m_port->set_frequency(ushort(rate));
    QCOMPARE(askReader<quint16>([r = m_port->reader()] { return r->emissionSize(); }), quint16(batchBytes));
    // Exactly one batch is written, so exactly one signal must come, holding all of it.
    QVERIFY(m_pty->write(packets(batchBytes / Protocol::kPacketSize)));
    QTRY_COMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(0).toULongLong(), qulonglong(batchBytes));
    QCOMPARE(data.at(0).at(1).value<ushort>(), ushort(batchBytes));
    QCOMPARE(data.at(0).at(2).toByteArray().size(), batchBytes);
}

void SerialPortTest::statusDumpGivesBackCalibrationGuard_data()
{
    QTest::addColumn<bool>("guardBefore");
    QTest::addColumn<bool>("answered");
    QTest::newRow("off, timeout") << false << false;
    QTest::newRow("on, timeout") << true << false;
    QTest::newRow("off, answered") << false << true;
    QTest::newRow("on, answered") << true << true;
}

// The dump turns the calibration guard on for its own duration and then puts back the value found
// before, whether the device answered or not. The four rows cross both starting values with both
// endings.
void SerialPortTest::statusDumpGivesBackCalibrationGuard()
{
    QFETCH(bool, guardBefore);
    QFETCH(bool, answered);
    LinkTiming timing;
    timing.settleMs = 20;
    timing.statusDumpTimeoutMs = 300;
    timing.heartbeatMs = kNever;
    makePort(timing);
    openPort();
    m_port->set_add_queue(false);
    m_port->setCalibrationMode(guardBefore);
    QSignalSpy received(m_port.get(), &serial_port::statusDumpReceived);
    QSignalSpy timedOut(m_port.get(), &serial_port::statusDumpTimedOut);
    m_port->startStatusDump();
    // On at once, even where it was off before.
    QVERIFY(m_port->calibrationModeActive());
    QTRY_COMPARE(m_pty->received(), Protocol::statusDump());
    if (answered) {
        QByteArray frame("\xAA\xAA\x43", 3);
        // 3 header bytes, 29 payload bytes and 2 footer bytes make the 34-byte status frame.
        frame.append(QByteArray(29, '\x05')).append("\x55\x55", 2);
        QVERIFY(m_pty->write(frame));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), frame);
    } else {
        QTRY_COMPARE(timedOut.count(), 1);
    }
    // Compared without a further wait: whoever handles either signal can count on the old value
    // being back.
    QCOMPARE(m_port->calibrationModeActive(), guardBefore);
}

void SerialPortTest::calibrationDownloadKeepsGuard()
{
    LinkTiming timing;
    timing.settleMs = 20;
    timing.calibDownloadTimeoutMs = 200;
    makePort(timing);
    openPort();
    m_port->set_add_queue(false);
    QSignalSpy timedOut(m_port.get(), &serial_port::calibrationDownloadTimeout);
    m_port->startCalibrationDownload();
    QTRY_COMPARE(m_pty->received(), Protocol::calibDownload());
    QTRY_COMPARE(timedOut.count(), 1);
    // Unlike the status dump, a calibration download that times out leaves the guard on.
    QVERIFY(m_port->calibrationModeActive());
    // Opening the port anew resets it.
    m_port->open_serial();
    // Checked right after the call, as the reset belongs to open_serial() itself and does not wait
    // for the reader.
    QVERIFY(!m_port->calibrationModeActive());
}

void SerialPortTest::startupSequenceFrames()
{
    LinkTiming timing;
    // A wake-up from the heartbeat would slip in among the frames compared below.
    timing.heartbeatMs = kNever;
    makePort(timing);
    openPort();
    m_port->set_frequency(200);
    QSignalSpy done(m_port.get(), &serial_port::recoveryCompleted);
    m_port->startStartupSequence();
    QVERIFY(m_port->recoveryInProgress());
    QVERIFY(done.wait(3000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QVERIFY(!m_port->recoveryInProgress());
    // Nine steps but seven frames of 6 bytes, 42 in all: the two CLEAR steps, 5 and 9, send
    // nothing.
    QTRY_COMPARE(m_pty->received().size(), 42);
    QCOMPARE(m_pty->received(), Protocol::frameSTOP() + Protocol::frameSETTINGS() + Protocol::frameDOWNLOAD()
                                    + Protocol::frameWAKE() + Protocol::rateSelect(200) + Protocol::frameMEAS()
                                    + Protocol::frameSTART());
    const QStringList steps = logMessages(kPortLog).filter(QStringLiteral("SP INIT step="));
    QCOMPARE(steps, QStringList({"SP INIT step=1/9 cmd=STOP", "SP INIT step=2/9 cmd=SETTINGS",
                                 "SP INIT step=3/9 cmd=DOWNLOAD", "SP INIT step=4/9 cmd=WAKE",
                                 "SP INIT step=5/9 cmd=CLEAR", "SP INIT step=6/9 cmd=RATE freq=200",
                                 "SP INIT step=7/9 cmd=MEAS", "SP INIT step=8/9 cmd=START",
                                 "SP INIT step=9/9 cmd=CLEAR"}));
    QVERIFY(logMessages(kPortLog).filter(QStringLiteral("SP RECOVER done ok=1 durMs=")).size() == 1);
}

QTEST_GUILESS_MAIN(SerialPortTest)
#include "tst_serial_port.moc"
