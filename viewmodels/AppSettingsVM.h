#pragma once

#include "viewmodels/ViewModelBase.h"

#include <QStringList>

// View model of the application settings page: device-wide settings that reach the device,
// the font families on offer, the language switch, the restart and the save to permanent memory.
class AppSettingsVM : public ViewModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool isDeviceConnected READ isDeviceConnected NOTIFY isDeviceConnectedChanged)

public:
    explicit AppSettingsVM(MainWindow* aMainWindow);
    ~AppSettingsVM() override;

    bool isDeviceConnected() const;

    // The Latin font families of this computer without private ones, in the order the font
    // database reports them; looked up once per process.
    Q_INVOKABLE QStringList fontFamilies() const;
    Q_INVOKABLE void notifyDeviceAbout10VChange();
    Q_INVOKABLE void notifyDeviceAboutSensorVoltageChange();
    Q_INVOKABLE void notifyDeviceAboutFrequencyChange();
    Q_INVOKABLE void notifySignificantDigitChange();
    Q_INVOKABLE void requestRestartOperation();
    Q_INVOKABLE void requestToSaveToPermanentMemory();
    Q_INVOKABLE void requestToChangeLanguage();

signals:
    void isDeviceConnectedChanged();
    void flashWriteCompleted();
    // The language switched; texts the page fetched from here must be fetched again.
    void languageChanged();
};
