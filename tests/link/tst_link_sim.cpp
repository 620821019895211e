/*
 * Runs the real serial link against a simulated device and checks both ends of the conversation.
 * Before each test a fresh simulator is started and its port path put in the environment, so that
 * discovery finds it; connectToDevice() then opens that port and sets the rate. One test compares
 * the simulator's transcript with the frames expected at start-up, the other pulls the device away
 * and checks that the loss is reported once. The timings and the environment variable are
 * process-wide, so cleanup puts them back.
 */
#include "link/LinkTestSupport.h"
#include "link/LinkTiming.h"
#include "link/Protocol.h"
#include "link/SerialReader.h"
#include "link/SystemPortDiscovery.h"
#include "link/serial_port.h"
#include "sim/DeviceSimulator.h"

#include <QtTest>

#include <memory>

using namespace LinkTestSupport;

// The whole link against the simulated device, found the way the session finds it: through
// KORVEX4_PORT and the system port discovery.
class LinkSimTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startupSequenceAsTheDeviceSeesIt();
    void portLossWhenTheDeviceIsUnplugged();

private:
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<serial_port> m_port;
    void connectToDevice(int rate);
};

void LinkSimTest::init()
{
    // The unplug test counts log lines exactly, so lines left by an earlier test would break it.
    removeLinkLogs();
    LinkTiming timing;
    timing.heartbeatMs = 3600 * 1000;   // keep WAKE out of the device's transcript
    timing.telemetryMs = 200;
    LinkTiming::setForTesting(timing);
    m_sim = std::make_unique<DeviceSimulator>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    qputenv(SystemPortDiscovery::kPortVariable, m_sim->portPath().toLocal8Bit());
}

void LinkSimTest::cleanup()
{
    // The link goes before the device, so tearing down the simulator is not seen as a lost port.
    m_port.reset();
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
    qunsetenv(SystemPortDiscovery::kPortVariable);
    LinkTiming::setForTesting(LinkTiming{});
}

void LinkSimTest::connectToDevice(int rate)
{
    m_port = std::make_unique<serial_port>();
    const QList<DevicePortInfo> ports = SystemPortDiscovery().candidates();
    // Exactly one candidate is required before ports.first() is used, which needs a list that is
    // not empty.
    QCOMPARE(ports.size(), 1);
    m_port->set_serial_port(QStringLiteral("921600"), ports.first().portName);
    m_port->open_serial();
    QTRY_VERIFY(m_port->readerPortOpen());
    m_port->set_frequency(ushort(rate));
}

void LinkSimTest::startupSequenceAsTheDeviceSeesIt()
{
    connectToDevice(100);
    // Both spies exist before the sequence starts, so entry 0 of data is the configuration block
    // and not a later packet.
    QSignalSpy data(m_port.get(), &serial_port::serial_read_data);
    QSignalSpy done(m_port.get(), &serial_port::recoveryCompleted);
    m_sim->clearTranscript();
    m_port->startStartupSequence();
    QVERIFY(done.wait(3000));
    QCOMPARE(done.at(0).at(0).toBool(), true);

    // The device may take in the last frame after the link reports completion, hence the retrying
    // compare.
    QTRY_COMPARE(m_sim->receivedCommands().size(), 7);
    QList<DeviceSimulator::TranscriptEntry> commands;
    for (const DeviceSimulator::TranscriptEntry& e : m_sim->transcript()) {
        if (e.kind == DeviceSimulator::FrameKind::Command)
            commands << e;
    }
    const QList<QByteArray> expected{Protocol::frameSTOP(), Protocol::frameSETTINGS(), Protocol::frameDOWNLOAD(),
                                     Protocol::frameWAKE(), Protocol::rateSelect(100), Protocol::frameMEAS(),
                                     Protocol::frameSTART()};
    QCOMPARE(commands.size(), expected.size());
    // Seven commands give six intervals: frames at 0 and 100 ms pass, a second one at 85 ms would
    // fail.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(commands.at(i).bytes, expected.at(i));
        // Every step waits its 100 ms before the next one (timers may fire a little early).
        if (i > 0)
            QVERIFY2(commands.at(i).timeMs - commands.at(i - 1).timeMs >= 90,
                     qPrintable(QStringLiteral("step %1 after %2 ms").arg(i + 1).arg(commands.at(i).timeMs - commands.at(i - 1).timeMs)));
    }
    // The configuration block the device sent for DOWNLOAD is handed on whole, once, before the
    // measurements flow.
    QTRY_VERIFY(data.count() > 3);
    // Argument 1 is the length and argument 2 the bytes. Slots are four bytes wide, so 33 * 4 =
    // 132 bytes cover slots 0 to 32 and stop just before slot 33.
    QCOMPARE(data.at(0).at(1).value<ushort>(), ushort(1200));
    // The device's block as it was before the rate of the start-up changed its slot 33.
    QCOMPARE(data.at(0).at(2).toByteArray().left(33 * 4), m_sim->configBlock().left(33 * 4));
    QCOMPARE(data.at(0).at(2).toByteArray().size(), 1200);
    for (int i = 1; i < data.size(); ++i)
        QCOMPARE(data.at(i).at(1).value<ushort>(), ushort(80));
    QVERIFY(m_sim->isStreaming());
}

void LinkSimTest::portLossWhenTheDeviceIsUnplugged()
{
    connectToDevice(100);
    m_port->startStartupSequence();
    QSignalSpy data(m_port.get(), &serial_port::serial_read_data);
    QTRY_VERIFY(data.count() > 0);

    int lost = 0;
    QString lostName;
    // With this as context the lambda runs in the test's thread, so the plain counter needs no
    // lock.
    connect(m_port->reader(), &SerialReader::portLost, this,
            [&](const QString& name, const QString&, qlonglong) {
                ++lost;
                lostName = name;
            });
    // Attached once the port is open, so the closing is the only state change it should see.
    QSignalSpy state(m_port.get(), &serial_port::serial_port_state);
    m_sim->unplug();
    QTRY_VERIFY(!m_port->readerPortOpen());
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QTRY_COMPARE(lost, 1);
    QCOMPARE(lostName, m_sim->portPath());
    QVERIFY(!SystemPortDiscovery().isListed(m_sim->portPath()));
    // Further port checks do not report the same loss again.
    QTest::qWait(500);
    QCOMPARE(lost, 1);
    const QStringList readerLog = logMessages(QStringLiteral("KORVEX-4_SerialReader.log"));
    QCOMPARE(readerLog.filter(QStringLiteral("SR PORT_CLOSED port=")).size(), 1);
    QCOMPARE(readerLog.filter(QStringLiteral("closing port immediately")).size(), 1);
}

QTEST_GUILESS_MAIN(LinkSimTest)
#include "tst_link_sim.moc"
