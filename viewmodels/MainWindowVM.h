#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QFile>
#include <QHash>
#include <QVariantList>
#include <QString>

// View model of the main window: connection, configuration files, opening a recorded CSV file,
// and switching the measurement and calibration backends with the page shown.
class MainWindowVM : public ViewModelBase
{
    Q_OBJECT
    // The data stream of a connected device: MainWindow::LinkState, and the text to show.
    Q_PROPERTY(int linkState READ linkState NOTIFY linkStateChanged)
    Q_PROPERTY(QString linkStateText READ linkStateText NOTIFY linkStateChanged)
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected WRITE setIsDeviceConnected NOTIFY isDeviceConnectedChanged)
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress NOTIFY isRecordingInProgressChanged)

public:
    explicit MainWindowVM(MainWindow* aMainWindow);
    ~MainWindowVM() override;

    bool isDeviceConnected() const;
    int linkState() const;
    QString linkStateText() const;
    void setIsDeviceConnected(bool aConnected);

    Q_INVOKABLE void connectToDevice(int index);
    Q_INVOKABLE void disconnectFromDevice();
    Q_INVOKABLE QString getDocumentAddress() const;
    Q_INVOKABLE QString getConfigurationFolderPath() const;
    Q_INVOKABLE QString getDataFolderPath() const;
    Q_INVOKABLE void saveConfiguration(const QString& aUrlString);
    Q_INVOKABLE void loadConfiguration(const QString& aUrlString);
    Q_INVOKABLE void openCSVFile(const QString& aUrlString);
    Q_INVOKABLE void handleChannelSelectionResult(bool isAccepted);
    Q_INVOKABLE void setSelectedChannels(bool isAnalog1Selected, bool isAnalog2Selected, bool isAnalog3Selected,
                                         bool isAnalog4Selected, bool isEncoderSelected);
    // The channel dialog's last choice for the file being opened (four flags), or an empty
    // list when that file was not opened before.
    Q_INVOKABLE QVariantList lastChannelChoice() const;
    Q_INVOKABLE void toggleMeasurementBackend(bool isMeasurementPageOn);
    Q_INVOKABLE void toggleCalibrationBackend(bool isCalibrationPageOn);
    // Before an action that changes the device: the question to ask while a recording runs
    // ("A recording is running. <action> will stop it."), empty when nothing would stop.
    Q_INVOKABLE QString runStopQuestion(const QString& aAction) const;
    Q_INVOKABLE void stopRecording();
    // The answer to a question the controller asked (runQuestionAsked).
    Q_INVOKABLE void answerRunQuestion(bool aStopRecording);
    Q_INVOKABLE QString getGUIVersion() const;
    Q_INVOKABLE void initiateClosing();

    bool isMeasurementBackendStarted() const { return m_isMeasurementBackendActive; }
    bool isCalibrationBackendStarted() const { return m_isCalibrationBackendActive; }

    bool isRecordingInProgress() const;

signals:
    void isDeviceConnectedChanged();
    void isRecordingInProgressChanged();
    void linkStateChanged();
    void toggleWidgetInteraction(bool aShouldEnable, QString aDisplayMessage);
    void requestForChannelSelectionDialog(bool load_analog_ch1, bool load_analog_ch2, bool load_analog_ch3,
                                          bool load_analog_ch4, bool load_encoder);
    void requestToShowPostProcessingScreen();
    void showWarningMessage(QString aTitle, QString aMessage);
    void showNotice(QString aMessage);
    // An action asked for changes the device while a recording runs: ask before it stops it.
    void runQuestionAsked(QString aQuestion);
    void configurationProcessingCompleted();
    void csvFileReadyToBeProcessed(QString csvFilePath, QString ch1Name, QString ch2Name, QString ch3Name,
                                   QString ch4Name, bool isCh1Selected, bool isCh2Selected, bool isCh3Selected,
                                   bool isCh4Selected);

private:
    QString dataTreeFolderUrl(const QString& aSubFolder) const;
    void onControllerConnectionChanged();

    QFile m_csvFile;
    QString m_channelNames[4];
    bool m_selectedChannels[5] = {false, false, false, false, false};
    // Channels chosen per file in this run, so that opening a file again starts from them.
    QHash<QString, QVariantList> m_channelChoices;
    bool m_isMeasurementBackendActive = false;
    bool m_isCalibrationBackendActive = false;
    bool m_isCalibrationPageShown = false;
};
