/*
 * Runs a MainWindow against a simulated device and checks both ends: what the window and its
 * settings hold, and which frames the simulator received, in what order and with what pauses. Each
 * test gets its own SimSession, connects with index 1 (the device's configuration is taken over)
 * or 2 (the user's settings are sent), and then acts on the window. Configuration blocks are
 * edited as decoded copies and handed back to the simulator. Waits run the event loop, since
 * handshakes, streaming and the watchdog need it to make progress.
 */
#include "LogCapture.h"
#include "SimSession.h"
#include "link/serial_port.h"
#include "session/ConfigurationBlock.h"
#include "session/SessionTiming.h"
#include "settings/SettingsManager.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The spaces in the text are for reading only and are removed before decoding, so "01 00" gives
// two bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Whole six-byte frames are compared, since the first byte is not enough: stop and start, settings
// and measurement, and download and upload differ only in the last byte.
const QByteArray kStop = hex("01 00 00 00 00 00");
const QByteArray kSettings = hex("00 00 00 00 00 00");
const QByteArray kDownload = hex("31 00 00 00 00 00");
const QByteArray kUpload = hex("31 00 00 00 00 01");
const QByteArray kMeas = hex("00 00 00 00 00 01");
const QByteArray kStart = hex("01 00 00 00 00 01");
// Frames are timed where the device reads them: a frame read late by a busy device thread
// shortens its gap to the next one. The slack stays far below the pauses themselves.
constexpr int kTickSlackMs = 30;

// Gives a decoded copy. Changes to it reach the simulator only when toBytes() is passed to
// setConfigBlock().
ConfigurationBlock blockOf(const QByteArray& bytes)
{
    ConfigurationBlock block;
    block.readFrom(bytes);
    return block;
}

} // namespace

// Connections against the simulated device: download, upload, tare, disconnect, watchdog.
class TestSessionConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SessionTiming timing;
        // Set once before the first window exists. It is long enough not to fire between batches
        // at 20 per second, which come 50 ms apart, and short enough to wait for in a test.
        timing.linkWatchdogMs = 1500;
        SessionTiming::setForTesting(timing);
    }

    void init()
    {
        m_session = std::make_unique<SimSession>();
        // A failed check in init() makes QTest skip the test function, so no test runs on a
        // session that did not start.
        QVERIFY(m_session->start());
    }

    void cleanup()
    {
        m_session.reset();
    }

    void downloadConnectAppliesTheDevicesConfiguration()
    {
        DeviceSimulator& sim = m_session->sim();
        ConfigurationBlock device = blockOf(sim.configBlock());
        device.setName(1, QStringLiteral("Load"));
        device.setUnit(1, QStringLiteral("kN"));
        device.setName(4, QStringLiteral("ABCDEFGHIJ"));
        device.setInteger(1, 2);            // channel 2 bridge
        // On a bridge channel the device holds V/V and the settings show mV/V: 0.002 x 1000 = 2.
        // The 0.5 below is outside the V/V range, so it stays 0.5 and is logged once.
        device.setFloating(155, 0.002f);    // shown as 2 mV/V
        device.setFloating(159, 0.5f);      // not a V/V value: shown as it is
        device.setInteger(8, 3);
        device.setInteger(22, 1);           // channel 3 tared
        device.setFloating(172, 1.5f);
        // Only the offset is set here, not channel 4's tare flag, so the window must keep 0 for
        // this channel.
        device.setFloating(173, 2.5f);      // channel 4 not tared: offset ignored
        sim.setConfigBlock(device.toBytes());

        LogCapture log;
        MainWindow& window = m_session->window();
        QSignalSpy blocking(&window, &MainWindow::toggleWidgetInteraction);
        // The handshake's pauses and its quiet wait leave the event loop running: the 15 ms
        // display timer keeps ticking (a blocking quiet wait alone would stop it for 400 ms).
        QElapsedTimer clock;
        clock.start();
        // Starting at 0 makes the wait before the first tick count as a gap too.
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        connect(&window, &MainWindow::send_m_zaman_toNewGUI, this, [&] {
            longestGap = qMax(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        QVERIFY(m_session->connectAndWait(1));
        // The lambda writes to locals of this function while the window lives on until cleanup(),
        // so the connection has to end here.
        disconnect(&window, &MainWindow::send_m_zaman_toNewGUI, this, nullptr);
        // The limit lies between the two cases: well above the 15 ms tick, and below the 400 ms
        // that a blocking wait would cause.
        QVERIFY2(longestGap < 300, qPrintable(QString::number(longestGap)));

        SettingsManager& store = *window.settingsManager();
        QCOMPARE(store.an_in1_name(), QStringLiteral("Load"));
        QCOMPARE(store.an_in1_unit(), QStringLiteral("kN"));
        QCOMPARE(store.an_in4_name(), QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(store.ain_type_2(), 2);
        QCOMPARE(store.xmin_range_2(), QStringLiteral("2"));
        QCOMPARE(store.xmax_range_2(), QStringLiteral("0.5"));
        QCOMPARE(log.count(QStringLiteral("köprü kanalında V/V alanı dışı skala değeri 0.5 - x1000 dönüşümü atlandı")),
                 1);
        QCOMPARE(store.ain_range_1(), 3);
        QCOMPARE(store.tare_status_3(), true);
        // tareOffsets() counts from 0, so index 2 is channel 3, whose offset was set in slot 172.
        QCOMPARE(window.tareOffsets()[2], 1.5f);
        QCOMPARE(window.tareOffsets()[3], 0.0f);
        QCOMPARE(window.firmwareVersionText(), QStringLiteral("4.04"));
        QVERIFY(window.isDeviceConnected());
        QVERIFY(window.isPlottingActive());
        QVERIFY(window.isSessionInitialised());
        QVERIFY(!window.isConfigurationCachePoisoned());
        QCOMPARE(window.frequency(), quint16(20));

        // Blocked with the connecting text, then released with an empty one.
        QCOMPARE(blocking.first().at(0).toBool(), false);
        QCOMPARE(blocking.first().at(1).toString(), QStringLiteral("Connecting to device..."));
        QCOMPARE(blocking.last().at(0).toBool(), true);
        QCOMPARE(blocking.last().at(1).toString(), QString());

        // STOP, SETTINGS and the request, with their pauses on the wire.
        const auto commands = m_session->commands();
        // Each search starts at the previous hit, so a frame sent too early is not accepted in its
        // place.
        const int stop = SimSession::find(commands, kStop);
        const int settings = SimSession::find(commands, kSettings, stop);
        const int download = SimSession::find(commands, kDownload, settings);
        QVERIFY(stop >= 0 && settings > stop && download > settings);
        // With the slack of 30 ms, the pauses must measure at least 120 ms after the stop and 170
        // ms after the settings frame.
        QVERIFY(commands[settings].timeMs - commands[stop].timeMs >= 150 - kTickSlackMs);
        QVERIFY(commands[download].timeMs - commands[settings].timeMs >= 200 - kTickSlackMs);

        // The device streams at 20 per second afterwards.
        QTRY_VERIFY(sim.isStreaming());
        QCOMPARE(sim.rateHz(), 20);
        QSignalSpy batches(window.serialPort(), &serial_port::serial_read_data);
        // At 20 per second ten batches take about half a second, so 3 s leaves room for a slow
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(batches.count() >= 10, 3000);
        for (const auto& batch : batches)
            QCOMPARE(batch.at(2).toByteArray().size(), 40);
    }

    void uploadConnectReadsFirstAndKeepsSettings()
    {
        DeviceSimulator& sim = m_session->sim();
        ConfigurationBlock device = blockOf(sim.configBlock());
        // The device holds channel 1 as tared with offset 0.75, a value the user's settings do not
        // have; it must survive the upload.
        device.setInteger(20, 1);
        device.setFloating(170, 0.75f);
        sim.setConfigBlock(device.toBytes());

        MainWindow& window = m_session->window();
        SettingsManager& store = *window.settingsManager();
        store.setAn_in1_name(QStringLiteral("Up1"));
        store.setAn_in2_unit(QStringLiteral("mm"));
        store.setTare_status_1(true);
        store.setAin_type_2(9);      // out of its meaning, from an edited file
        store.setFreq_sel(12);

        LogCapture log;
        QVERIFY(m_session->connectAndWait(2));
        QCOMPARE(log.count(QStringLiteral("Config download retry")), 0);
        // One message for each bad code: type 9, which goes out as 4, and rate code 12, which goes
        // out as 6. The settings themselves keep 9 and 12.
        QCOMPARE(log.count(QStringLiteral("out of range")), 2);

        // The settings are what the user had; only the tare offsets come from the device.
        QCOMPARE(store.an_in1_name(), QStringLiteral("Up1"));
        QCOMPARE(store.ain_type_2(), 9);
        QCOMPARE(store.freq_sel(), 12);
        QCOMPARE(window.tareOffsets()[0], 0.75f);
        QVERIFY(window.isSessionInitialised());

        // The device got the settings, the codes clamped, its own data slots unchanged.
        const ConfigurationBlock now = blockOf(sim.configBlock());
        QCOMPARE(now.name(1), QStringLiteral("Up1"));
        QCOMPARE(now.unit(2), QStringLiteral("mm"));
        QCOMPARE(now.integer(1), 4u);
        QCOMPARE(now.integer(33), 6u);
        QCOMPARE(now.floating(170), 0.75f);
        // The copy in device was made before connecting, so this shows that the upload returned
        // slots 80 to 149 as the device had them. Without reading the block first, the window
        // would not know their values.
        for (int slot = 80; slot < 150; ++slot)
            QCOMPARE(now.integer(slot), device.integer(slot));
        QCOMPARE(now.floating(151), device.floating(151));
        QCOMPARE(now.floating(153), device.floating(153));

        // The device's block was read before the upload went out.
        const auto commands = m_session->commands();
        const int firstRead = SimSession::find(commands, kDownload);
        const int upload = SimSession::find(commands, kUpload);
        QVERIFY(firstRead >= 0 && upload > firstRead);
        // A second download request after the upload reads the configuration back.
        QVERIFY(SimSession::find(commands, kDownload, upload) > upload);
        QTRY_VERIFY(sim.isStreaming());
    }

    void tareAndCancelTare()
    {
        QVERIFY(m_session->connectAndWait(1));
        MainWindow& window = m_session->window();
        DeviceSimulator& sim = m_session->sim();
        // Set after connecting, so a read-back that replaced all settings would lose it. A tare
        // must bring in the offset and leave the name alone.
        window.settingsManager()->setAn_in3_name(QStringLiteral("Kept"));

        // Apply on channel 1: the device's offset comes back in the read-back.
        QSignalSpy done(&window, &MainWindow::configurationProcessingCompleted);
        QSignalSpy blocking(&window, &MainWindow::toggleWidgetInteraction);
        sim.clearTranscript();
        window.settingsManager()->setTare_status_1(true);
        // The first argument is a channel mask, not a number: channel 1 is 1 and channel 3, used
        // below, is 4.
        window.onTarePushButtonClicked(1, true);
        QCOMPARE(blocking.first().at(1).toString(), QStringLiteral("Tare operation in progress..."));
        QVERIFY(done.wait(10000));
        const float deviceOffset = blockOf(sim.configBlock()).floating(170);
        // Checked first, because two zeros would pass the next comparison without any tare having
        // happened.
        QVERIFY(deviceOffset != 0.0f);
        QCOMPARE(window.tareOffsets()[0], deviceOffset);
        QCOMPARE(window.settingsManager()->an_in3_name(), QStringLiteral("Kept"));

        // Cancel on channel 3 (mask 4).
        ConfigurationBlock device = blockOf(sim.configBlock());
        device.setInteger(22, 1);
        device.setFloating(172, 4.0f);
        sim.setConfigBlock(device.toBytes());
        // The earlier handshake must be over before the transcript is cleared, or its late frames
        // would be mixed with those of the cancel.
        QTRY_VERIFY(!window.isHandshakeRunning());
        done.clear();
        blocking.clear();
        sim.clearTranscript();
        window.onTarePushButtonClicked(4, false);
        // The offset drops to 0 at once, before the device has answered, and must still be 0 after
        // the read-back.
        QCOMPARE(window.tareOffsets()[2], 0.0f);
        QCOMPARE(blocking.first().at(1).toString(), QStringLiteral("Cancel Tare operation in progress..."));
        QVERIFY(done.wait(10000));
        const auto commands = m_session->commands();
        const int stop = SimSession::find(commands, kStop);
        QVERIFY(stop >= 0);
        // Guards the indexing up to stop + 3. The following frames are checked by position, so
        // nothing may come between stop, cancel, settings and download.
        QVERIFY(commands.size() > stop + 3);
        QCOMPARE(commands[stop + 1].bytes, hex("12 04 00 00 00 00"));
        QCOMPARE(commands[stop + 2].bytes, kSettings);
        QCOMPARE(commands[stop + 3].bytes, kDownload);
        QVERIFY(commands[stop + 2].timeMs - commands[stop + 1].timeMs >= 150 - kTickSlackMs);
        QVERIFY(commands[stop + 3].timeMs - commands[stop + 2].timeMs >= 200 - kTickSlackMs);
        QCOMPARE(window.tareOffsets()[2], 0.0f);
        QVERIFY(!window.isConfigurationCachePoisoned());
    }

    void watchdogWithPortOpenAndDisconnect()
    {
        QVERIFY(m_session->connectAndWait(1));
        MainWindow& window = m_session->window();
        LogCapture log;
        m_session->sim().stall(4);
        // The message gives whole seconds, so 1500 ms reads as 1 s. The watchdog stays active
        // while the port is open and may fire again during the stall, hence at least one message
        // and not exactly one.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("GUI: is_connected_timer_timeout - no data for 1 s")) >= 1,
                                 5000);
        // The port is still open: the link's recovery deals with it.
        QVERIFY(window.isDeviceConnected());
        QVERIFY(window.isLinkWatchdogActive());
        m_session->sim().clearStall();

        QSignalSpy closes(&window, &MainWindow::serial_close);
        m_session->sim().clearTranscript();
        window.disconnectFromDevice();
        QCOMPARE(closes.count(), 1);
        QVERIFY(!window.isDeviceConnected());
        QVERIFY(!window.isLinkWatchdogActive());
        // The window asks for the close at once, but the simulator notices it later, so this has
        // to wait.
        QTRY_VERIFY(!m_session->sim().isClientOpen());
        const auto commands = m_session->commands();
        const int meas = SimSession::find(commands, kMeas);
        QVERIFY(meas >= 0);
        // The order matters: the measurement frame goes out first, then the stop, and both must
        // arrive before the port closes.
        QVERIFY(SimSession::find(commands, kStop, meas) > meas);
    }

    void closingAnInitialisedSession()
    {
        QVERIFY(m_session->connectAndWait(1));
        MainWindow& window = m_session->window();
        window.settingsManager()->setAn_in2_name(QStringLiteral("AtExit"));
        QTRY_VERIFY(!window.isHandshakeRunning());
        m_session->sim().clearTranscript();
        QSignalSpy closes(&window, &MainWindow::serial_close);
        window.onExitGUIHandler();
        QCOMPARE(closes.count(), 1);
        QTRY_VERIFY(!m_session->sim().isClientOpen());
        const auto commands = m_session->commands();
        const int meas = SimSession::find(commands, kMeas);
        QVERIFY(meas >= 0);
        QVERIFY(SimSession::find(commands, kStop, meas) > meas);
        QVERIFY(!m_session->sim().isStreaming());
        // A second manager on the same path reads the file itself, so the name cannot come from
        // the window's memory.
        SettingsManager reread(window.settingsManager()->settingsFilePath());
        reread.loadSettings();
        QCOMPARE(reread.an_in2_name(), QStringLiteral("AtExit"));
    }

private:
    std::unique_ptr<SimSession> m_session;
};

QTEST_MAIN(TestSessionConnect)
#include "tst_session_connect.moc"
