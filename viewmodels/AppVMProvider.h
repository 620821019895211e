#pragma once

#include <QObject>

class MainWindow;
class AnalogInputsVM;
class AppSettingsVM;
class BroadcastingVM;
class CalibrationVM;
class MainWindowVM;
class MeasurementsVM;
class PostProcessingVM;
class RecordingVM;
class UpdatesVM;
Q_MOC_INCLUDE("viewmodels/AnalogInputsVM.h")
Q_MOC_INCLUDE("viewmodels/AppSettingsVM.h")
Q_MOC_INCLUDE("viewmodels/BroadcastingVM.h")
Q_MOC_INCLUDE("viewmodels/CalibrationVM.h")
Q_MOC_INCLUDE("viewmodels/MainWindowVM.h")
Q_MOC_INCLUDE("viewmodels/MeasurementsVM.h")
Q_MOC_INCLUDE("viewmodels/PostProcessingVM.h")
Q_MOC_INCLUDE("viewmodels/RecordingVM.h")
Q_MOC_INCLUDE("viewmodels/UpdatesVM.h")

// Hands every page a fresh view model of its kind, wired to the one controller. The QML
// engine owns what it hands out; nothing is cached here.
class AppVMProvider : public QObject
{
    Q_OBJECT

public:
    explicit AppVMProvider(MainWindow* aMainWindow);
    ~AppVMProvider() override;

    Q_INVOKABLE AnalogInputsVM* newAnalogInputsVM();
    Q_INVOKABLE AppSettingsVM* newAppSettingsVM();
    Q_INVOKABLE BroadcastingVM* newBroadcastingVM();
    Q_INVOKABLE CalibrationVM* newCalibrationVM();
    Q_INVOKABLE MainWindowVM* newMainWindowVM();
    Q_INVOKABLE MeasurementsVM* newMeasurementsVM();
    Q_INVOKABLE PostProcessingVM* newPostProcessingVM();
    Q_INVOKABLE RecordingVM* newRecordingVM();
    Q_INVOKABLE UpdatesVM* newUpdatesVM();

private:
    MainWindow* m_mainWindow;  // not owned
};
