#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QString>

// View model of the analog inputs page: the live value texts of the four channels.
class AnalogInputsVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString ch1Value READ ch1Value NOTIFY ch1ValueChanged)
    Q_PROPERTY(QString ch2Value READ ch2Value NOTIFY ch2ValueChanged)
    Q_PROPERTY(QString ch3Value READ ch3Value NOTIFY ch3ValueChanged)
    Q_PROPERTY(QString ch4Value READ ch4Value NOTIFY ch4ValueChanged)
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    explicit AnalogInputsVM(MainWindow* aMainWindow);
    ~AnalogInputsVM() override;

    QString ch1Value() const { return m_values[0]; }
    QString ch2Value() const { return m_values[1]; }
    QString ch3Value() const { return m_values[2]; }
    QString ch4Value() const { return m_values[3]; }
    bool isDeviceConnected() const;

signals:
    void ch1ValueChanged();
    void ch2ValueChanged();
    void ch3ValueChanged();
    void ch4ValueChanged();
    void isDeviceConnectedChanged();
    void flashWriteCompleted();

private:
    void onNewValues(const QString& ch1Value, const QString& ch2Value, const QString& ch3Value,
                     const QString& ch4Value);

    QString m_values[4];
};
