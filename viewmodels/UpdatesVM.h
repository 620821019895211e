#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QUrl>

// View model of the updates page: starts a firmware update from the chosen image and follows it.
class UpdatesVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)
    // The loader tool can run here: always on Windows, where a missing tool gets its own warning;
    // elsewhere only when it lies beside the program.
    Q_PROPERTY(bool isFlashToolAvailable READ isFlashToolAvailable NOTIFY isDeviceConnectedChanged)
    Q_PROPERTY(bool isUpdateRunning READ isUpdateRunning NOTIFY firmwareUpdateChanged)
    Q_PROPERTY(qint64 bytesWritten READ bytesWritten NOTIFY firmwareUpdateChanged)
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY firmwareUpdateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY firmwareUpdateChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY firmwareUpdateChanged)
    Q_PROPERTY(QUrl firmwareFolder READ firmwareFolder CONSTANT)
    // The connected device's firmware version ("4.04"); empty without a device.
    Q_PROPERTY(QString deviceFirmwareVersion READ deviceFirmwareVersion NOTIFY deviceFirmwareVersionChanged)

public:
    explicit UpdatesVM(MainWindow* aMainWindow);
    ~UpdatesVM() override;

    bool isDeviceConnected() const;
    bool isFlashToolAvailable() const;
    bool isUpdateRunning() const;
    qint64 bytesWritten() const;
    qint64 bytesTotal() const;
    double progress() const;   // share of the image written, 0 to 1
    QString resultText() const;
    QUrl firmwareFolder() const;   // where the file dialog starts
    QString deviceFirmwareVersion() const;

    Q_INVOKABLE void setUpdateFileName(QString aUrlString);

signals:
    void isDeviceConnectedChanged();
    void updatesPageMessage(QString aTitle, QString aMessage);
    void firmwareUpdateChanged();
    void deviceFirmwareVersionChanged();
};
