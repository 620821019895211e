/*
 * Creates the view models that the QML pages ask for. Each factory call builds a new object around
 * the same controller pointer and passes it through handToEngine(), which settles who deletes it.
 * Two calls give two separate objects, so state that pages must share cannot live in a view
 * model's own members.
 */
#include "viewmodels/AppVMProvider.h"

#include "viewmodels/AnalogInputsVM.h"
#include "viewmodels/AppSettingsVM.h"
#include "viewmodels/BroadcastingVM.h"
#include "viewmodels/CalibrationVM.h"
#include "viewmodels/MainWindowVM.h"
#include "viewmodels/MeasurementsVM.h"
#include "viewmodels/PostProcessingVM.h"
#include "viewmodels/RecordingVM.h"
#include "viewmodels/UpdatesVM.h"

#include <QDebug>
#include <QJSEngine>

namespace {
// The page that asked keeps the view model alive; the engine's collector ends it.
template <typename VM>
VM* handToEngine(VM* aViewModel)
{
    // Ownership is set explicitly, so the engine may delete the object once no script refers to
    // it. C++ code must not delete it or rely on a bare pointer to it.
    QJSEngine::setObjectOwnership(aViewModel, QJSEngine::JavaScriptOwnership);
    return aViewModel;
}
} // namespace

AppVMProvider::AppVMProvider(MainWindow* aMainWindow)
    : QObject(nullptr)
    , m_mainWindow(aMainWindow)
{
}

AppVMProvider::~AppVMProvider()
{
    qInfo() << "DTOR --> AppVMProvider, COMPLETED";
}

AnalogInputsVM* AppVMProvider::newAnalogInputsVM() { return handToEngine(new AnalogInputsVM(m_mainWindow)); }
AppSettingsVM* AppVMProvider::newAppSettingsVM() { return handToEngine(new AppSettingsVM(m_mainWindow)); }
BroadcastingVM* AppVMProvider::newBroadcastingVM() { return handToEngine(new BroadcastingVM(m_mainWindow)); }
CalibrationVM* AppVMProvider::newCalibrationVM() { return handToEngine(new CalibrationVM(m_mainWindow)); }
MainWindowVM* AppVMProvider::newMainWindowVM() { return handToEngine(new MainWindowVM(m_mainWindow)); }
MeasurementsVM* AppVMProvider::newMeasurementsVM() { return handToEngine(new MeasurementsVM(m_mainWindow)); }
PostProcessingVM* AppVMProvider::newPostProcessingVM() { return handToEngine(new PostProcessingVM(m_mainWindow)); }
RecordingVM* AppVMProvider::newRecordingVM() { return handToEngine(new RecordingVM(m_mainWindow)); }
UpdatesVM* AppVMProvider::newUpdatesVM() { return handToEngine(new UpdatesVM(m_mainWindow)); }
