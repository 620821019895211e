/*
 * Runs a session with a measurement device on a serial port, from connecting through configuration
 * transfer, streaming and recording to the orderly end. Outgoing frames go through m_sequencer,
 * which keeps their order and the pauses between them, while the serial_* signals act on the link
 * object itself. Incoming batches reach read_from_uart, which passes them to the return check, the
 * configuration handling or the decoder, depending on the session's flags. The transfer flags
 * decide what an arriving block means, so they must be set or cleared before the request that
 * brings the block. A load timer bounds the wait for a block, and a watchdog timer reacts when the
 * device falls silent.
 */
#include "session/MainWindow.h"

#include "link/LinkTiming.h"
#include "link/Protocol.h"
#include "link/SystemPortDiscovery.h"
#include "link/serial_port.h"
#include "platform/AppPaths.h"
#include "platform/FtdiLatency.h"
#include "platform/ProcessRestart.h"
#include "plugins/PluginManager.h"
#include "session/ChannelCommands.h"
#include "session/CommandSequencer.h"
#include "session/AlarmLines.h"
#include "session/AlarmMonitor.h"
#include "session/AlarmSetup.h"
#include "session/CsvRecorder.h"
#include "session/CsvRecordingSetup.h"
#include "session/DeviceReturnCheck.h"
#include "link/DeviceSeeker.h"
#include "session/MeasurementRun.h"
#include "session/ConfigurationBlock.h"
#include "session/ConfigurationMapping.h"
#include "session/ConfigurationSave.h"
#include "session/RecordingNotes.h"
#include "session/RecordingReport.h"
#include "session/RecordingSelection.h"
#include "session/SessionTiming.h"
#include "session/StreamDecoder.h"
#include "session/StreamParameters.h"
#include "settings/ChannelRangeLabels.h"
#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace {

// Passed to the port discovery when connecting. With several matching devices plugged in, the
// first one the discovery reports is used.
constexpr quint16 kProductId = 0x6015;
constexpr char kBaudRate[] = "921600";
// The two idle constants belong together: the hertz value sets the host's side, the code goes to
// the device in a rate frame. They are used side by side wherever the idle stream is started, so a
// change to one needs the matching change to the other.
constexpr quint16 kIdleRateHz = 20;
constexpr quint8 kIdleRateCode = 5;
// Both limits apply to g_invalidBatchCounter, which a good batch does not clear. The reset limit
// must stay at or below the warning limit, or the count would wrap to zero before a buffer reset
// was ever requested.
constexpr int kInvalidBatchResetFrom = 6;
constexpr int kInvalidBatchWarnAbove = 10;
// A disconnect waits this many times the nominal time for a started block to go out.
constexpr int kBlockDrainSlack = 5;

// Batches whose first packet has no end marker, counted over the whole process.
int g_invalidBatchCounter = 0;

QByteArray rateFrame(int code)
{
    return Protocol::frame(Protocol::RATE_SELECT, 0, 0, 0, 0, quint8(code));
}

} // namespace

// Objects created with this as their parent are destroyed with it by Qt. The order of creation
// matters: the seeker is given the dereferenced serial port and discovery, the alarm monitor
// follows the recorder, and makeConnections needs its senders and receivers to exist already.
MainWindow::MainWindow(QObject* parent, Plugins plugins)
    : QObject(parent)
    , m_guiVersion(QStringLiteral("4.00"))
    , m_cLocale(QLocale::c())
    , m_systemLocale(QLocale::system())
    , m_currentSlots(std::make_unique<ConfigurationBlock>())
{
    const SessionTiming& timing = SessionTiming::current();
    m_cLocale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Without this option a locale that groups digits would print 1234.5 with a separator after
    // the first digit.
    m_systemLocale.setNumberOptions(QLocale::OmitGroupSeparator);

    AppPaths::createFolders();

    m_settings = new SettingsManager(AppPaths::settingsFile(), this);
    m_portDiscovery = std::make_shared<SystemPortDiscovery>();
    m_serialPort = new serial_port(this, m_portDiscovery);
    loadPlugins(plugins);

    m_decoder = new StreamDecoder(this);
    m_recorder = new CsvRecorder(this);
    m_recordingReport = new RecordingReport(this);
    m_recordingNotes = new RecordingNotes(this);
    connect(this, &MainWindow::languageChanged, m_recordingReport, &RecordingReport::retranslate);
    m_decoder->setRecorder(m_recorder);
    m_alarms = new AlarmMonitor(this);
    m_alarms->followRecorder(m_recorder);
    m_decoder->setAlarmMonitor(m_alarms);
    m_alarmSetup = new AlarmSetup(AppPaths::settingsFile(), m_alarms, this);
    m_alarmLines = new AlarmLines(this);
    connect(m_alarms, &AlarmMonitor::eventOccurred, m_alarmLines, &AlarmLines::onEvent);
    m_run = new MeasurementRun(this);
    m_seeker = new DeviceSeeker(*m_serialPort, *m_portDiscovery, this);
    m_returnCheck = new DeviceReturnCheck(this);
    // No block came with the link's start-up: the check asks the device itself.
    connect(m_returnCheck, &DeviceReturnCheck::timedOut, this, [this] { startReturnCheck(true); });

    m_displayTimer = new QTimer(this);
    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    m_linkWatchdogTimer = new QTimer(this);
    m_linkWatchdogTimer->setInterval(timing.linkWatchdogMs);
    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setSingleShot(true);
    m_calibrationTimer = new QTimer(this);
    m_calibrationTimer->setSingleShot(true);
    setUpFlashTool();

    // Every frame the sequencer releases leaves through this one signal, so the link sees a single
    // stream of writes in the sequencer's order. It must exist before the configuration save,
    // which is given a reference to it.
    m_sequencer = new CommandSequencer([this](const QByteArray& frame) { emit serial_write_buffer(frame); }, this);
    m_configSave = new ConfigurationSave(
        *m_sequencer, [this] { return m_serialPort->readerPortOpen(); },
        [this] { return m_serialPort->pendingTxBytes(); }, this);

    makeConnections();
    connectPluginFeed();
    // A plug-in that publishes the samples (its object's "running") keeps the run on.
    m_run->watchPublishers(m_pluginManager->pluginObjects());

    m_displayTimer->start(timing.displayMs);
    m_settings->loadSettings();
    m_alarmSetup->load();
    // After loading: what the file holds is the user's selection, not a channel switched on.
    m_recordingSelection = new RecordingSelection(m_settings, this);
    m_recordingSelection->selectChannelsInUse();
    // The stored decimals apply from the start, not only once the settings page reported them.
    onSignificantDigitChanged();

    qInfo() << "GUI: KORVEX-4 started - version" << m_guiVersion << "- build" << __DATE__ << __TIME__;
}

MainWindow::~MainWindow()
{
    qInfo() << "DTOR --> MainWindow, COMPLETED";
}

QString MainWindow::buildStamp()
{
    return QStringLiteral(__DATE__ " " __TIME__);
}

void MainWindow::makeConnections()
{
    // Queued delivery means a batch is handled from the event loop, some time after the link
    // emitted it. Batches can therefore still arrive after a disconnect or a change of mode, and
    // read_from_uart has to check the session's state for each one.
    connect(m_serialPort, &serial_port::serial_read_data, this, &MainWindow::read_from_uart, Qt::QueuedConnection);
    connectLinkReports();

    connect(this, &MainWindow::serial_reset_buffer, m_serialPort, &serial_port::reset_buffer);
    connect(this, &MainWindow::serial_write_buffer, m_serialPort, &serial_port::write_serial);
    connect(this, &MainWindow::set_serial_port, m_serialPort, &serial_port::set_serial_port);
    connect(this, &MainWindow::serial_open, m_serialPort, &serial_port::open_serial);
    connect(this, &MainWindow::serial_close, m_serialPort, &serial_port::close_serial);
    connect(this, &MainWindow::serial_frekans, m_serialPort, &serial_port::set_frequency);
    connect(this, &MainWindow::serial_port_connectable, m_serialPort, &serial_port::set_connect_enable);
    connect(this, &MainWindow::serial_add_queue, m_serialPort, &serial_port::set_add_queue);
    connect(this, &MainWindow::reset_read_buffer, m_serialPort, &serial_port::reset_read_buffer);

    connect(m_displayTimer, &QTimer::timeout, this, &MainWindow::timer_timeout);
    connect(m_decoder, &StreamDecoder::newValueReceived, this, &MainWindow::newValueReceived);
    connect(m_decoder, &StreamDecoder::newStatisticsDataAvailable, this, &MainWindow::newStatisticsDataAvailable);
    connect(m_decoder, &StreamDecoder::newAnalogInputValuesAvailable, this,
            &MainWindow::newAnalogInputValuesAvailable);
    connect(m_decoder, &StreamDecoder::referenceDateTimeUpdated, this,
            [this](const QDateTime& when) { m_referenceDateTime = when; });
    m_recordingReport->follow(m_recorder);
    // The recorder's own signal drives both the property and the run, so a recording that the
    // recorder ends by itself is noticed in the same way as one stopped by the user.
    connect(m_recorder, &CsvRecorder::isRecordingInProgressChanged, this, [this] {
        setIsRecordingInProgress(m_recorder->isRecordingInProgress());
        m_run->setRecording(m_recorder->isRecordingInProgress());
    });
    connect(m_run, &MeasurementRun::changed, this, [this] { m_seeker->setRunOn(m_run->isOn()); });
    // The run ended on another page: the measurement it kept ends as leaving the page would.
    connect(m_run, &MeasurementRun::measurementNoLongerNeeded, this, [this] {
        if (m_isDeviceConnected)
            on_stop_pushbutton_clicked();
    });
    connect(m_seeker, &DeviceSeeker::seekingChanged, this, &MainWindow::updateLinkState);
    connect(m_run, &MeasurementRun::stopRecordingRequested, this, &MainWindow::onStopSavePushButtonClicked);
    connect(m_recorder, &CsvRecorder::showWarningMessage, this, &MainWindow::showWarningMessage);
    connect(m_linkWatchdogTimer, &QTimer::timeout, this, &MainWindow::is_connected_timer_timeout);
    connect(m_pauseTimer, &QTimer::timeout, this, &MainWindow::pause_timer_timeout);
    connect(m_loadTimer, &QTimer::timeout, this, &MainWindow::load_timer_timeout);
    // A save blocks the window here. It is released either by the failed handler below or, after
    // the read-back, at the end of processConfigurationData or of the failure paths there.
    connect(m_configSave, &ConfigurationSave::busy, this, [this](const QString& message) {
        emit toggleWidgetInteraction(false, message);
    });
    connect(m_configSave, &ConfigurationSave::failed, this, [this](const QString& message, bool resetLink) {
        if (resetLink)
            emit serial_reset_buffer();
        emit toggleWidgetInteraction(true, QString());
        emit showWarningMessage(tr("Warning"), message);
    });
    // The save is checked by downloading the block again. processConfigurationData sees that the
    // save is verifying and compares the block with what was written. The attempts restart so that
    // this download does not inherit retries spent by an earlier transfer.
    connect(m_configSave, &ConfigurationSave::readBackWanted, this, [this] {
        m_attempts.restart();
        queueDownloadSequence();
    });
    makeCalibrationConnections();
}

void MainWindow::sendCommand(const QByteArray& frame)
{
    m_sequencer->send(frame);
}

// --- properties and getters -------------------------------------------------------------------

int MainWindow::appLanguage() const
{
    return m_settings->appLanguage();
}

void MainWindow::setAppLanguage(int language)
{
    m_settings->setAppLanguage(language);
}

// Like the setters below, this returns early when the value stays the same, so callers may set it
// repeatedly without sending change signals to the page.
void MainWindow::setIsDeviceConnected(bool value)
{
    if (m_isDeviceConnected == value)
        return;
    m_isDeviceConnected = value;
    emit isDeviceConnectedChanged();
}

void MainWindow::setIsPlottingActive(bool value)
{
    if (m_isPlottingActive == value)
        return;
    m_isPlottingActive = value;
    emit isPlottingActiveChanged();
}

void MainWindow::setShouldRefreshPlot(bool value)
{
    if (m_shouldRefreshPlot == value)
        return;
    m_shouldRefreshPlot = value;
    emit shouldRefreshPlotChanged();
}

void MainWindow::setIsRecordingInProgress(bool value)
{
    if (m_isRecordingInProgress == value)
        return;
    m_isRecordingInProgress = value;
    emit isRecordingInProgressChanged();
}

// Changes the host's own value and nothing else. Callers also emit serial_frekans to inform the
// link and, where the stream is to go on, send a rate frame to the device. Leaving out one of
// these steps would make the sides disagree about the rate.
void MainWindow::setFrequency(quint16 hz)
{
    if (hz == m_frequency)
        return;
    m_frequency = hz;
    emit frequencyChanged();
    qInfo() << "Frequency changed to --> " << m_frequency;
}

QString MainWindow::referenceDateTimeText() const
{
    return dateTimeText(m_referenceDateTime);
}

QString MainWindow::dateTimeText(const QDateTime& when) const
{
    // The date reads in the language of the window; numbers keep the system's format. The time
    // always has its seconds: the locales' short formats differ in that (Turkish has none).
    const QLocale locale = appLanguage() == 1 ? QLocale(QLocale::Turkish, QLocale::Turkey) : m_systemLocale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + when.time().toString(QStringLiteral("HH:mm:ss"));
}

// The C locale gives a decimal point whatever the system uses, and the two decimals keep trailing
// zeros: 4.1 reads "4.10". Before a connection's block has arrived the value is 0, which reads
// "0.00".
QString MainWindow::firmwareVersionText() const
{
    return m_cLocale.toString(m_firmwareVersion, 'f', 2);
}

QString MainWindow::documentsFolderPath() const
{
    return AppPaths::documentsFolder();
}

// The slots hold the last accepted block, but send_configuration also writes the settings into
// them. After an upload this is therefore the code that was sent, until the read-back replaces it.
int MainWindow::deviceRateCode() const
{
    return int(m_currentSlots->integer(ConfigurationBlock::kRateSlot));
}

// m_measurementRunning is set by the settle timer, not by the start button. In the short time
// between the two this is false unless a recording is on.
bool MainWindow::isMeasurementBackendActive() const
{
    return m_measurementRunning || m_isRecordingInProgress;
}

bool MainWindow::isHandshakeRunning() const
{
    return m_sequencer->isBusy();
}

int MainWindow::linkWatchdogInterval() const
{
    return m_linkWatchdogTimer->interval();
}

bool MainWindow::isLinkWatchdogActive() const
{
    return m_linkWatchdogTimer->isActive();
}

// Drops the first three characters and reads the rest as a decimal number: "COM7" leaves "7" and
// gives 7, while "ttyUSB0" leaves "USB0", which is no number and gives 0. Zero therefore stands
// for "no number".
quint8 MainWindow::comPortNumberFromName(const QString& portName)
{
    bool ok = false;
    const int number = portName.mid(3).toInt(&ok, 10);
    return ok ? quint8(number) : 0;
}

int MainWindow::invalidBatchCounter()
{
    return g_invalidBatchCounter;
}

QStringList MainWindow::set_range_newGUI(uchar channel, uchar data_type)
{
    return ChannelRangeLabels::labelsForChannel(*m_settings, channel, data_type);
}

// --- language, closing, restart ---------------------------------------------------------------

void MainWindow::setQmlEngine(QQmlEngine* engine)
{
    m_qmlEngine = engine;
    registerPluginObjects();
}

void MainWindow::onRequestToChangeLanguage()
{
    // Language 1 loads the Turkish texts and 0 removes them; another value leaves the translators
    // as they are. m_translatorInstalled changes only when the application's own texts were loaded
    // or removed, because loading a configuration file compares it with the wanted language.
    const int language = appLanguage();
    if (language == 1) {
        if (m_translator.load(QStringLiteral("turkish.qm"), QStringLiteral(":/i18n/"))) {
            QCoreApplication::installTranslator(&m_translator);
            m_translatorInstalled = true;
            qInfo() << "Turkish language loaded.";
        } else {
            qWarning() << "Failed to load language package!";
        }
        if (m_qtTranslator.load(QLocale(QLocale::Turkish), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qtTranslator);
        else
            qWarning() << "Qt's own Turkish texts not found in" << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    } else if (language == 0) {
        QCoreApplication::removeTranslator(&m_qtTranslator);
        QCoreApplication::removeTranslator(&m_translator);
        m_translatorInstalled = false;
    }

    // Sent after the translators have been exchanged, since receivers fetch their texts again at
    // once and would otherwise get the previous language. The QML engine is told separately
    // because it re-evaluates its own bindings.
    emit languageChanged();
    if (m_qmlEngine)
        m_qmlEngine->retranslate();
    else
        qCritical() << "Translation update failed due to qml engine being null.";
}

// The closing work shared by the window's close request and closeEvent.
void MainWindow::shutDownSession(bool saveBeforeClose)
{
    // Handshake steps still waiting would go out after the port is closed.
    m_sequencer->cancel();
    m_loadTimer->stop();
    m_configSave->cancel();
    // A session that never became initialised has no stream to stop, so the two frames are left
    // out. Turning the link's queue off first lets them go out as direct writes ahead of the close
    // below.
    if (m_sessionInitialised) {
        emit serial_add_queue(false);
        sendCommand(Protocol::frameMEAS());
        sendCommand(Protocol::frameSTOP());
    }
    // The file is closed before the port in both variants, so the recorder finishes while the
    // session's objects are still in their normal state.
    if (m_isRecordingInProgress)
        closeRecordingFile();
    // The window's close event stores the settings before it touches the port; the exit handler
    // closes the port first. Both steps are done either way, only their order differs.
    if (saveBeforeClose) {
        m_settings->saveSettings();
        emit serial_close();
    } else {
        emit serial_close();
        m_settings->saveSettings();
    }
}

void MainWindow::onExitGUIHandler()
{
    qInfo() << "Starting onExitGUIHandler...";
    shutDownSession(false);
    qInfo() << "Completed onExitGUIHandler.";
}

void MainWindow::finalizeClosing()
{
    qInfo() << "Finalizing the closing process...";
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    qInfo() << "MainWindow::closeEvent";
    shutDownSession(true);
    if (event)
        event->accept();
}

void MainWindow::restartApplication()
{
    // The guard is given up first and the new copy is started last, when the recording file, the
    // settings and the port have been dealt with. A copy started earlier would meet this process
    // still holding them.
    emit shutDownRunGuard();
    onExitGUIHandler();
    // quit() only asks the event loop to end. The lines below still run before the process leaves,
    // which is what allows the new copy to be started from here.
    QCoreApplication::quit();
    if (m_executableName.isEmpty())
        qFatal("Application executable name could not be obtained!");
    qInfo() << "Restarting the app...";
    if (!ProcessRestart::startNewCopy(m_executableName))
        qWarning() << "Could not re-launch the application.";
}

// --- connection ----------------------------------------------------------------------------------

void MainWindow::on_connect_comboBox_currentIndexChanged(int index)
{
    // Entry 1 reads the device's configuration into this computer's settings, entry 2 sends this
    // computer's settings to the device. Other entries of the selector start nothing.
    if (index != 1 && index != 2)
        return;

    const std::optional<DevicePortInfo> found = m_portDiscovery->firstWithProductId(kProductId);
    if (!found) {
        emit showWarningMessage(tr("Warning"), tr("Please first plug a measurement device\n to your computer."));
        return;
    }

    // From here on a device is known to be present, and what an earlier connection left behind is
    // cleared before the port is touched. The early returns above leave a running session as it
    // was.
    const DevicePortInfo port = *found;
    // A handshake of an earlier connection must not run into this one.
    m_sequencer->cancel();
    m_configSave->cancel();
    m_loadTimer->stop();
    clearTransferFlags();
    cancelCalibrationOperations(QStringLiteral("new connection"));
    m_calibrationModeEntered = false;
    // The version is this device's once its configuration block has arrived, not before.
    m_firmwareVersion = 0.0;

    // Whatever ran on an earlier connection ends here; its file never takes this one's rows.
    endMeasurement();
    m_returnCheck->end();
    m_userDisconnected = false;
    // Until this connection's own block arrives, the slots may hold another device's values.
    // loadConfigurationFromFile_newGUI looks at this flag to decide whether it may send them
    // straight away or has to read the device first.
    m_blockFromThisConnection = false;
    m_loss.clear(true);
    m_seeker->stop();

    emit set_serial_port(QString::fromLatin1(kBaudRate), port.portName);
    m_comPortNumber = comPortNumberFromName(port.portName);
    m_portSystemLocation = port.systemLocation;
    m_usbSerialNumber = port.serialNumber;
    FtdiLatency::setLowLatency(port.portName, port.systemLocation, port.serialNumber);

    emit serial_reset_buffer();
    m_awaitingPortOpen = true;
    emit serial_open();
    // The pauses must hold on the wire: a first command written while the port is still
    // opening would reach the device late and close up on the next one.
    queueWaitFor([this] { return m_serialPort->readerPortOpen(); }, SessionTiming::current().portOpenWaitMs);

    // Blocked from the start: the window stays responsive during the handshake pauses.
    emit toggleWidgetInteraction(false, tr("Connecting to device..."));
    m_attempts.restart();

    // Both modes first read the device's block. An upload sends the device's own slots back
    // as they are, so they must be known before the first upload of a connection.
    m_readBeforeUpload = (index == 2);
    // Stays set across two blocks. For entry 2 the first block supplies the device's slots and
    // starts the upload; the second is the read-back, and that one clears the flag and shows the
    // notice.
    m_announceUpload = (index == 2);
    queueDownloadSequence();
    m_sequencer->call([this] { setIsPlottingActive(true); });
}

void MainWindow::queueWaitFor(std::function<bool()> condition, int timeoutMs)
{
    // The wait is queued and this returns at once. The condition is evaluated later, when the
    // sequencer reaches the step, so it must capture nothing that ends with the caller, such as a
    // local variable by reference.
    m_sequencer->waitUntil(std::move(condition), timeoutMs, SessionTiming::current().conditionPollMs);
}

void MainWindow::queueQuietWait()
{
    // The sequencer outlives the link thread, so the report always finds it.
    m_sequencer->callAsync([this](CommandSequencer::Action done) { m_serialPort->flushUntilQuiet(m_sequencer, done); });
}

void MainWindow::queueLinkQueueDrain()
{
    queueWaitFor([this] { return m_serialPort->pendingTxBytes() == 0; },
                 SessionTiming::current().linkQueueDrainWaitMs);
}

void MainWindow::queueDownloadSequence()
{
    const SessionTiming& timing = SessionTiming::current();
    // Frames still in the link's queue would go out between the direct writes below.
    queueLinkQueueDrain();
    // Runs as a step, not immediately, so that an earlier transfer keeps its state until the
    // link's queue has drained. From here until the request is sent, read_from_uart drops a block
    // instead of processing it.
    m_sequencer->call([this] {
        // A block answering an earlier request is stale once a new one is on its way.
        m_configSessionActive = false;
        m_loadTimer->stop();
        emit serial_add_queue(false);
    });
    sendCommand(Protocol::frameSTOP());
    // The transfer counts as active, and its deadline starts, only once the DOWNLOAD frame has
    // been handed over. The pauses before it therefore use up none of the time allowed for the
    // answer. The deadline is captured by value because the step runs after this method has
    // returned.
    queueBlockRequest([this, deadline = timing.configDeadlineMs] {
        emit serial_add_queue(true);
        m_configSessionActive = true;
        m_loadTimer->start(deadline);
    });
}

// Shared by the download and the tare. The caller must have queued STOP already, because the first
// pause here is the device's time between STOP and SETTINGS. The given function runs directly
// after the request and is the place to mark the transfer active.
void MainWindow::queueBlockRequest(std::function<void()> then)
{
    const SessionTiming& timing = SessionTiming::current();
    m_sequencer->wait(timing.stopToSettingsMs);
    sendCommand(Protocol::frameSETTINGS());
    m_sequencer->wait(timing.settingsToRequestMs);
    // Samples sent before STOP took effect may still be coming in. Waiting for the line to fall
    // quiet keeps them from being mixed with the block that answers the request.
    queueQuietWait();
    // The link has to be on the configuration rate before the request goes out, since the answer
    // may follow immediately.
    m_sequencer->call([this] { emit serial_frekans(Protocol::kConfigModeEmission); });
    sendCommand(Protocol::frameDOWNLOAD());
    m_sequencer->call(std::move(then));
}

// Needs m_currentSlots and the tare offsets read from this device, so processConfigurationData
// calls it after the first block. The slots are filled from the settings when the step below runs,
// not when it is queued.
void MainWindow::queueUploadSequence()
{
    const SessionTiming& timing = SessionTiming::current();
    sendCommand(Protocol::frameSTOP());
    m_sequencer->wait(timing.uploadStopMs);
    sendCommand(Protocol::frameSETTINGS());
    m_sequencer->call([this, deadline = timing.configDeadlineMs] {
        emit serial_frekans(Protocol::kConfigModeEmission);
        send_configuration();
        // The device is asked for the block it has just received. Together with m_readBackMode
        // this makes the answer a confirmation: the settings of this computer stay as they are
        // instead of being replaced by the device's.
        sendCommand(Protocol::frameDOWNLOAD());
        m_configSessionActive = true;
        m_readBackMode = true;
        m_sessionInitialised = true;
        setIsPlottingActive(true);
        emit serial_port_connectable();
        m_attempts.restart();
        m_loadTimer->start(deadline);
    });
}

// The session ends on purpose: nothing of an unfinished handshake or transfer may follow, and
// nothing watches the device's silence any more.
void MainWindow::endSessionDeliberately(const QString& reason)
{
    m_sequencer->cancel();
    m_loadTimer->stop();
    m_configSave->cancel();
    clearTransferFlags();
    cancelCalibrationOperations(reason);
    m_calibrationModeEntered = false;

    m_linkWatchdogTimer->stop();
    m_userDisconnected = true;
    m_seeker->stop();
    m_returnCheck->end();
    m_loss.clear(false);
    m_blockFromThisConnection = false;
    endMeasurement();
}

void MainWindow::disconnectFromDevice()
{
    endSessionDeliberately(QStringLiteral("disconnect"));
    // A block that has started to go out leaves whole first: the device would take the
    // frames below for the rest of it.
    emit serial_reset_buffer();
    // The pump sends one command unit per tick; a busy machine may stretch the ticks.
    const int blockUnits = m_serialPort->startedBlockBytes() / Protocol::kCommandSize + 1;
    // The division rounds down, so the added 1 covers a partial unit and keeps the count above
    // zero. A started block of two and a half command units gives 2 + 1 = 3 units, and with a
    // slack of 5 the wait is 15 pump ticks, or the normal drain time if that is longer.
    const int blockWaitMs = qMax(SessionTiming::current().linkQueueDrainWaitMs,
                                 blockUnits * LinkTiming::current().pumpMs * kBlockDrainSlack);
    queueWaitFor([this] { return m_serialPort->startedBlockBytes() == 0; }, blockWaitMs);
    m_sequencer->call([this] { emit serial_add_queue(false); });
    sendCommand(Protocol::frameMEAS());
    sendCommand(Protocol::frameSTOP());
    // The close is a queued step so that it comes after MEAS and STOP. Emitted directly from this
    // method it would shut the port while the wait and the two frames were still to come.
    m_sequencer->call([this] {
        setFrequency(Protocol::kConfigModeEmission);
        emit serial_frekans(m_frequency);
        emit serial_reset_buffer();
        emit serial_close();
    });
    // The page shows the device as disconnected at once, while the steps queued above are still
    // being carried out.
    setIsDeviceConnected(false);
    updateLinkState();
}

// Also cancels a running save, so its state is gone afterwards. A caller that needs to know
// whether a save was being verified has to ask before calling this, as abortConfigurationSession
// does.
void MainWindow::clearTransferFlags()
{
    m_configSessionActive = false;
    m_readBackMode = false;
    m_configSave->cancel();
    m_readBeforeUpload = false;
    m_announceUpload = false;
}

// --- measurement ---------------------------------------------------------------------------------

void MainWindow::on_start_pushbutton_clicked()
{
    const SessionTiming& timing = SessionTiming::current();
    m_referenceDateTime = QDateTime::currentDateTime();
    // The time axis restarts from now, and the next sample restarts the statistics.
    m_decoder->startMeasurement(m_referenceDateTime.toMSecsSinceEpoch());

    setShouldRefreshPlot(true);
    // Until this timer fires, m_measurementRunning stays false and arriving batches are decoded as
    // idle ones. That covers the time in which the device is stopped, given its new rate and
    // started again.
    m_pauseTimer->start(timing.measurementSettleMs);

    const int code = m_settings->freq_sel();
    const int rate = Protocol::codeToRate(code);
    // A code outside 0 to kRateCodeMax, or one without a positive rate, leaves the host's
    // frequency at its last value, so a zero rate never reaches m_frequency from here.
    if (code >= 0 && code <= ConfigurationMapping::kRateCodeMax && rate > 0)
        setFrequency(quint16(rate));
    emit serial_frekans(m_frequency);
    queueStreamStart(rateFrame(code), true);
}

// With stopFirst the device is stopped and put into settings mode before it gets the rate, which
// costs a second pause: two steps of rateStepMs in all, against one without it. START comes last
// so that streaming begins with the new rate in force.
void MainWindow::queueStreamStart(const QByteArray& rate, bool stopFirst)
{
    const int stepMs = SessionTiming::current().rateStepMs;
    if (stopFirst) {
        sendCommand(Protocol::frameSTOP());
        sendCommand(Protocol::frameSETTINGS());
        m_sequencer->wait(stepMs);
    }
    sendCommand(rate);
    sendCommand(Protocol::frameMEAS());
    m_sequencer->wait(stepMs);
    sendCommand(Protocol::frameSTART());
}

void MainWindow::on_stop_pushbutton_clicked()
{
    // The recording is closed before the rate changes, so that no rows of the slower idle stream
    // end up in its file.
    if (m_isRecordingInProgress)
        onStopSavePushButtonClicked();

    // Stopping a measurement does not silence the device. It returns to the idle stream, which
    // keeps live values on the page and batches coming for the link watchdog.
    setFrequency(kIdleRateHz);
    emit serial_frekans(kIdleRateHz);
    queueStreamStart(rateFrame(kIdleRateCode), true);

    m_measurementRunning = false;
    // A stop pressed shortly after a start finds the settle timer still running. Left alone, it
    // would fire later and set m_measurementRunning again for a measurement that has ended.
    m_pauseTimer->stop();
}

void MainWindow::pause_timer_timeout()
{
    m_measurementRunning = true;
}

void MainWindow::on_calibration_pushButton_clicked()
{
    // The device sends nothing from now on: its silence is no fault.
    m_calibrationModeEntered = true;
    m_linkWatchdogTimer->stop();
    updateLinkState();
    sendCommand(Protocol::back(true));
    // Queued behind the frame, so the link keeps its normal mode until the device has been told to
    // change.
    m_sequencer->call([this] {
        m_serialPort->setCalibrationMode(true);
        // Calibration exchanges have long silences.
        m_linkWatchdogTimer->stop();
    });
}

void MainWindow::on_back_pushButton_clicked()
{
    m_calibrationModeEntered = false;
    sendCommand(Protocol::back(false));
    m_sequencer->call([this] { m_serialPort->setCalibrationMode(false); });
    sendCommand(Protocol::frameMEAS());
    sendCommand(Protocol::frameSTART());
    // Started last, once the stream has been requested again. QTimer::start with a time also
    // replaces the timer's interval, so the plain start() calls in read_from_uart go on using this
    // longer-lived value until another one is set.
    m_sequencer->call(
        [this] { m_linkWatchdogTimer->start(SessionTiming::current().linkWatchdogAfterCalibrationMs); });
}

void MainWindow::timer_timeout()
{
    emit send_m_zaman_toNewGUI(m_decoder->measurementTime());
}

double MainWindow::measurementTime() const
{
    return m_decoder->measurementTime();
}

void MainWindow::on_reset_statistic_toolButton_clicked()
{
    m_decoder->resetStatistics();
}

void MainWindow::graph_press()
{
    // Holding the graph freezes the plot, and graph_release lets it run again if plotting is
    // active. Samples are still decoded meanwhile, because the flag is merely one of the
    // parameters given to the decoder.
    if (m_shouldRefreshPlot)
        setShouldRefreshPlot(false);
}

void MainWindow::graph_release()
{
    if (m_isPlottingActive && !m_shouldRefreshPlot)
        setShouldRefreshPlot(true);
}

// --- data from the device ------------------------------------------------------------------------

void MainWindow::read_from_uart(qulonglong buffer_length, ushort data_length, QByteArray data_in)
{
    // The checks below depend on their order: first whether the batch belongs to a session at all,
    // then the link's state, then the return check, and the contents last. Moving the decoding up
    // would let samples from an unchecked device into a recording.
    Q_UNUSED(buffer_length);
    // Batches still on their way when the user disconnected belong to no session.
    if (m_userDisconnected)
        return;
    const QDateTime gapFrom = m_loss.batchArrived(QDateTime::currentDateTimeUtc());
    // However the silence ended, a recording that lost rows to it says so.
    if (m_recorder->isRecordingInProgress() && gapFrom.isValid())
        m_recordingReport->addGap(gapFrom, m_loss.lastBatchAt());
    // Packets read before the port was lost are still measurements, but they do not make a
    // closed port a connected device.
    if (!m_isDeviceConnected && !m_loss.isPortReportedClosed())
        setIsDeviceConnected(true);
    if (m_loss.isInterrupted() && !m_loss.isPortReportedClosed())
        onLinkDataReturned();
    else if (linkState() != LinkFlowing && linkState() != LinkIdle)
        updateLinkState();

    // A block is recognised by its size alone, and both the announced length and the bytes really
    // present must match. Its contents are judged later by ConfigurationBlock::check.
    const bool block = data_length == ConfigurationBlock::kSize && data_in.size() == ConfigurationBlock::kSize;
    if (m_returnCheck->isPending()) {
        // Nothing the returned device sends is recorded before it is known to be the same.
        if (block)
            onReturnBlock(data_in);
        // The batch is not decoded, but it proves that the device is alive, so the watchdog starts
        // afresh although the method returns early.
        m_linkWatchdogTimer->start();
        return;
    }
    // The block a recovery's start-up makes the device send, with no recording to check.
    if (block && !m_configSessionActive) {
        m_linkWatchdogTimer->start();
        return;
    }

    // During a transfer, batches of another size still go on to the footer check below, so samples
    // that arrive before the block are decoded and do not disturb the wait for it.
    if (m_configSessionActive && data_length == ConfigurationBlock::kSize) {
        processConfigurationData(data_in);
    } else if (data_in.size() >= Protocol::kPacketSize && Protocol::hasPacketFooter(data_in)) {
        decodeMeasurementBatch(data_in);
    } else {
        ++g_invalidBatchCounter;
        // Traced for a run of bad batches: 1 to 5 are counted silently, 6 to 10 each ask the link
        // to reset its read buffer, and the 11th logs a warning and sets the count back to 0,
        // after which the cycle begins again.
        if (g_invalidBatchCounter > kInvalidBatchWarnAbove) {
            g_invalidBatchCounter = 0;
            qWarning() << "MainWindow::read_from_uart - Too many invalid packets, recovery should be triggered by "
                          "SerialReader";
        } else if (g_invalidBatchCounter >= kInvalidBatchResetFrom) {
            emit reset_read_buffer();
        }
    }

    // A batch still under way when the device fell silent on purpose restarts nothing.
    if (!isSilenceExpected())
        m_linkWatchdogTimer->start();
}

StreamParameters MainWindow::streamParameters() const
{
    // Collected anew for each batch, so a changed unit, rate or channel takes effect with the next
    // batch and one batch is decoded with a single set of values. Settings number the channels
    // from 1, the arrays from 0: channel 4 goes to index 3.
    StreamParameters parameters;
    parameters.rateHz = m_frequency;
    parameters.significantDigits = m_significantDigits;
    for (int ch = 1; ch <= 4; ++ch) {
        parameters.channelEnabled[ch - 1] = m_settings->ain_enable(ch);
        parameters.units[ch - 1] = m_settings->an_in_unit(ch);
    }
    parameters.shouldRefreshPlot = m_shouldRefreshPlot;
    parameters.sessionInitialised = m_sessionInitialised;
    return parameters;
}

void MainWindow::decodeMeasurementBatch(const QByteArray& batch)
{
    const StreamParameters parameters = streamParameters();
    // The settle timer sets this flag and the stop button clears it, so the first batches after a
    // start are still handled as idle ones.
    if (m_measurementRunning)
        m_decoder->decodeFullBatch(batch, parameters);
    else
        m_decoder->decodeIdleBatch(batch, parameters);
}

void MainWindow::is_connected_timer_timeout()
{
    if (isSilenceExpected()) {
        m_linkWatchdogTimer->stop();
        return;
    }
    // The division drops fractions of a second: an interval of 2500 ms is logged as 2 s.
    qWarning() << "GUI: is_connected_timer_timeout - no data for" << m_linkWatchdogTimer->interval() / 1000
               << "s, recovery in progress";
    // An open port, or a lost one the link is still reopening: the link deals with the silence.
    if (m_serialPort->readerPortOpen() || m_serialPort->recoveryInProgress()) {
        // The timer is started again so that the question comes up once more after another silent
        // interval, in case the link gives up in the meantime.
        m_linkWatchdogTimer->start();
        return;
    }
    // A lost port with a run on: looked for until it returns.
    if (m_seeker->linkGaveUp()) {
        // The device is shown as gone, yet the session is kept: the run goes on waiting for the
        // port, and the timer keeps checking.
        setIsDeviceConnected(false);
        updateLinkState();
        m_linkWatchdogTimer->start();
        return;
    }
    // Neither the link nor the seeker is still trying, so the session ends here and the timer has
    // nothing left to watch.
    setIsDeviceConnected(false);
    endSessionAfterLinkLoss();
    m_linkWatchdogTimer->stop();
}

// --- recording -----------------------------------------------------------------------------------

void MainWindow::onSaveFilePushButtonClicked(QString aNotesText)
{
    const CsvRecordingSetup setup = recordingSetup();
    // On trigger, each capture is a recording of its own; until then the run is only armed.
    if (m_alarmSetup->recordsOnTrigger()) {
        if (m_recorder->isFileOpen())
            return;
        if (m_alarmSetup->triggerText().isEmpty()) {
            emit showWarningMessage(tr("Warning"), tr("Recording on trigger needs a trigger rule. Enter it on the "
                                                      "Recording page, or choose continuous recording there."));
            return;
        }
        armTriggeredRecording(aNotesText, m_alarmSetup->captureOptions());
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The recorder reports isRecordingInProgress, and tells the user when the file cannot be made.
    if (m_recorder->start(setup, aNotesText, now) == CsvRecorder::StartResult::Started)
        m_referenceDateTime = now;
    setShouldRefreshPlot(true);
}

void MainWindow::armTriggeredRecording(const QString& aNotesText, const TriggerCapture::Options& aOptions)
{
    m_alarms->capture()->arm(recordingSetup(), aNotesText, aOptions, m_frequency);
    // No file exists yet, so the recorder has no change to report and the two flags are set by
    // hand. closeRecordingFile clears them by hand for the same reason when nothing was captured.
    setIsRecordingInProgress(true);
    // Armed is a run: the measurement goes on behind every page, and a lost device is sought.
    m_run->setRecording(true);
    setShouldRefreshPlot(true);
}

CsvRecordingSetup MainWindow::recordingSetup() const
{
    // The channel selection supplies the base, and the window adds what it owns: folder, decimals
    // and disk reserve. The result is a copy, so later changes to the settings do not reach a
    // setup already handed out.
    CsvRecordingSetup setup = m_recordingSelection->setup();
    setup.dataFolder = recordingFolder();
    setup.significantDigits = m_significantDigits;
    setup.diskReserveBytes = m_recordingDiskReserve;
    return setup;
}

QString MainWindow::recordingFilePath() const
{
    return m_recorder->filePath();
}

QString MainWindow::recordingFolder() const
{
    return m_recordingFolder.isEmpty() ? AppPaths::dataFolder() : m_recordingFolder;
}

void MainWindow::onStopSavePushButtonClicked()
{
    closeRecordingFile();
}

void MainWindow::addRecordingNote(QString aText)
{
    m_alarms->addNote(aText);
}

void MainWindow::closeRecordingFile()
{
    // A sample held back after a jump in the device's stamps belongs in the file still.
    m_decoder->releaseHeldSample();
    // Recording on trigger ends here too, armed or already past its armed time.
    m_alarms->capture()->disarm();
    // When the run was merely armed, the recorder never started and its stop below brings no
    // change signal, so the flags set on arming are cleared here. With a recording in progress,
    // the recorder's signal does it.
    if (!m_recorder->isRecordingInProgress()) {
        setIsRecordingInProgress(false);
        m_run->setRecording(false);
    }
    m_recorder->stop();
}

// --- configuration block -------------------------------------------------------------------------

void MainWindow::send_configuration()
{
    // Writes the settings and tare offsets into the slots in place, so the slots the device owns
    // keep the values last read from it. That is why a block must have been read from this device
    // before.
    ConfigurationMapping::fillFromSettings(*m_currentSlots, *m_settings, m_tareOffsets);
    // Announces the block and has to go directly before its bytes, so that the device takes what
    // follows as configuration and not as commands.
    sendCommand(Protocol::downloadConfig(Protocol::kConfigReceive));
    sendCommand(m_currentSlots->toBytes());
}

void MainWindow::processConfigurationData(const QByteArray& block)
{
    // The check comes before anything is stored, so a rejected block leaves the last good slots
    // untouched for the retry.
    const ConfigurationBlock::Rejection rejection = ConfigurationBlock::check(block);
    if (rejection != ConfigurationBlock::Rejection::None) {
        rejectBlock(ConfigurationBlock::rejectionReason(rejection));
        return;
    }

    m_currentSlots->readFrom(block);
    m_blockFromThisConnection = true;

    // Match or not, the method carries on below: the block is valid in itself, and the stream must
    // be restarted and the window released in either case.
    if (m_configSave->isVerifying()) {
        if (m_configSave->finishVerify(*m_currentSlots)) {
            emit flashWriteCompleted();
        } else {
            emit showWarningMessage(tr("Warning"),
                                    tr("Saved configuration does not match the device read-back.\nPlease save "
                                       "again and check your settings."));
        }
    }

    m_loadTimer->stop();
    m_attempts.restart();
    // The flag is set when a transfer failed for good, and it goes into the decision whether
    // saving to flash is refused. A block that arrives in read-back mode does not lift it.
    if (!m_readBackMode)
        m_configCachePoisoned = false;
    m_linkWatchdogTimer->start();

    m_deviceId = int(m_currentSlots->integer(ConfigurationBlock::kDeviceIdSlot));
    const quint32 firmwareId = m_currentSlots->integer(ConfigurationBlock::kFirmwareSlot);
    // The device sends the version as a whole number in hundredths: 412 becomes 4.12. The link
    // gets the raw number.
    m_firmwareVersion = firmwareId / 100.0;
    m_serialPort->setFirmwareId(firmwareId);

    if (m_readBeforeUpload) {
        // The device's own slots are known now, and so are its tare offsets, which the
        // upload sends back. The window stays blocked until the upload's read-back.
        m_tareOffsets = ConfigurationMapping::tareOffsets(*m_currentSlots);
        m_readBeforeUpload = false;
        // Between this block and the upload no further block is expected, so one that arrives late
        // is dropped. queueUploadSequence marks the transfer active again when it asks for the
        // read-back.
        m_configSessionActive = false;
        queueUploadSequence();
        return;
    }

    if (m_readBackMode) {
        // The device's offsets replace the held ones here too, because a tare also ends in this
        // branch and its result is known only from this block.
        m_tareOffsets = ConfigurationMapping::tareOffsets(*m_currentSlots);
        setFrequency(kIdleRateHz);
        emit serial_frekans(kIdleRateHz);
        sendCommand(rateFrame(kIdleRateCode));
        sendCommand(Protocol::frameSTART());
        m_readBackMode = false;
        if (m_announceUpload) {
            m_announceUpload = false;
            qInfo() << "GUI: configuration uploaded to the device";
            emit showNotice(tr("Configuration uploaded: the device now holds the settings of this computer."));
        }
    } else {
        // A plain download is the one case in which the device's values overwrite this computer's
        // settings.
        ConfigurationMapping::applyToSettings(*m_currentSlots, *m_settings);
        // The downloaded decimals apply at once.
        onSignificantDigitChanged();
        m_tareOffsets = ConfigurationMapping::tareOffsets(*m_currentSlots);
        setFrequency(kIdleRateHz);
        emit serial_frekans(kIdleRateHz);
        emit serial_reset_buffer();
        sendCommand(rateFrame(kIdleRateCode));
        emit serial_port_connectable();
        // From now on shutDownSession sends the stopping frames, and the decoder is told through
        // the stream parameters that the session is ready.
        m_sessionInitialised = true;
        setIsPlottingActive(true);
    }

    m_configSessionActive = false;
    emit configurationProcessingCompleted();
    sendCommand(Protocol::frameMEAS());
    sendCommand(Protocol::frameSTART());
    // Released last: the page shown may start its backend at once, and its commands must
    // follow the queue reset and the idle stream's start above.
    emit toggleWidgetInteraction(true, QString());
}

void MainWindow::rejectBlock(const QString& reason)
{
    if (!retryConfigurationDownload(reason))
        abortConfigurationSession(reason + QStringLiteral(" - retry hakkı tükendi"));
}

// Returns false once m_attempts grants no further try, and the caller then takes its own way out:
// rejectBlock keeps the connection and goes back to the idle stream, while load_timer_timeout
// closes the port. The window stays blocked during a retry.
bool MainWindow::retryConfigurationDownload(const QString& reason)
{
    if (!m_attempts.takeRetry(reason))
        return false;
    emit serial_reset_buffer();
    queueDownloadSequence();
    return true;
}

void MainWindow::abortConfigurationSession(const QString& reason)
{
    qWarning() << "GUI: Config oturumu iptal ediliyor - neden:" << reason << "(stateRead:" << m_readBackMode
               << "verifyAfterSave:" << m_configSave->isVerifying() << ")";
    // Read before clearTransferFlags cancels the save, since the choice between the two warnings
    // at the end depends on it.
    const bool wasVerifying = m_configSave->isVerifying();
    m_attempts.restart();
    clearTransferFlags();
    // Set after clearing the flags and kept until a later block is accepted outside read-back
    // mode. Until then it is passed to the save's refusal check, because the settings shown may
    // not be the device's.
    m_configCachePoisoned = true;
    m_loadTimer->stop();

    emit serial_reset_buffer();
    setFrequency(kIdleRateHz);
    emit serial_frekans(kIdleRateHz);
    sendCommand(rateFrame(kIdleRateCode));
    sendCommand(Protocol::frameMEAS());
    sendCommand(Protocol::frameSTART());
    // The device has answered, though not with a usable block, so the connection stays up and is
    // watched again as an ordinary idle stream.
    m_linkWatchdogTimer->start();

    emit toggleWidgetInteraction(true, QString());
    if (wasVerifying)
        emit showWarningMessage(tr("Warning"), tr("Save could not be verified: configuration read-back failed.\n"
                                                  "Please reconnect and check your settings before saving again."));
    else
        emit showWarningMessage(tr("Warning"), tr("Device configuration could not be read.\nDisplayed settings may "
                                                  "be incomplete - please reconnect (download from device) before "
                                                  "saving."));
}

void MainWindow::load_timer_timeout()
{
    const SessionTiming& timing = SessionTiming::current();
    if (m_configSessionActive) {
        const qlonglong silence = m_serialPort->rxSilenceMs();
        // If bytes came in recently, the block may simply be slow, and a new request would throw
        // away what has already arrived. The deadline is then extended; otherwise the download is
        // asked for again.
        if (m_attempts.takeExtension(silence, timing.configStillArrivingMs)) {
            m_loadTimer->start(timing.configDeadlineMs);
            return;
        }
        if (retryConfigurationDownload(QStringLiteral("load timer timeout")))
            return;
    }

    qWarning() << "GUI: load_timer_timeout - retry hakkı tükendi, bağlantı hata akışı"
               << "(stateRead:" << m_readBackMode << ")";
    m_attempts.restart();
    clearTransferFlags();
    m_configCachePoisoned = true;
    setFrequency(kIdleRateHz);
    emit serial_frekans(kIdleRateHz);
    // The last frames are written directly instead of waiting in the link's queue, because the
    // port is closed right after them.
    emit serial_add_queue(false);
    sendCommand(Protocol::frameMEAS());
    sendCommand(Protocol::frameSTOP());
    emit serial_close();
    setIsDeviceConnected(false);
    endMeasurement();
    // The window was blocked when the transfer began and no block will come to release it, so this
    // failure path has to do it.
    emit toggleWidgetInteraction(true, QString());
    emit showWarningMessage(tr("Warning"), tr("Device does not respond.\n\nPlease restart your device and try again."));
}

void MainWindow::on_write_flash_pushButton_clicked()
{
    // When this returns true, the action is put off while the user is asked, and nothing below may
    // run. The lambda repeats the same call for later, which is why the methods that use this
    // pattern capture their arguments by value.
    if (m_run->holdForAnswer(tr("Saving to the device's permanent memory"), [this] { on_write_flash_pushButton_clicked(); }))
        return;
    // An empty text means that the save may go ahead. The check comes before the window is
    // blocked, so a refusal leaves nothing to release.
    const QString refusal = ConfigurationSave::refusal(m_serialPort->readerPortOpen(),
                                                       m_serialPort->recoveryInProgress(), m_configCachePoisoned);
    if (!refusal.isEmpty()) {
        emit showWarningMessage(tr("Warning"), refusal);
        return;
    }
    emit toggleWidgetInteraction(false, tr("Saving configuration to permanent memory. Please wait..."));
    // The save watches the link's command queue drain, so everything goes through it.
    m_sequencer->call([this] { emit serial_add_queue(true); });
    // The function runs when the save is ready to send. It returns a copy of the slots just sent,
    // because the read-back overwrites m_currentSlots and the comparison needs the values as they
    // were written.
    m_configSave->start([this] {
        send_configuration();
        return *m_currentSlots;
    });
}

void MainWindow::saveConfigurationToFile(QString filePath)
{
    const QString written = QDir::toNativeSeparators(ConfigurationFile::save(*m_settings, filePath));
    if (QFileInfo(ConfigurationFile::withIniSuffix(filePath)).isFile())
        emit showNotice(tr("Configuration saved to %1").arg(written));
    else
        emit showWarningMessage(tr("Warning"), tr("The configuration could not be saved to\n%1").arg(written));
}

void MainWindow::loadConfigurationFromFile_newGUI(QString filePath)
{
    // Without a device the file changes nothing but the settings, so there is no run to ask about.
    if (m_isDeviceConnected
        && m_run->holdForAnswer(tr("Loading a configuration"), [this, filePath] { loadConfigurationFromFile_newGUI(filePath); }))
        return;
    QString refusal;
    if (!ConfigurationFile::load(*m_settings, filePath, &refusal)) {
        emit showWarningMessage(tr("Warning"),
                                refusal.isEmpty()
                                    ? tr("There is no configuration file\n%1").arg(QDir::toNativeSeparators(filePath))
                                    : tr("The configuration file %1 was not loaded: %2")
                                          .arg(QDir::toNativeSeparators(filePath), refusal));
        return;
    }
    // The file's decimals apply at once, not only once the settings page reports them.
    onSignificantDigitChanged();
    // A language from the file is applied as the language selector applies it.
    if ((appLanguage() == 1) != m_translatorInstalled)
        onRequestToChangeLanguage();
    emit showNotice(tr("Configuration loaded from %1").arg(QDir::toNativeSeparators(filePath)));
    if (!m_isDeviceConnected)
        return;
    // The slots already come from this device, so the loaded settings can be sent at once, without
    // the read, upload and read-back that follow below.
    if (m_blockFromThisConnection) {
        emit serial_reset_buffer();
        send_configuration();
        return;
    }
    // The upload sends the device-owned slots back as held: read them from this device first.
    emit toggleWidgetInteraction(false, tr("Connecting to device..."));
    m_attempts.restart();
    // Turns the download into the first half of an upload: processConfigurationData takes the
    // device's slots from the block, leaves the loaded settings alone and queues the upload.
    // m_announceUpload is not set here, as the notice above has already told the user.
    m_readBeforeUpload = true;
    emit serial_reset_buffer();
    queueDownloadSequence();
}

// --- channel setting commands --------------------------------------------------------------------

void MainWindow::sendInputType(int channel, uchar aDataType)
{
    // indexedFrame returns an empty optional when it has no frame for the given values, and then
    // nothing is sent. The other channel setting slots that use ChannelCommands work in the same
    // way.
    if (const auto frame = ChannelCommands::indexedFrame(Protocol::INPUT_TYPE, channel, aDataType))
        sendCommand(*frame);
}

void MainWindow::onInputTypeChangedChannel1(uchar aDataType)
{
    sendInputType(1, aDataType);
}

void MainWindow::onInputTypeChangedChannel2(uchar aDataType)
{
    sendInputType(2, aDataType);
}

void MainWindow::onInputTypeChangedChannel3(uchar aDataType)
{
    sendInputType(3, aDataType);
}

void MainWindow::onInputTypeChangedChannel4(uchar aDataType)
{
    sendInputType(4, aDataType);
}

void MainWindow::onRangeComboBoxCurrentIndexChanged(int currentIndex, int channelIndex)
{
    if (const auto frame = ChannelCommands::indexedFrame(Protocol::RANGE_SELECT, channelIndex, currentIndex))
        sendCommand(*frame);
}

void MainWindow::onTypeComboboxCurrentIndexChanged(int currentIndex, int channelIndex)
{
    if (const auto frame = ChannelCommands::indexedFrame(Protocol::SENSOR_TYPE, channelIndex, currentIndex))
        sendCommand(*frame);
}

// The channel comes first here, whereas the range, sensor type and strain type slots take the
// index first. Both are int, so a call with the two swapped would still compile.
void MainWindow::onBridgeTypeComboBoxCurrentIndexChanged(int channelIndex, int currentIndex)
{
    if (const auto frame = ChannelCommands::indexedFrame(Protocol::BRIDGE_TYPE, channelIndex, currentIndex))
        sendCommand(*frame);
}

void MainWindow::onStrainTypeComboBoxCurrentIndexChanged(int currentIndex, int channelIndex)
{
    if (const auto frame = ChannelCommands::indexedFrame(Protocol::STRAIN_TYPE, channelIndex, currentIndex))
        sendCommand(*frame);
}

void MainWindow::onGaugeLineEditTextChanged(QString text, int channelIndex)
{
    // Called with the text of an input field, which may not be a number at that moment. The device
    // is sent a value only when floatFrame could make a frame from it.
    if (const auto frame = ChannelCommands::floatFrame(Protocol::GAUGE_FACTOR, channelIndex, text))
        sendCommand(*frame);
}

void MainWindow::onTraverseLineEditTextChanged(QString text, int channelIndex)
{
    if (const auto frame = ChannelCommands::floatFrame(Protocol::TRAVERSE, channelIndex, text))
        sendCommand(*frame);
}

void MainWindow::onResistorLineEditTextChanged(QString text, int channelIndex)
{
    if (const auto frame = ChannelCommands::floatFrame(Protocol::RESISTOR, channelIndex, text))
        sendCommand(*frame);
}

void MainWindow::onFilterComboBoxCurrentIndexChanged(int filterIndex, uint8_t channelIndex)
{
    sendCommand(Protocol::frame(Protocol::FILTER_SELECT, channelIndex, 0, 0, 0, quint8(filterIndex)));
}

void MainWindow::onSensorVoltageChanged()
{
    sendCommand(Protocol::sensorVoltage(quint8(m_settings->sensor_V())));
}

void MainWindow::onEnable10VChanged()
{
    sendCommand(Protocol::excitation10V(m_settings->enable_10V()));
}

void MainWindow::onFrequencyChanged()
{
    sendCommand(rateFrame(m_settings->freq_sel()));
}

void MainWindow::onSignificantDigitChanged()
{
    // Decimals below the page's range leave the last ones in force; above it they are capped.
    const int digits = m_settings->significant_digit();
    if (digits >= ConfigurationMapping::kDecimalsMin)
        m_significantDigits = quint8(std::min(digits, ConfigurationMapping::kDecimalsMax));
}

void MainWindow::onTarePushButtonClicked(uchar channel, bool checked)
{
    if (m_run->holdForAnswer(tr("A tare"), [this, channel, checked] { onTarePushButtonClicked(channel, checked); }))
        return;
    const SessionTiming& timing = SessionTiming::current();
    emit toggleWidgetInteraction(false, checked ? tr("Tare operation in progress...")
                                                : tr("Cancel Tare operation in progress..."));
    // The frames below are written directly. Commands still waiting in the link's queue would
    // otherwise go out among them and could reach the device after STOP.
    queueLinkQueueDrain();
    m_sequencer->call([this] { emit serial_add_queue(false); });
    sendCommand(Protocol::frameSTOP());
    sendCommand(Protocol::tare(channel, checked));
    if (!checked) {
        // The channel argument is a mask, not a number, so it is translated first; a mask without
        // a matching channel changes nothing. Cancelling sets the held offset to zero at once,
        // while the offset of a new tare comes from the device with the read-back.
        if (const auto tared = ChannelCommands::channelForMask(channel))
            m_tareOffsets[*tared - 1] = 0.0f;
    }
    queueBlockRequest([this, deadline = timing.configDeadlineMs] {
        emit serial_add_queue(true);
        m_configSessionActive = true;
        // Read-back mode keeps the settings of this computer and takes the tare offsets from the
        // block. The same branch then restarts the idle stream that STOP ended.
        m_readBackMode = true;
        m_attempts.restart();
        m_loadTimer->start(deadline);
        // The device is stopped and silent until it sends the block, so the load timer alone
        // limits the wait. processConfigurationData starts the watchdog again when the block is
        // accepted.
        m_linkWatchdogTimer->stop();
    });
}
