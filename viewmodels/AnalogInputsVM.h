#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QStringList>

// View model of the analog inputs page: the live value texts of the four channels, the range
// lists and selector texts of a channel, and the page's requests that reach the device.
class AnalogInputsVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString ch1Value READ ch1Value NOTIFY ch1ValueChanged)
    Q_PROPERTY(QString ch2Value READ ch2Value NOTIFY ch2ValueChanged)
    Q_PROPERTY(QString ch3Value READ ch3Value NOTIFY ch3ValueChanged)
    Q_PROPERTY(QString ch4Value READ ch4Value NOTIFY ch4ValueChanged)
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)
    // An edit would change the device under a running recording: the page waits for its stop.
    Q_PROPERTY(bool isRecordingInProgress READ isRecordingInProgress NOTIFY isRecordingInProgressChanged)
    // The live values are the last ones received, not live: the stream is interrupted.
    Q_PROPERTY(bool valuesStale READ valuesStale NOTIFY linkStateChanged)
    Q_PROPERTY(QString lastSampleAgeText READ lastSampleAgeText NOTIFY linkStateChanged)
    // Selector texts in the current language; the index of a text is the code it stands for.
    Q_PROPERTY(QStringList inputTypeNames READ inputTypeNames NOTIFY channelTextsChanged)
    Q_PROPERTY(QStringList thermocoupleTypeNames READ thermocoupleTypeNames NOTIFY channelTextsChanged)
    Q_PROPERTY(QStringList rtdTypeNames READ rtdTypeNames NOTIFY channelTextsChanged)
    Q_PROPERTY(QStringList bridgeModeNames READ bridgeModeNames NOTIFY channelTextsChanged)
    Q_PROPERTY(QStringList strainTypeNames READ strainTypeNames NOTIFY channelTextsChanged)

public:
    explicit AnalogInputsVM(MainWindow* aMainWindow);
    ~AnalogInputsVM() override;

    QString ch1Value() const { return m_values[0]; }
    QString ch2Value() const { return m_values[1]; }
    QString ch3Value() const { return m_values[2]; }
    QString ch4Value() const { return m_values[3]; }
    bool isDeviceConnected() const;
    bool isRecordingInProgress() const;
    Q_INVOKABLE void stopRecording();
    bool valuesStale() const;
    QString lastSampleAgeText() const;

    QStringList inputTypeNames() const;
    QStringList thermocoupleTypeNames() const;
    QStringList rtdTypeNames() const;
    QStringList bridgeModeNames() const;
    QStringList strainTypeNames() const;

    Q_INVOKABLE QStringList getRange(uchar aChannel, uchar aDataType);
    // Channel 1 to 4; other channel numbers send nothing.
    Q_INVOKABLE void notifyDeviceAboutTheChange(uchar aChannel, uchar aDataType);
    // Row index 0 to 3; other indices do nothing.
    Q_INVOKABLE void tareButtonPressed(int aIndex, bool isChecked);
    Q_INVOKABLE void notifyDeviceAboutBridgeTypeChange(int channelIndex, int currentIndex);
    Q_INVOKABLE void notifyDeviceAboutRTDorThermoIndexChange(int channelIndex, int currentIndex);
    Q_INVOKABLE void notifyDeviceAboutRangeCurrentIndexChange(int channelIndex, int currentIndex);
    Q_INVOKABLE void notifyDeviceAboutStrainTypeCurrentIndexChange(int channelIndex, int currentIndex);
    Q_INVOKABLE void notifyDeviceAboutCurrentResistorValueChange(int channelIndex, QString aResistorValue);
    Q_INVOKABLE void notifyDeviceAboutGaugeFactorChange(int channelIndex, QString aGaugeValue);
    Q_INVOKABLE void notifyDeviceAboutTransverseStrainChange(int channelIndex, QString aTransverseValue);
    Q_INVOKABLE void requestToSaveToPermanentMemory();

signals:
    void isRecordingInProgressChanged();
    void ch1ValueChanged();
    void ch2ValueChanged();
    void ch3ValueChanged();
    void ch4ValueChanged();
    void isDeviceConnectedChanged();
    void linkStateChanged();
    void flashWriteCompleted();
    void channelTextsChanged();

private:
    void onNewValues(const QString& ch1Value, const QString& ch2Value, const QString& ch3Value,
                     const QString& ch4Value);

    QString m_values[4];
};
