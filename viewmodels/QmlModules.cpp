/*
 * Makes the view models, the file chooser and the plot item known to QML. The view models go
 * through one template that blocks creation from QML, while FileChooser is registered as an
 * ordinary type that documents can instantiate.
 */
#include "viewmodels/QmlModules.h"

#include "plot/CustomPlotItem.h"
#include "viewmodels/AnalogInputsVM.h"
#include "viewmodels/AppSettingsVM.h"
#include "viewmodels/BroadcastingVM.h"
#include "viewmodels/CalibrationVM.h"
#include "viewmodels/FileChooser.h"
#include "viewmodels/MainWindowVM.h"
#include "viewmodels/MeasurementsVM.h"
#include "viewmodels/PostProcessingVM.h"
#include "viewmodels/RecordingVM.h"
#include "viewmodels/UpdatesVM.h"

#include <QQmlEngine>
#include <QString>

namespace {
constexpr char kViewModelsUri[] = "Module_viewModelsUtility";

template <typename VM>
void registerViewModel(const char* aTypeName)
{
    // QML can still name an uncreatable type, for example to declare a property; trying to create
    // an AnalogInputsVM there gives this message with %1 replaced by "AnalogInputsVM".
    qmlRegisterUncreatableType<VM>(kViewModelsUri, 1, 0, aTypeName,
                                   QStringLiteral("Do not create %1 in QML, use AppVMProvider instead.")
                                       .arg(QLatin1String(aTypeName)));
}
} // namespace

void registerQmlModules()
{
    // QML type registrations hold for the whole process, not for one engine, so the flag is static
    // as well.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    registerViewModel<AnalogInputsVM>("AnalogInputsVM");
    registerViewModel<AppSettingsVM>("AppSettingsVM");
    registerViewModel<BroadcastingVM>("BroadcastingVM");
    registerViewModel<CalibrationVM>("CalibrationVM");
    registerViewModel<MainWindowVM>("MainWindowVM");
    registerViewModel<MeasurementsVM>("MeasurementsVM");
    registerViewModel<PostProcessingVM>("PostProcessingVM");
    registerViewModel<RecordingVM>("RecordingVM");
    registerViewModel<UpdatesVM>("UpdatesVM");
    qmlRegisterType<FileChooser>(kViewModelsUri, 1, 0, "FileChooser");

    // Module_customPlot 1.0: the plot item registers itself under its class name.
    CustomPlotItem::registerQmlType();
}
