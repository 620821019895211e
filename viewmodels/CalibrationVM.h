#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <memory>

class CalibrationAccess;

// View model of the password-protected calibration page: the password check, the on-device
// calibration requests, the calibration table backup, restore and commit, and the device
// status query. Every request that reaches the device is refused until the page is unlocked,
// whatever the page calls.
class CalibrationVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)
    Q_PROPERTY(bool isUnlocked READ isUnlocked NOTIFY isUnlockedChanged)
    // A calibration uploaded and verified on this connection may be saved to permanent memory.
    Q_PROPERTY(bool isCommitAvailable READ isCommitAvailable NOTIFY isCommitAvailableChanged)
    // Choices of the page: "Channel 1" to "Channel 4", and the nine voltage ranges.
    Q_PROPERTY(QStringList channelLabels READ channelLabels NOTIFY languageChanged)
    Q_PROPERTY(QStringList voltageRangeLabels READ voltageRangeLabels CONSTANT)

public:
    explicit CalibrationVM(MainWindow* aMainWindow);
    // Tests: the accepted passwords come from the given store.
    CalibrationVM(MainWindow* aMainWindow, std::unique_ptr<CalibrationAccess> aAccess);
    ~CalibrationVM() override;

    bool isDeviceConnected() const;
    bool isUnlocked() const { return m_isUnlocked; }
    bool isCommitAvailable() const;
    QStringList channelLabels() const;
    static QStringList voltageRangeLabels();
    // Where the file dialog of an upload starts: the folder the downloads are saved in.
    Q_INVOKABLE QUrl calibrationFolderUrl() const;

    // Unlocks the page for the rest of the run when the password is accepted.
    Q_INVOKABLE bool unlock(const QString& aPassword);

    Q_INVOKABLE void requestADCOffsetCalibration(int aChannelIndex, int aVoltageRangeIndex);
    Q_INVOKABLE void requestADCGainCalibration(int aChannelIndex, int aVoltageRangeIndex);
    Q_INVOKABLE void requestCurrentSourceCalibration(int aChannelIndex);
    Q_INVOKABLE void requestCalibrationDownload();
    Q_INVOKABLE void requestCalibrationUpload(const QString& aFileUrl);
    Q_INVOKABLE void requestCalibrationSaveToFlash();
    Q_INVOKABLE void queryDeviceStatus();

signals:
    void isDeviceConnectedChanged();
    void isUnlockedChanged();
    void isCommitAvailableChanged();
    void languageChanged();
    void calibrationUploadFinished(bool success, QString message);
    void calibrationSaveFinished(bool success, QString message);
    void calibrationDownloadFinished(bool success, QString title, QString message);
    void deviceStatusRowsReady(QVariantList rows);
    void deviceStatusFailed(QString reason);

private:
    bool refusedWhileLocked(const char* aRequest) const;

    std::unique_ptr<CalibrationAccess> m_access;
    bool m_isUnlocked = false;
};
