#pragma once

#include "session/DeviceStreamData.h"
#include "session/StatisticsData.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QObject>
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
class CsvRecorder;
class StreamDecoder;
class ConfigurationBlock;
class PortDiscovery;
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

public:
    explicit MainWindow(QObject* parent = nullptr);
    ~MainWindow() override;

    static QString buildStamp();

    QString getGUIVersion() const { return m_guiVersion; }
    void setExecutableName(const QString& name) { m_executableName = name; }
    QString executableName() const { return m_executableName; }
    void setQmlEngine(QQmlEngine* engine);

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

    // --- getters used by the view models ----------------------------------------------------
    quint16 frequency() const { return m_frequency; }
    void setFrequency(quint16 hz);
    double measurementTime() const;                                 // m_zaman, seconds since the epoch
    QDateTime referenceDateTime() const { return m_referenceDateTime; }
    QString referenceDateTimeText() const;                          // system locale, short format
    double firmwareVersion() const { return m_firmwareVersion; }
    QString firmwareVersionText() const;                            // "4.00"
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
    // Folder that receives the recordings; empty: the program's Data folder.
    void setRecordingFolder(const QString& folder) { m_recordingFolder = folder; }
    QString recordingFolder() const;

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
    void closeRecordingFile();

    QString m_guiVersion;
    QString m_executableName;
    QTranslator m_translator;
    QPointer<QQmlEngine> m_qmlEngine;
    bool m_translatorInstalled = false;

    SettingsManager* m_settings = nullptr;
    serial_port* m_serialPort = nullptr;
    std::shared_ptr<const PortDiscovery> m_portDiscovery;
    CommandSequencer* m_sequencer = nullptr;
    StreamDecoder* m_decoder = nullptr;     // time base, statistics, samples (holds m_zaman)
    CsvRecorder* m_recorder = nullptr;      // the open recording and its 1 s part check
    QString m_recordingFolder;

    QLocale m_cLocale;
    QLocale m_systemLocale;

    QTimer* m_displayTimer = nullptr;
    QTimer* m_calibrationTimer = nullptr;
    QTimer* m_pauseTimer = nullptr;
    QTimer* m_linkWatchdogTimer = nullptr;
    QTimer* m_loadTimer = nullptr;
    QTimer* m_drainTimer = nullptr;        // save to permanent memory: polls the unsent bytes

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
};
