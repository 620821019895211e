#pragma once

#include "calibration/CalibrationTransfer.h"
#include "session/CsvRecordingSetup.h"
#include "session/DeviceStreamData.h"
#include "session/FlashTool.h"
#include "session/RecordingDiskWatch.h"
#include "session/StatisticsData.h"
#include "session/TriggerCapture.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QProcess>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QVariantList>

#include <array>
#include <functional>
#include <memory>

class QCloseEvent;
class QMouseEvent;
class QQmlEngine;
class QTextStream;
class QTimer;
class CommandSequencer;
class FirmwareHandOver;
class AlarmLines;
class AlarmMonitor;
class AlarmSetup;
class CsvRecorder;
class DeviceReturnCheck;
class DeviceSeeker;
class MeasurementRun;
class RecordingNotes;
class RecordingReport;
class RecordingSelection;
class StreamDecoder;
struct StreamParameters;
class ConfigurationBlock;
class PortDiscovery;
class PluginManager;
class SettingsManager;
class serial_port;

// The session controller: owns the device link and the settings store, runs connections and
// measurements, and reports to the user interface through its signals.
class MainWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected WRITE setIsDeviceConnected NOTIFY isDeviceConnectedChanged)
    Q_PROPERTY(bool isPlottingActive READ isPlottingActive WRITE setIsPlottingActive NOTIFY isPlottingActiveChanged)
    Q_PROPERTY(bool shouldRefreshPlot READ shouldRefreshPlot WRITE setShouldRefreshPlot NOTIFY shouldRefreshPlotChanged)
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress WRITE setIsRecordingInProgress NOTIFY isRecordingInProgressChanged)
    Q_PROPERTY(int linkState READ linkState NOTIFY linkStateChanged)
    Q_PROPERTY(int linkSilenceSeconds READ linkSilenceSeconds NOTIFY linkStateChanged)

public:
    // The window loads the plug-ins beside the program; a program without pages may run without them.
    enum class Plugins { Load, Skip };

    explicit MainWindow(QObject* parent = nullptr, Plugins plugins = Plugins::Load);
    ~MainWindow() override;

    static QString buildStamp();

    QString getGUIVersion() const { return m_guiVersion; }
    void setExecutableName(const QString& name) { m_executableName = name; }
    QString executableName() const { return m_executableName; }
    void setQmlEngine(QQmlEngine* engine);

    // How the data stream stands while a device is connected (shown on the pages).
    // LinkReconnecting: the device is lost and looked for (the link's reopen, or the search of a
    // run); LinkSearchEnded: the link gave up on it and no run asked to go on looking.
    enum LinkState { LinkIdle = 0, LinkFlowing = 1, LinkSilent = 2, LinkReconnecting = 3, LinkSearchEnded = 4 };
    Q_ENUM(LinkState)

    // Language held by the settings store: 0 English, 1 Turkish.
    int appLanguage() const;
    void setAppLanguage(int language);

    SettingsManager* settingsManager() const { return m_settings; }
    serial_port* serialPort() const { return m_serialPort; }

    // --- properties -------------------------------------------------------------------------
    bool isDeviceConnected() const { return m_isDeviceConnected; }
    void setIsDeviceConnected(bool value);
    bool isPlottingActive() const { return m_isPlottingActive; }
    void setIsPlottingActive(bool value);
    bool shouldRefreshPlot() const { return m_shouldRefreshPlot; }
    void setShouldRefreshPlot(bool value);
    bool isRecordingInProgress() const { return m_isRecordingInProgress; }
    void setIsRecordingInProgress(bool value);

    int linkState() const { return m_linkState; }
    // No data for a while from a device that should be streaming: what the pages show is old.
    bool isStreamInterrupted() const { return m_linkState == LinkSilent || m_linkState == LinkReconnecting; }
    int linkSilenceSeconds() const { return m_linkSilenceSeconds; }
    // What the pages show about the stream; empty while it flows or no device is connected.
    QString linkStateText() const;
    // How old the values on the pages are while the stream is interrupted; empty while it flows.
    QString lastSampleAgeText() const;

    // --- getters used by the view models ----------------------------------------------------
    quint16 frequency() const { return m_frequency; }
    void setFrequency(quint16 hz);
    double measurementTime() const;                                 // m_zaman, seconds since the epoch
    QDateTime referenceDateTime() const { return m_referenceDateTime; }
    QString referenceDateTimeText() const;                          // dateTimeText of the reference time
    // A date and time as the pages show it: the short date of the window's language and the
    // time with seconds.
    QString dateTimeText(const QDateTime& when) const;
    double firmwareVersion() const { return m_firmwareVersion; }
    QString firmwareVersionText() const;                            // "4.00"
    // Empty until this connection's configuration block has told the version.
    QString knownFirmwareVersionText() const { return m_firmwareVersion > 0.0 ? firmwareVersionText() : QString(); }
    int deviceId() const { return m_deviceId; }
    QString documentsFolderPath() const;
    quint8 significantDigits() const { return m_significantDigits; }
    quint8 comPortNumber() const { return m_comPortNumber; }
    // The number the firmware tool takes: "COM12" gives 12; a name without a number after
    // its first three characters gives 0.
    static quint8 comPortNumberFromName(const QString& portName);
    QString portSystemLocation() const { return m_portSystemLocation; }
    QString usbSerialNumber() const { return m_usbSerialNumber; }
    std::array<float, 4> tareOffsets() const { return m_tareOffsets; }
    // Rate code the device's last configuration block carries (slot 33); 0 before any block.
    int deviceRateCode() const;

    // The open recording (path, part) for callers that report on it.
    const CsvRecorder* recorder() const { return m_recorder; }
    RecordingReport* recordingReport() const { return m_recordingReport; }
    // Alarm and trigger rules, the events they cause and the triggered captures.
    AlarmMonitor* alarms() const { return m_alarms; }
    // The window's alarm rules and its choice of recording on trigger, kept with the settings.
    AlarmSetup* alarmSetup() const { return m_alarmSetup; }
    // The measurements page's lines of raised alarms, until cleared and acknowledged.
    AlarmLines* alarmLines() const { return m_alarmLines; }
    // The recording or publication that keeps the measurement going behind every page.
    MeasurementRun* measurementRun() const { return m_run; }
    const DeviceSeeker* deviceSeeker() const { return m_seeker; }
    RecordingNotes* recordingNotes() const { return m_recordingNotes; }
    // Folder that receives the recordings; empty: the program's Data folder.
    void setRecordingFolder(const QString& folder) { m_recordingFolder = folder; }
    // Free space a recording leaves on its disk (the recorder's --disk-reserve).
    void setRecordingDiskReserve(qint64 bytes) { m_recordingDiskReserve = bytes; }
    QString recordingFolder() const;

    // What a recording takes from the settings now: folder, channels, names, units, decimals.
    CsvRecordingSetup recordingSetup() const;
    // Recording on trigger: armed until the recording is stopped, each capture a file of its own.
    void armTriggeredRecording(const QString& aNotesText, const TriggerCapture::Options& aOptions);

    // The file the recording writes to now; empty when none is open.
    QString recordingFilePath() const;

    bool isMeasurementBackendActive() const;
    bool isMeasurementRunning() const { return m_measurementRunning; }
    bool isSessionInitialised() const { return m_sessionInitialised; }
    bool isConfigurationSessionActive() const { return m_configSessionActive; }
    bool isConfigurationCachePoisoned() const { return m_configCachePoisoned; }
    // True while a handshake (connect, tare, save, disconnect) still has steps to run.
    bool isHandshakeRunning() const;
    int linkWatchdogInterval() const;
    bool isLinkWatchdogActive() const;
    // Batches without a valid first packet, counted over the whole process and restarted after
    // every eleventh.
    static int invalidBatchCounter();

    // Labels of a channel's ranges for the analog inputs page; empty outside channel 1 to 4
    // and data type 0 to 4.
    Q_INVOKABLE QStringList set_range_newGUI(uchar channel, uchar data_type);

signals:
    void serial_open();
    void serial_close();
    void serial_reset_buffer();
    void serial_write_buffer(QByteArray data);
    void serial_frekans(ushort frekans);
    void serial_port_connectable();
    void serial_add_queue(bool value);
    void reset_read_buffer();
    void set_serial_port(QString baud, QString com);
    void configurationProcessingCompleted();
    void newValueReceived(DeviceStreamData aData);
    void isDeviceConnectedChanged();
    void toggleWidgetInteraction(bool aShouldEnable, QString aDisplayMessage = QString());
    void newAnalogInputValuesAvailable(QString ch1Value, QString ch2Value, QString ch3Value, QString ch4Value);
    void send_m_zaman_toNewGUI(double aTime);
    void isRecordingInProgressChanged();
    void isPlottingActiveChanged();
    void shouldRefreshPlotChanged();
    void showWarningMessage(QString aTitle, QString aMessage);
    // A short report of something that went as asked (a file loaded or written).
    void showNotice(QString aMessage);
    void flashWriteCompleted();
    void calibrationUploadFinished(bool success, QString message);
    void calibrationSaveFinished(bool success, QString message);
    void shutDownRunGuard();
    void newStatisticsDataAvailable(StatisticsData aNewPackage);
    void updatesPageMessage(QString aTitle, QString aMessage);
    void deviceStatusRowsReady(QVariantList rows);
    void deviceStatusFailed(QString reason);
    void frequencyChanged();
    // The language switched: texts held outside QML bindings must be fetched again.
    void languageChanged();
    // The link state or the length of the silence changed.
    void linkStateChanged();

public slots:
    // --- closing, restart, language ---------------------------------------------------------
    void onExitGUIHandler();
    void finalizeClosing();
    void closeEvent(QCloseEvent* event);
    void restartApplication();
    void onRequestToChangeLanguage();

    // --- connection and measurement ---------------------------------------------------------
    void on_connect_comboBox_currentIndexChanged(int index);
    void disconnectFromDevice();
    void on_start_pushbutton_clicked();
    void on_stop_pushbutton_clicked();
    void on_calibration_pushButton_clicked();
    void on_back_pushButton_clicked();
    void read_from_uart(qulonglong buffer_length, ushort data_length, QByteArray data_in);
    void serial_port_warning(bool state);
    void graph_press();
    void graph_release();
    void on_reset_statistic_toolButton_clicked();
    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);

    // --- recording --------------------------------------------------------------------------
    void onSaveFilePushButtonClicked(QString aNotesText);
    void onStopSavePushButtonClicked();
    // A note typed while the measurement runs: an event of the record.
    void addRecordingNote(QString aText);

    // --- configuration block ----------------------------------------------------------------
    void send_configuration();
    void on_write_flash_pushButton_clicked();
    void saveConfigurationToFile(QString filePath);
    void loadConfigurationFromFile_newGUI(QString filePath);

    // --- channel setting commands -----------------------------------------------------------
    void onInputTypeChangedChannel1(uchar aDataType);
    void onInputTypeChangedChannel2(uchar aDataType);
    void onInputTypeChangedChannel3(uchar aDataType);
    void onInputTypeChangedChannel4(uchar aDataType);
    void onRangeComboBoxCurrentIndexChanged(int currentIndex, int channelIndex);
    void onTypeComboboxCurrentIndexChanged(int currentIndex, int channelIndex);
    void onBridgeTypeComboBoxCurrentIndexChanged(int channelIndex, int currentIndex);
    void onStrainTypeComboBoxCurrentIndexChanged(int currentIndex, int channelIndex);
    void onGaugeLineEditTextChanged(QString text, int channelIndex);
    void onTraverseLineEditTextChanged(QString text, int channelIndex);
    void onResistorLineEditTextChanged(QString text, int channelIndex);
    void onFilterComboBoxCurrentIndexChanged(int filterIndex, uint8_t channelIndex);
    void onSensorVoltageChanged();
    void onEnable10VChanged();
    void onFrequencyChanged();
    void onTarePushButtonClicked(uchar channel, bool checked);
    void onSignificantDigitChanged();

private slots:
    void timer_timeout();
    void pause_timer_timeout();
    void is_connected_timer_timeout();
    void load_timer_timeout();

private:
    void createDataFolders();
    void shutDownSession(bool saveBeforeClose);
    void makeConnections();
    void sendCommand(const QByteArray& frame);
    void sendInputType(int channel, uchar aDataType);

    // Handshakes, run in order by the command sequencer.
    void queueWaitFor(std::function<bool()> condition, int timeoutMs);
    void queueLinkQueueDrain();
    void queueQuietWait();
    void queueDownloadSequence();
    void queueUploadSequence();
    void clearTransferFlags();

    // Configuration transfer.
    void processConfigurationData(const QByteArray& block);
    void rejectBlock(const QString& reason);
    bool retryConfigurationDownload(const QString& reason);
    void abortConfigurationSession(const QString& reason);
    void drainStep();
    void startSaveReadBack();

    // Measurement stream and recording.
    void decodeMeasurementBatch(const QByteArray& batch);
    StreamParameters streamParameters() const;
    void closeRecordingFile();

    // Link interruptions and the end of a session (MainWindow_link.cpp).
    void connectLinkReports();
    void onLinkRecoveryStarted();
    void onLinkGaveUp(int attemptCount);
    void onLinkPortState(bool open);
    void onLinkDataReturned();
    // A recording's device is back after its port was lost: its identity and configuration
    // are checked before any of its rows are written.
    void startReturnCheck(bool askDevice);
    void onReturnBlock(const QByteArray& block);
    void endRecordingOnOtherDevice(const QString& reason);
    // The port of a connect could not be opened: the connect ends here, with the reason.
    void onPortOpenFailed(const QString& portName, const QString& reason, bool permissionDenied);
    // Every way a connection ends: the measurement stops and the recording is closed whole.
    void endMeasurement();
    // The device is gone for good: end the measurement and say where the recorded rows are.
    void endSessionAfterLinkLoss();
    void updateLinkState();
    void setLinkState(int state, int silenceSeconds);
    QDateTime deviceLostAt() const;
    static QString durationText(int seconds);
    // The device is silent by design: calibration mode, a service request, a firmware update.
    bool isSilenceExpected() const;

    QString m_guiVersion;
    QString m_executableName;
    QTranslator m_translator;
    // Qt's own texts (the file dialogs' buttons and messages) in the same language.
    QTranslator m_qtTranslator;
    QPointer<QQmlEngine> m_qmlEngine;
    bool m_translatorInstalled = false;

    SettingsManager* m_settings = nullptr;
    serial_port* m_serialPort = nullptr;
    std::shared_ptr<const PortDiscovery> m_portDiscovery;
    CommandSequencer* m_sequencer = nullptr;
    StreamDecoder* m_decoder = nullptr;     // time base, statistics, samples (holds m_zaman)
    CsvRecorder* m_recorder = nullptr;      // the open recording and its 1 s part check
    RecordingReport* m_recordingReport = nullptr; // gaps and the saved file, as the user is told
    AlarmMonitor* m_alarms = nullptr;       // rules on every sample, the events file, captures
    AlarmSetup* m_alarmSetup = nullptr;     // the rules the user made, and continuous or on trigger
    AlarmLines* m_alarmLines = nullptr;     // raised alarms as the page lists them
    MeasurementRun* m_run = nullptr;        // what a page change may do to the measurement
    DeviceSeeker* m_seeker = nullptr;       // looks for a device lost during a run
    DeviceReturnCheck* m_returnCheck = nullptr; // a recording goes on only on the device it began on
    QDateTime m_searchStoppedAt;           // the link gave up with no run to go on: said until a connect
    RecordingNotes* m_recordingNotes = nullptr;   // notes for the next recording, shared by the pages
    RecordingSelection* m_recordingSelection = nullptr; // selects the channels in use for recording
    QString m_recordingFolder;
    qint64 m_recordingDiskReserve = RecordingDisk::kReserveBytes;

    QLocale m_cLocale;
    QLocale m_systemLocale;

    QTimer* m_displayTimer = nullptr;
    QTimer* m_calibrationTimer = nullptr;
    QTimer* m_pauseTimer = nullptr;
    QTimer* m_linkWatchdogTimer = nullptr;
    QTimer* m_loadTimer = nullptr;
    QTimer* m_drainTimer = nullptr;        // save to permanent memory: polls the unsent bytes
    QTimer* m_linkStateTimer = nullptr;    // follows the silence of the stream once a second

    bool m_isDeviceConnected = false;
    bool m_isPlottingActive = false;
    bool m_shouldRefreshPlot = false;
    bool m_isRecordingInProgress = false;
    bool m_measurementRunning = false;
    bool m_sessionInitialised = false;
    bool m_configSessionActive = false;
    bool m_readBackMode = false;
    bool m_verifyAfterSave = false;
    bool m_configCachePoisoned = false;
    bool m_readBeforeUpload = false;        // upload connect: the device's block is read first
    bool m_announceUpload = false;          // the connection uploads: say so once the read-back confirms it
    // The device-owned slots of the held block came from the device on this connection.
    bool m_blockFromThisConnection = false;

    // Batches are taken only between a connect and the next disconnect by the user.
    bool m_userDisconnected = false;
    bool m_awaitingPortOpen = false;       // a connect opened the port and waits for it
    QDateTime m_lastBatchTime;             // last batch from the device, in UTC (cheap to take)
    QDateTime m_linkInterruptedAt;         // the stream broke off here; invalid while it flows
    bool m_portLostInInterruption = false;
    bool m_portReportedClosed = false;     // the link said the port closed, and not yet that it opened
    bool m_calibrationModeEntered = false; // the calibration page has the device in calibration mode
    int m_linkState = LinkIdle;
    int m_linkSilenceSeconds = 0;

    quint16 m_frequency = 20;
    QDateTime m_referenceDateTime;
    quint8 m_comPortNumber = 0;
    QString m_portSystemLocation;
    QString m_usbSerialNumber;
    quint8 m_significantDigits = 4;

    int m_retryCounter = 0;
    int m_extensionCounter = 0;
    int m_drainPollCounter = 0;

    std::unique_ptr<ConfigurationBlock> m_currentSlots;
    std::unique_ptr<ConfigurationBlock> m_expectedSlots;
    std::array<float, 4> m_tareOffsets{};
    int m_deviceId = 0;
    double m_firmwareVersion = 0.0;

    // --- firmware update (MainWindow_firmware.cpp) --------------------------------------------
public:
    // Hands the device over to its boot loader, closes the port and runs the loader tool on the image.
    void launchFlashTool(const QString& filePath);
    // Beside the program's executable; tests point it elsewhere.
    QString flashToolPath() const { return m_flashToolPath; }
    void setFlashToolPath(const QString& path) { m_flashToolPath = path; }
    // From the hand-over of the device until the tool has ended.
    bool isFirmwareUpdateRunning() const;
    // Runs close now, or once the update has ended while one runs (true then): the window says
    // so meanwhile. A tool is never cut off in the middle of an image.
    bool closeWhenFirmwareUpdateEnded(std::function<void()> close);
    qint64 firmwareUpdateBytesWritten() const { return m_flashOutput.writtenBytes(); }
    qint64 firmwareUpdateBytesTotal() const { return m_flashOutput.totalBytes(); }
    QString firmwareUpdateResult() const { return m_firmwareUpdateResult; }

signals:
    // The update started or ended, wrote a packet, or has a result.
    void firmwareUpdateChanged();

public slots:
    void process_finish(int exitCode);

private:
    void setUpFlashTool();
    void startFlashTool(const QStringList& arguments);
    void readFlashToolOutput();
    void onFlashToolError(QProcess::ProcessError error);
    void failFirmwareUpdate(const QString& result);
    void endSessionForHandOver();
    void endSessionDeliberately(const QString& reason);
    void showClosingProgress();

    QProcess* m_flashProcess = nullptr;
    FirmwareHandOver* m_handOver = nullptr;
    QStringList m_flashArguments;
    QString m_flashToolPath;
    FlashToolOutput m_flashOutput;
    bool m_firmwareUpdateRunning = false;
    QString m_firmwareUpdateResult;
    // --- plug-ins (MainWindow_plugins.cpp) --------------------------------------------------
public:
    // Names of the loaded plug-ins in ascending order, and a plug-in's entry page URL (empty
    // for an unknown name).
    QStringList pluginNames() const;
    QString entryComponentByName(const QString& aPluginName) const;

private:
    void loadPlugins(Plugins plugins);
    void connectPluginFeed();
    // A plug-in that publishes the samples (its object's "running") keeps the run on.
    void connectPublicationState();
    void registerPluginObjects();

    PluginManager* m_pluginManager = nullptr;
    // --- calibration table, calibration runs, device status (MainWindow_calibration.cpp) ----
public slots:
    void on_download_calibration_pushButton_clicked();
    void uploadCalibrationFromFile(QString filePath);
    void saveCalibrationToFlash();
    void onADCOffsetCalibrationRequest(int aChannelIndex, int aVoltageRangeIndex);
    void onADCGainCalibrationRequest(int aChannelIndex, int aVoltageRangeIndex);
    void onCurrentSourceCalibrationRequest(int aChannelIndex);
    void calibration_timer_timeout();

public:
    void queryDeviceStatus();
    // 0 idle, 1 backing up before an upload, 2 verifying an upload by read-back.
    int calibrationFlowState() const;
    // A table uploaded and verified on this connection may be saved to permanent memory.
    bool isCalibrationCommitAvailable() const;
    // The calibration page's password was accepted in this run; before that nothing of the
    // page, not even calibration mode, reaches the device.
    void grantCalibrationAccess();
    bool isCalibrationAccessGranted() const { return m_calibrationAccessGranted; }
    // Writes a downloaded table as a backup file; its path, or empty when it was not written.
    QString writeCalibrationBackupFile(const QByteArray& data);

signals:
    // A download asked for by the user ended: the file written, or why not.
    void calibrationDownloadFinished(bool success, QString title, QString message);
    void calibrationCommitAvailableChanged();
    void calibrationAccessGranted();

private slots:
    void onCalibrationDataReceived(QByteArray aData);
    void onCalibrationDownloadTimeout();
    void onDeviceStatusDumpReceived(QByteArray aFrame);
    void onDeviceStatusDumpTimeout();

private:
    void makeCalibrationConnections();
    void cancelCalibrationOperations(const QString& reason);
    void dropCalibrationCommit(const QString& reason);
    void saveCalibrationToFile(QByteArray data);
    bool writeCalibrationBackupFileAt(const QString& path, const QByteArray& data, const QDateTime& when);
    QString calibrationRefusal(bool checkFirmware) const;
    bool isCalibrationOperationRunning() const;
    void requestCalibrationRun(int aChannelIndex, int aRangeIndex, quint8 aKind);
    void startCalibrationTableDownload(bool prepareDevice);
    void failCalibrationFlow(const QString& message);
    void startCalibrationSendCheck(bool isSave);
    void calibrationSendCheck();
    void finishCalibrationSave(bool success, const QString& message);
    void commitCheckedCalibration(const QByteArray& readBack);
    void startStatusQuery(CalibrationTransfer::StatusPurpose purpose);
    void finishStatusQuery(const QByteArray& frame);

    QTimer* m_calibrationSendTimer = nullptr;
    CalibrationTransfer* m_calibration = nullptr;
    bool m_calibrationAccessGranted = false;
};
