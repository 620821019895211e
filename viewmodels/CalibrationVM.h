#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>
#include <QVariantList>

// View model of its page; the page-specific members arrive with the page.
class CalibrationVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    explicit CalibrationVM(MainWindow* aMainWindow);
    ~CalibrationVM() override;

    bool isDeviceConnected() const;

signals:
    void isDeviceConnectedChanged();
    void calibrationUploadFinished(bool success, QString message);
    void calibrationSaveFinished(bool success, QString message);
    void deviceStatusRowsReady(QVariantList rows);
    void deviceStatusFailed(QString reason);
};
