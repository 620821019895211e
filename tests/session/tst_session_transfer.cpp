/*
 * Drives a main window against a simulated device and judges configuration downloads and saves by
 * emitted signals, log lines and the simulator's state. Each test works on a fresh session from
 * init(), sets edits or a fault, starts a connection or save, and then waits for the signal that
 * ends it. Spies and log capture are created before the action they observe. The deadline set in
 * initTestCase() is shared by the whole run.
 */
#include "LogCapture.h"
#include "SimSession.h"
#include "session/ConfigurationBlock.h"
#include "session/SessionTiming.h"
#include "settings/SettingsManager.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Parses raw bytes into a new block, so that a test can look up single settings by slot instead of
// comparing bytes.
ConfigurationBlock blockOf(const QByteArray& bytes)
{
    ConfigurationBlock block;
    block.readFrom(bytes);
    return block;
}

// Returns one argument of each recorded emission as text, in emission order. The index must exist
// in the signal's argument list, and an empty spy gives an empty list, on which first() must not
// be called.
QStringList texts(const QSignalSpy& spy, int argument)
{
    QStringList result;
    for (const auto& args : spy)
        result.append(args.at(argument).toString());
    return result;
}

} // namespace

// Configuration transfers against the simulated device: the verified save, rejected blocks,
// retries, the deadline and its extensions.
class TestSessionTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SessionTiming timing;
        // Qt Test runs initTestCase() before the first init(), so the first session already starts
        // with this deadline.
        timing.configDeadlineMs = 2000;
        SessionTiming::setForTesting(timing);
    }

    void init()
    {
        m_session = std::make_unique<SimSession>();
        // When this check fails in init(), Qt Test skips the test function, so no test runs on a
        // session that did not start.
        QVERIFY(m_session->start());
    }

    void cleanup()
    {
        m_session.reset();
    }

    void saveToPermanentMemoryIsVerified()
    {
        // The download has to succeed first, because a save is refused while the last download
        // counts as failed; see threeRejectedBlocksAbortAndPoison().
        QVERIFY(m_session->connectAndWait(1));
        MainWindow& window = m_session->window();
        window.settingsManager()->setAin_range_2(5);
        window.settingsManager()->setAn_in3_name(QStringLiteral("Saved"));

        LogCapture log;
        QSignalSpy completed(&window, &MainWindow::flashWriteCompleted);
        QSignalSpy warnings(&window, &MainWindow::showWarningMessage);
        QSignalSpy blocking(&window, &MainWindow::toggleWidgetInteraction);
        window.on_write_flash_pushButton_clicked();
        // wait() counts only emissions that arrive while it runs, so the completion must come
        // later through the event loop, not inside the click.
        QVERIFY(completed.wait(15000));
        QCOMPARE(warnings.count(), 0);
        QCOMPARE(log.count(QStringLiteral("GUI: Save verify OK - kalıcı kayıt cihazdan doğrulandı")), 1);
        QCOMPARE(texts(blocking, 1).first(), QStringLiteral("Saving configuration to permanent memory. Please wait..."));
        QVERIFY(texts(blocking, 1).contains(QStringLiteral("Verifying configuration (read-back)...")));
        // Polled, because the final emission with the flag true may come after
        // flashWriteCompleted.
        QTRY_COMPARE(blocking.last().at(0).toBool(), true);

        // Reads the simulator's memory, not the window's settings, to show that the edits arrived:
        // range 5 of channel 2 is found in integer slot 9 and the name of channel 3 in name(3).
        const ConfigurationBlock permanent = blockOf(m_session->sim().permanentConfigBlock());
        QCOMPARE(permanent.integer(9), 5u);
        QCOMPARE(permanent.name(3), QStringLiteral("Saved"));
        QVERIFY(!window.isConfigurationCachePoisoned());
    }

    void saveWithMismatchingReadBack()
    {
        QVERIFY(m_session->connectAndWait(1));
        MainWindow& window = m_session->window();
        // Set after connecting, so the download made by the connection is not affected and the
        // difference shows up in the save's read-back.
        m_session->sim().setConfigFault(DeviceSimulator::ConfigFault::ReadbackDiffers);
        LogCapture log;
        QSignalSpy completed(&window, &MainWindow::flashWriteCompleted);
        QSignalSpy warnings(&window, &MainWindow::showWarningMessage);
        window.on_write_flash_pushButton_clicked();
        QVERIFY(warnings.wait(15000));
        QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("Warning"));
        QCOMPARE(warnings.first().at(1).toString(),
                 QStringLiteral("Saved configuration does not match the device read-back.\nPlease save again and check "
                                "your settings."));
        QCOMPARE(completed.count(), 0);
        QCOMPARE(log.count(QStringLiteral("GUI: Save verify MISMATCH - slot 8")), 1);
    }

    void oneRejectedBlockIsRetried_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("version slot") << int(DeviceSimulator::ConfigFault::BadVersionSlot)
                                      << "corrupted config (byte shift)";
        QTest::newRow("rate slot 7") << int(DeviceSimulator::ConfigFault::BadRateSlot)
                                     << "corrupted config (byte shift)";
        QTest::newRow("first slot 11") << int(DeviceSimulator::ConfigFault::BadFirstSlot) << "suspicious first value";
    }

    void oneRejectedBlockIsRetried()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        // The fault lasts for one block and must be set before connecting, since connecting starts
        // the download. The first block is rejected and retry 1 succeeds, so retry 2 must not be
        // logged.
        m_session->sim().setConfigFault(DeviceSimulator::ConfigFault(fault), 1);
        LogCapture log;
        QVERIFY(m_session->connectAndWait(1));
        QCOMPARE(log.count(QStringLiteral("GUI: Config download retry 1 / 3 - reason: \"%1\"").arg(reason)), 1);
        QCOMPARE(log.count(QStringLiteral("GUI: Config download retry 2 / 3")), 0);
        QVERIFY(!m_session->window().isConfigurationCachePoisoned());
        QVERIFY(m_session->window().isSessionInitialised());
    }

    void threeRejectedBlocksAbortAndPoison()
    {
        MainWindow& window = m_session->window();
        // Four bad blocks cover the first download and its three retries. The fault is then used
        // up, which lets the reconnect at the end succeed without resetting it.
        m_session->sim().setConfigFault(DeviceSimulator::ConfigFault::BadVersionSlot, 4);
        LogCapture log;
        QSignalSpy warnings(&window, &MainWindow::showWarningMessage);
        QSignalSpy completed(&window, &MainWindow::configurationProcessingCompleted);
        window.on_connect_comboBox_currentIndexChanged(1);
        QVERIFY(warnings.wait(15000));
        // The pattern is a fragment that stops before the reason, so each retry number must appear
        // once whatever its reason.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(log.count(QStringLiteral("GUI: Config download retry %1 / 3 - reason:").arg(i)), 1);
        QCOMPARE(log.count(QStringLiteral("GUI: Config download retry limit reached, giving up.")), 1);
        QCOMPARE(log.count(QStringLiteral("GUI: Config oturumu iptal ediliyor - neden: \"corrupted config (byte shift) "
                                          "- retry hakkı tükendi\"")),
                 1);
        QCOMPARE(warnings.first().at(1).toString(),
                 QStringLiteral("Device configuration could not be read.\nDisplayed settings may be incomplete - please "
                                "reconnect (download from device) before saving."));
        QCOMPARE(completed.count(), 0);
        QVERIFY(window.isConfigurationCachePoisoned());
        // Rejected data leaves the connection open, unlike a silent device, which ends it in
        // silentDeviceEndsTheConnection().
        QVERIFY(window.isDeviceConnected());
        // The port stays open and the device streams again.
        QTRY_VERIFY(m_session->sim().isStreaming());

        // Saving is refused until a good download.
        warnings.clear();
        // The refusal is expected inside the call itself, as the count is read without running the
        // event loop. The spy was cleared, so the one warning belongs to this click.
        window.on_write_flash_pushButton_clicked();
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(1).toString(),
                 QStringLiteral("Last configuration read from the device failed.\nPlease reconnect (download from "
                                "device) before saving to permanent memory."));
        QCOMPARE(log.count(QStringLiteral("GUI: Flash write rejected - config cache poisoned")), 1);

        // The simulator must see the old client leave before the next connection. The good
        // download that follows is what lifts the poisoned state.
        window.disconnectFromDevice();
        QTRY_VERIFY(!m_session->sim().isClientOpen());
        QVERIFY(m_session->connectAndWait(1));
        QVERIFY(!window.isConfigurationCachePoisoned());
    }

    void silentDeviceEndsTheConnection()
    {
        MainWindow& window = m_session->window();
        // With -1 the fault has to outlast the first request and all three retries.
        m_session->sim().setConfigFault(DeviceSimulator::ConfigFault::SilentRequests, -1);
        LogCapture log;
        QSignalSpy warnings(&window, &MainWindow::showWarningMessage);
        QSignalSpy closes(&window, &MainWindow::serial_close);
        QSignalSpy blocking(&window, &MainWindow::toggleWidgetInteraction);
        window.on_connect_comboBox_currentIndexChanged(1);
        QVERIFY(warnings.wait(25000));
        QCOMPARE(warnings.first().at(1).toString(),
                 QStringLiteral("Device does not respond.\n\nPlease restart your device and try again."));
        // Three timeouts lead to retries; the fourth finds none left and is logged by the
        // different line checked next.
        QCOMPARE(log.count(QStringLiteral("- reason: \"load timer timeout\"")), 3);
        QCOMPARE(log.count(QStringLiteral("GUI: load_timer_timeout - retry hakkı tükendi, bağlantı hata akışı")), 1);
        QCOMPARE(closes.count(), 1);
        QVERIFY(!window.isDeviceConnected());
        QVERIFY(window.isConfigurationCachePoisoned());
        QCOMPARE(blocking.last().at(0).toBool(), true);
        QTRY_VERIFY(!m_session->sim().isClientOpen());
    }

    void tricklingBlockGetsThreeExtensions()
    {
        // Only the first attempt trickles. Its wait is extended three times, then it ends in a
        // timeout, and retry 1 delivers a good block.
        m_session->sim().setConfigFault(DeviceSimulator::ConfigFault::SlowTrickle, 1, 9000);
        LogCapture log;
        QVERIFY(m_session->connectAndWait(1, 25000));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(log.count(QStringLiteral("- extending wait %1 / 3").arg(i)), 1);
        // Guards the upper limit: a fourth extension would let a slow device hold the attempt open
        // further.
        QCOMPARE(log.count(QStringLiteral("- extending wait 4 / 3")), 0);
        QCOMPARE(log.count(QStringLiteral("GUI: Config download retry 1 / 3 - reason: \"load timer timeout\"")), 1);
        QVERIFY(!m_session->window().isConfigurationCachePoisoned());
    }

private:
    std::unique_ptr<SimSession> m_session;
};

// The window under test needs a GUI application object, which this macro creates. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSessionTransfer)
#include "tst_session_transfer.moc"
