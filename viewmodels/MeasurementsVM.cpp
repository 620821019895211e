#include "viewmodels/MeasurementsVM.h"

#include "session/MainWindow.h"

MeasurementsVM::MeasurementsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &MeasurementsVM::isDeviceConnectedChanged);
}

bool MeasurementsVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}
