#include "viewmodels/CalibrationVM.h"

#include "session/MainWindow.h"

#include <QDebug>

CalibrationVM::CalibrationVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &CalibrationVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::calibrationUploadFinished, this, &CalibrationVM::calibrationUploadFinished);
    connect(aMainWindow, &MainWindow::calibrationSaveFinished, this, &CalibrationVM::calibrationSaveFinished);
    connect(aMainWindow, &MainWindow::deviceStatusRowsReady, this, &CalibrationVM::deviceStatusRowsReady);
    connect(aMainWindow, &MainWindow::deviceStatusFailed, this, &CalibrationVM::deviceStatusFailed);
}

CalibrationVM::~CalibrationVM()
{
    qInfo() << "CalibrationVM DTOR!";
}

bool CalibrationVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}
