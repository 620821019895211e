/*
 * Drives a MainWindow without a measurement device and checks the frames it emits, its state
 * flags, its warnings and its log lines. Each test gets a fresh window and a spy on
 * serial_write_buffer, so an outgoing frame is seen as a signal argument and needs no open port.
 * Incoming data is played by calling read_from_uart() with a 40-byte batch, and link trouble by
 * emitting the serial port's signal or by letting a shortened watchdog run out. Most state changes
 * need a batch first, because that is what marks the device as connected here. The count of
 * invalid batches is shared by the process, so the test that relies on it starting at zero has to
 * run first.
 */
#include "LogCapture.h"
#include "link/serial_port.h"
#include "link/DeviceSeeker.h"
#include "session/MainWindow.h"
#include "session/SessionTiming.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Blanks are for reading only: "14 04 66 66 06 40" gives six bytes. An empty text gives an empty
// array, which frames() takes as "nothing may be sent".
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The smallest batch these tests use as valid: 40 bytes, byte 26 set to 1 and the last two bytes
// AA 55. Everything else is zero, so a recorded channel shows 0.0000.
QByteArray validBatch()
{
    QByteArray packet(40, '\0');
    packet[26] = 1;
    packet[38] = char(0xAA);
    packet[39] = char(0x55);
    return packet;
}

// Takes the first argument of each emission in the order sent, so a whole handshake can be
// compared with one list, order included.
QList<QByteArray> sentFrames(const QSignalSpy& spy)
{
    QList<QByteArray> result;
    for (const QList<QVariant>& args : spy)
        result.append(args.at(0).toByteArray());
    return result;
}

using Action = std::function<void(MainWindow&)>;

} // namespace

// Lets a std::function travel through the QVariant based test data. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

// The controller without a device: frames it sends, its flags and its reactions to batches.
class TestSessionController : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before init() builds the first window, so that window already starts with these
    // values. At 300 ms the watchdog runs out well within the time a QTRY macro waits.
    void initTestCase()
    {
        SessionTiming timing;
        timing.linkWatchdogMs = 300;
        SessionTiming::setForTesting(timing);
        qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");
    }

    // Qt Test calls this before each test and each data row, so no frame or flag carries over
    // between rows. The spy is attached after construction, so m_frames holds nothing the
    // constructor may have sent.
    void init()
    {
        m_window = std::make_unique<MainWindow>();
        m_frames = std::make_unique<QSignalSpy>(m_window.get(), &MainWindow::serial_write_buffer);
    }

    // The spy goes before the window it listens to, so frames sent while the window is torn down
    // are not recorded.
    void cleanup()
    {
        m_frames.reset();
        m_window.reset();
    }

    // First: the counter of invalid batches belongs to the whole process.
    void invalidBatches()
    {
        LogCapture log;
        // The counter is static and survives the window of each test. Qt Test runs the slots in
        // declaration order, so this one must stay the first that feeds batches.
        QCOMPARE(MainWindow::invalidBatchCounter(), 0);
        QSignalSpy resets(m_window.get(), &MainWindow::reset_read_buffer);
        const QByteArray junk(40, '\x11');
        for (int i = 1; i <= 5; ++i)
            m_window->read_from_uart(40, 40, junk);
        // Five invalid batches are tolerated. From the sixth to the tenth each one asks for a
        // buffer reset, which makes five resets after ten batches.
        QCOMPARE(resets.count(), 0);
        for (int i = 6; i <= 10; ++i)
            m_window->read_from_uart(40, 40, junk);
        QCOMPARE(resets.count(), 5);
        QCOMPARE(log.count(QStringLiteral("Too many invalid packets")), 0);
        // The eleventh invalid batch asks for no further reset: it logs the message once and sets
        // the counter back to 0.
        m_window->read_from_uart(40, 40, junk);
        QCOMPARE(resets.count(), 5);
        QCOMPARE(log.count(QStringLiteral("MainWindow::read_from_uart - Too many invalid packets, recovery should be "
                                          "triggered by SerialReader")),
                 1);
        QCOMPARE(MainWindow::invalidBatchCounter(), 0);
        // A valid batch does not restart the count; a short one counts as invalid.
        m_window->read_from_uart(40, 40, junk);
        // Traced from 0: the junk makes the counter 1, the valid batch leaves it at 1, and the 39
        // bytes make it 2.
        m_window->read_from_uart(40, 40, validBatch());
        m_window->read_from_uart(39, 39, validBatch().left(39));
        QCOMPARE(MainWindow::invalidBatchCounter(), 2);
        // Any batch marks the device as connected again.
        QVERIFY(m_window->isDeviceConnected());
    }

    // Each row is a call on the window and the six bytes it must send: a command byte, a byte for
    // the channel, then a four-byte value. Channel n goes out as bit n - 1, so channel 3 is 04 and
    // channel 4 is 08. Numbers typed as text travel as little-endian floats (2.1 is 66 66 06 40),
    // while indexes and switches travel as big-endian integers (8 is 00 00 00 08).
    void frames_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("expected");
        // Taking the parameter as Action turns each lambda into the exact type of the column,
        // which Qt Test requires of the data streamed into a row.
        auto row = [](const char* name, Action action, const char* bytes) {
            QTest::newRow(name) << action << hex(bytes);
        };
        row("gauge 2.1 on channel 3", [](MainWindow& w) { w.onGaugeLineEditTextChanged("2.1", 3); }, "14 04 66 66 06 40");
        row("resistor 100 on channel 1", [](MainWindow& w) { w.onResistorLineEditTextChanged("100", 1); },
            "1B 01 00 00 C8 42");
        // An empty field does not hold the frame back: it is sent with the value 0.
        row("empty resistor", [](MainWindow& w) { w.onResistorLineEditTextChanged("", 1); }, "1B 01 00 00 00 00");
        // The comma is not accepted as a decimal sign, so "2,1" goes out as 0 and neither as 2 nor
        // as 2.1.
        row("comma decimal", [](MainWindow& w) { w.onTraverseLineEditTextChanged("2,1", 2); }, "15 02 00 00 00 00");
        row("poisson 0.3 on channel 4", [](MainWindow& w) { w.onTraverseLineEditTextChanged("0.3", 4); },
            "15 08 9A 99 99 3E");
        row("range 8 on channel 4", [](MainWindow& w) { w.onRangeComboBoxCurrentIndexChanged(8, 4); },
            "02 08 00 00 00 08");
        row("subtype 2 on channel 2", [](MainWindow& w) { w.onTypeComboboxCurrentIndexChanged(2, 2); },
            "0C 02 00 00 00 02");
        // This handler takes the channel before the index, unlike the range and strain handlers:
        // (3, 1) means channel 3, sent as 04, with value 1. Swapped arguments would still compile,
        // since both are integers.
        row("bridge mode, channel first", [](MainWindow& w) { w.onBridgeTypeComboBoxCurrentIndexChanged(3, 1); },
            "16 04 00 00 00 01");
        row("strain type 10 on channel 1", [](MainWindow& w) { w.onStrainTypeComboBoxCurrentIndexChanged(10, 1); },
            "13 01 00 00 00 0A");
        row("filter takes the mask", [](MainWindow& w) { w.onFilterComboBoxCurrentIndexChanged(3, 2); },
            "06 02 00 00 00 03");
        row("input type channel 3", [](MainWindow& w) { w.onInputTypeChangedChannel3(4); }, "05 04 00 00 00 04");
        row("input type channel 4", [](MainWindow& w) { w.onInputTypeChangedChannel4(2); }, "05 08 00 00 00 02");
        // The handler has no argument and reads the switch from the settings, so the setting must
        // be changed before the call.
        row("10 V on",
            [](MainWindow& w) {
                w.settingsManager()->setEnable_10V(true);
                w.onEnable10VChanged();
            },
            "0B 00 00 00 00 01");
        row("10 V off", [](MainWindow& w) { w.onEnable10VChanged(); }, "0B 00 00 00 00 00");
        row("sensor voltage",
            [](MainWindow& w) {
                w.settingsManager()->setSensor_V(1);
                w.onSensorVoltageChanged();
            },
            "09 00 00 00 00 01");
        // The frame carries the code from the settings, 6, and not the rate it selects;
        // startAndStopMeasurement() shows that code 6 means a rate of 4.
        row("rate code 6 sends the code",
            [](MainWindow& w) {
                w.settingsManager()->setFreq_sel(6);
                w.onFrequencyChanged();
            },
            "04 00 00 00 00 06");
        // From here on the rows expect silence: an index of -1, or a channel outside 1 to 4, must
        // not produce a frame.
        row("negative index", [](MainWindow& w) { w.onRangeComboBoxCurrentIndexChanged(-1, 1); }, "");
        row("negative subtype", [](MainWindow& w) { w.onTypeComboboxCurrentIndexChanged(-1, 4); }, "");
        row("channel 5", [](MainWindow& w) { w.onGaugeLineEditTextChanged("2", 5); }, "");
        row("channel 0", [](MainWindow& w) { w.onStrainTypeComboBoxCurrentIndexChanged(1, 0); }, "");
    }

    void frames()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, expected);
        action(*m_window);
        if (expected.isEmpty()) {
            QCOMPARE(m_frames->count(), 0);
        } else {
            // The count is checked before at(0) is read, since a failed QCOMPARE leaves the
            // function and so guards the access. Comparing as hex text makes a mismatch readable.
            QCOMPARE(m_frames->count(), 1);
            QCOMPARE(m_frames->at(0).at(0).toByteArray().toHex(' '), expected.toHex(' '));
        }
    }

    void connectWithoutDevice()
    {
        QSignalSpy warnings(m_window.get(), &MainWindow::showWarningMessage);
        QSignalSpy portSet(m_window.get(), &MainWindow::set_serial_port);
        QSignalSpy opens(m_window.get(), &MainWindow::serial_open);
        QSignalSpy resets(m_window.get(), &MainWindow::serial_reset_buffer);
        QSignalSpy blocks(m_window.get(), &MainWindow::toggleWidgetInteraction);
        m_window->on_connect_comboBox_currentIndexChanged(1);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("Warning"));
        QCOMPARE(warnings.at(0).at(1).toString(),
                 QStringLiteral("Please first plug a measurement device\n to your computer."));
        // Counts cannot be negative, so a sum of 0 proves that none of the five signals was sent:
        // the attempt ends at the warning, before the port is touched.
        QCOMPARE(portSet.count() + opens.count() + resets.count() + blocks.count() + m_frames->count(), 0);
        // Index 0 does nothing at all.
        m_window->on_connect_comboBox_currentIndexChanged(0);
        QCOMPARE(warnings.count(), 1);
    }

    void startAndStopMeasurement()
    {
        QSignalSpy rates(m_window.get(), &MainWindow::serial_frekans);
        QSignalSpy frequencyChanges(m_window.get(), &MainWindow::frequencyChanged);
        m_window->settingsManager()->setFreq_sel(6);
        m_window->on_start_pushbutton_clicked();
        // The handshake goes on in the event loop after the click returns, so its end has to be
        // waited for before the rate and the frames are checked.
        QTRY_VERIFY(!m_window->isHandshakeRunning());
        QCOMPARE(m_window->frequency(), quint16(4));
        QCOMPARE(frequencyChanges.count(), 1);
        QCOMPARE(rates.last().at(0).toInt(), 4);
        QVERIFY(m_window->shouldRefreshPlot());
        // The rate code goes out third, between the pair that ends in 00 and the pair that ends in
        // 01. A change to the handshake's order shows up here and in the list for stopping.
        QCOMPARE(sentFrames(*m_frames), (QList<QByteArray>{hex("010000000000"), hex("000000000000"), hex("040000000006"),
                                                        hex("000000000001"), hex("010000000001")}));
        // The end of the handshake is not yet the start of the measurement: the flag is still
        // false at this point and turns true only after a further delay.
        QVERIFY(!m_window->isMeasurementRunning());
        QTRY_VERIFY(m_window->isMeasurementRunning());
        QVERIFY(m_window->isMeasurementBackendActive());

        m_frames->clear();
        m_window->on_stop_pushbutton_clicked();
        // Stopping clears the running flag at once, while its own handshake is still under way.
        // That handshake sends code 5, and the rate becomes 20.
        QVERIFY(!m_window->isMeasurementRunning());
        QTRY_VERIFY(!m_window->isHandshakeRunning());
        QCOMPARE(m_window->frequency(), quint16(20));
        QCOMPARE(rates.last().at(0).toInt(), 20);
        QCOMPARE(sentFrames(*m_frames), (QList<QByteArray>{hex("010000000000"), hex("000000000000"), hex("040000000005"),
                                                        hex("000000000001"), hex("010000000001")}));

        // A code outside the table keeps the rate and still goes out as it is.
        m_frames->clear();
        m_window->settingsManager()->setFreq_sel(12);
        m_window->on_start_pushbutton_clicked();
        QTRY_VERIFY(!m_window->isHandshakeRunning());
        // The 20 is what stopping left behind. The setter accepted 12, which goes out as 0C in the
        // third frame, whereas a settings file holding 12 would be read as 0.
        QCOMPARE(m_window->frequency(), quint16(20));
        QCOMPARE(m_frames->at(2).at(0).toByteArray(), hex("04000000000C"));
    }

    void calibrationModeAndWatchdogInterval()
    {
        // The watchdog starts with incoming data, so without this batch there would be nothing for
        // calibration to switch off.
        m_window->read_from_uart(40, 40, validBatch());
        QVERIFY(m_window->isLinkWatchdogActive());
        m_window->on_calibration_pushButton_clicked();
        QCOMPARE(sentFrames(*m_frames), (QList<QByteArray>{hex("2E0000000001")}));
        QVERIFY(!m_window->isLinkWatchdogActive());

        m_frames->clear();
        m_window->on_back_pushButton_clicked();
        QCOMPARE(sentFrames(*m_frames),
                 (QList<QByteArray>{hex("2E0000000000"), hex("000000000001"), hex("010000000001")}));
        QVERIFY(m_window->isLinkWatchdogActive());
        // Leaving calibration restarts the watchdog with 5000 in place of the 300 set in
        // initTestCase(). A test that needs a quick timeout must therefore not go through
        // calibration first.
        QCOMPARE(m_window->linkWatchdogInterval(), 5000);
        // Every later batch keeps the new interval.
        m_window->read_from_uart(40, 40, validBatch());
        QCOMPARE(m_window->linkWatchdogInterval(), 5000);
    }

    void watchdogWithPortClosed()
    {
        LogCapture log;
        QSignalSpy connection(m_window.get(), &MainWindow::isDeviceConnectedChanged);
        m_window->read_from_uart(40, 40, validBatch());
        QVERIFY(m_window->isDeviceConnected());
        QCOMPARE(connection.count(), 1);
        // No batch follows the first, so the 300 ms watchdog runs out by itself. The second change
        // signal is the loss, and the log gives the silence in whole seconds, hence "0 s".
        QTRY_VERIFY(!m_window->isDeviceConnected());
        QCOMPARE(connection.count(), 2);
        QVERIFY(!m_window->isLinkWatchdogActive());
        QCOMPARE(log.count(QStringLiteral("GUI: is_connected_timer_timeout - no data for 0 s, recovery in progress")), 1);
    }

    // A recording outlives the device's loss: the controller looks for the device instead of
    // closing the file, and says so; the link's own limits apply again once the run ends.
    void lostDeviceDuringARecordingIsLookedFor()
    {
        m_window->settingsManager()->setSave_ain_enable(1, true);
        QSignalSpy warnings(m_window.get(), &MainWindow::showWarningMessage);
        m_window->read_from_uart(40, 40, validBatch());
        m_window->onSaveFilePushButtonClicked(QStringLiteral("lost"));
        QVERIFY(m_window->isRecordingInProgress());

        // The watchdog finds the loss, as no more batches arrive. Because a recording is open, it
        // starts the search and leaves the file alone.
        QTRY_VERIFY(m_window->deviceSeeker()->isSeeking());
        QVERIFY(!m_window->isDeviceConnected());
        QVERIFY(m_window->isRecordingInProgress());
        // The loss is told through linkStateText() and not through a warning box, so an unattended
        // recording does not end up waiting behind a dialog.
        QCOMPARE(warnings.count(), 0);
        QTRY_COMPARE(m_window->linkState(), int(MainWindow::LinkReconnecting));
        QVERIFY2(m_window->linkStateText().startsWith(QStringLiteral("Device lost at ")), qPrintable(m_window->linkStateText()));
        QVERIFY(m_window->linkStateText().contains(QStringLiteral(" - looking for it (unplugged?)\n")));
        QVERIFY(!m_window->linkStateText().contains(QStringLiteral("No data from the device")));

        // The user stops the recording: nothing keeps the search going.
        m_window->onStopSavePushButtonClicked();
        QVERIFY(!m_window->deviceSeeker()->isSeeking());
    }

    // Without a run the link giving up ends the session as a disconnect does, and a lasting line
    // says that the search has stopped and what to do.
    void linkGivingUpWithoutARunEndsTheMeasurement()
    {
        m_window->read_from_uart(40, 40, validBatch());
        m_window->on_start_pushbutton_clicked();
        // Calls the slot by name so the test need not wait for the pause to pass. invokeMethod()
        // returns false if no invokable method has this name, so renaming the slot fails here and
        // not in the compiler.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "pause_timer_timeout"));
        QVERIFY(m_window->isMeasurementRunning());

        // Emitting the port's signal stands in for the link giving up. The checks below do not
        // wait, so the window has to react before the emit returns.
        emit m_window->serialPort()->recoveryNeeded(5);
        QVERIFY(!m_window->isDeviceConnected());
        QVERIFY(!m_window->isMeasurementRunning());
        QVERIFY(!m_window->deviceSeeker()->isSeeking());
        QCOMPARE(m_window->linkState(), int(MainWindow::LinkSearchEnded));
        const QString text = m_window->linkStateText();
        QVERIFY2(text.contains(QStringLiteral(" - the search for it has stopped.")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("then press Connect.")));
        // It lasts: a second later it still says so, and never counts the silence.
        QTest::qWait(1100);
        QCOMPARE(m_window->linkStateText(), text);
    }

    // The link giving up during a recording keeps the file open and the measurement running.
    void linkGivingUpDuringARecordingKeepsIt()
    {
        m_window->settingsManager()->setSave_ain_enable(1, true);
        m_window->read_from_uart(40, 40, validBatch());
        m_window->on_start_pushbutton_clicked();
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "pause_timer_timeout"));
        m_window->onSaveFilePushButtonClicked(QStringLiteral("give up"));
        QVERIFY(m_window->isRecordingInProgress());
        // Created once the recording is running, so it counts just the warnings that the link
        // giving up would cause.
        QSignalSpy warnings(m_window.get(), &MainWindow::showWarningMessage);

        // The same signal as in the test without a run. The open recording is what makes the
        // difference: the measurement goes on and the search starts, though the device no longer
        // counts as connected.
        emit m_window->serialPort()->recoveryNeeded(5);
        QVERIFY(!m_window->isDeviceConnected());
        QVERIFY(m_window->isRecordingInProgress());
        QVERIFY(m_window->isMeasurementRunning());
        QVERIFY(m_window->deviceSeeker()->isSeeking());
        QCOMPARE(warnings.count(), 0);
    }

    // Batches already on their way do not mark a closed port, or a device the user
    // disconnected, as connected.
    void lateBatchesDoNotReconnect()
    {
        // Reporting the port open and then closed gives the window a known closed port. In other
        // tests the port's state is never reported, and there a batch does mark the device as
        // connected.
        m_window->serial_port_warning(true);
        m_window->serial_port_warning(false);
        m_window->read_from_uart(40, 40, validBatch());
        QVERIFY(!m_window->isDeviceConnected());
        m_window->serial_port_warning(true);
        QVERIFY(m_window->isDeviceConnected());

        m_window->disconnectFromDevice();
        QVERIFY(!m_window->isDeviceConnected());
        m_window->read_from_uart(40, 40, validBatch());
        QVERIFY(!m_window->isDeviceConnected());
    }

    void disabledChannelIsNeverRecorded()
    {
        SettingsManager& settings = *m_window->settingsManager();
        settings.setAin_enable(1, false);
        settings.setSave_ain_enable(1, true);
        settings.setAin_enable(2, true);
        settings.setSave_ain_enable(2, true);
        m_window->read_from_uart(40, 40, validBatch());
        m_window->on_start_pushbutton_clicked();
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "pause_timer_timeout"));
        m_window->onSaveFilePushButtonClicked(QStringLiteral("disabled"));
        const QString path = m_window->recordingFilePath();
        // Exactly one batch arrives while the file is open, so the file's last line is the row
        // made from it.
        m_window->read_from_uart(40, 40, validBatch());
        m_window->onStopSavePushButtonClicked();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        const QStringList fields = lines.last().split(QLatin1Char(';'));
        // Splitting on the semicolon keeps empty fields, so positions stay fixed: field 2 is
        // channel 1, left empty because the channel is off, and field 3 is channel 2.
        QCOMPARE(fields.size(), 6);
        QVERIFY(fields[2].isEmpty());
        QCOMPARE(fields[3], QStringLiteral("0.0000"));
    }

    void plotHoldAndRelease()
    {
        QSignalSpy refresh(m_window.get(), &MainWindow::shouldRefreshPlotChanged);
        m_window->graph_release();   // no session: stays false
        QVERIFY(!m_window->shouldRefreshPlot());
        m_window->setIsPlottingActive(true);
        m_window->graph_release();
        QVERIFY(m_window->shouldRefreshPlot());
        m_window->graph_press();
        QVERIFY(!m_window->shouldRefreshPlot());
        m_window->graph_press();
        // Two signals in all: one for the release during the session, one for the first press.
        // Releasing without a session and pressing again change nothing and stay silent.
        QCOMPARE(refresh.count(), 2);
    }

    void significantDigits()
    {
        QCOMPARE(m_window->significantDigits(), quint8(4));
        m_window->settingsManager()->setSignificant_digit(6);
        QCOMPARE(m_window->significantDigits(), quint8(4));   // only the slot applies it
        m_window->onSignificantDigitChanged();
        QCOMPARE(m_window->significantDigits(), quint8(6));
        m_window->settingsManager()->setSignificant_digit(0);
        m_window->onSignificantDigitChanged();
        // Zero is refused by the slot, which keeps the last accepted value, 6, and does not fall
        // back to 4.
        QCOMPARE(m_window->significantDigits(), quint8(6));
        QCOMPARE(m_frames->count(), 0);
    }

    void closingBeforeAnyConnection()
    {
        QSignalSpy closes(m_window.get(), &MainWindow::serial_close);
        m_window->settingsManager()->setAn_in2_name(QStringLiteral("Saved"));
        m_window->onExitGUIHandler();
        QCOMPARE(m_frames->count(), 0);
        QCOMPARE(closes.count(), 1);
        // A second store reads the same file from disk, which proves that closing wrote the
        // settings and did not just hold them in memory.
        SettingsManager reread(m_window->settingsManager()->settingsFilePath());
        reread.loadSettings();
        QCOMPARE(reread.an_in2_name(), QStringLiteral("Saved"));
    }

    void configurationFileUploadsWhileConnected()
    {
        SettingsManager* store = m_window->settingsManager();
        const QString base = QDir(QDir::homePath()).filePath(QStringLiteral("bench"));
        store->setAn_in1_name(QStringLiteral("FromFile"));
        m_window->saveConfigurationToFile(base);
        QVERIFY(QFileInfo::exists(base + QStringLiteral(".ini")));
        // The name is changed after saving, so finding "FromFile" again can come only from loading
        // the file.
        store->setAn_in1_name(QStringLiteral("Other"));

        // Not connected: the store changes, nothing goes to the device.
        QSignalSpy resets(m_window.get(), &MainWindow::serial_reset_buffer);
        m_window->loadConfigurationFromFile_newGUI(base + QStringLiteral(".ini"));
        QCOMPARE(store->an_in1_name(), QStringLiteral("FromFile"));
        QCOMPARE(m_frames->count(), 0);
        QCOMPARE(resets.count(), 0);

        // Connected, but no block read from this device yet: its block is read first, so that
        // the upload never sends device-owned slots it does not know.
        store->setAn_in1_name(QStringLiteral("Other"));
        m_window->setIsDeviceConnected(true);
        m_window->loadConfigurationFromFile_newGUI(base + QStringLiteral(".ini"));
        QCOMPARE(store->an_in1_name(), QStringLiteral("FromFile"));
        QCOMPARE(resets.count(), 1);
        // Only the first handshake frame is out when the load returns; the rest waits for the
        // event loop, which this test does not run.
        QCOMPARE(m_frames->count(), 1);
        QCOMPARE(m_frames->at(0).at(0).toByteArray(), hex("010000000000"));
        QVERIFY(m_window->isHandshakeRunning());

        // A missing file changes nothing.
        m_window->loadConfigurationFromFile_newGUI(base + QStringLiteral("-missing.ini"));
        QCOMPARE(resets.count(), 1);
    }

    void saveRefusedWhilePortClosed()
    {
        LogCapture log;
        QSignalSpy warnings(m_window.get(), &MainWindow::showWarningMessage);
        m_window->on_write_flash_pushButton_clicked();
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(1).toString(),
                 QStringLiteral("Device is not ready (connection unstable).\nPlease wait for a stable connection and "
                                "try again."));
        QCOMPARE(log.count(QStringLiteral("GUI: Flash write rejected - device not ready (portOpen: false recovery: false )")),
                 1);
        QCOMPARE(m_frames->count(), 0);
    }

private:
    // Declared before the spy because members are destroyed in reverse order: should cleanup() not
    // have run, the spy still goes before its window.
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QSignalSpy> m_frames;
};

QTEST_MAIN(TestSessionController)
#include "tst_session_controller.moc"
