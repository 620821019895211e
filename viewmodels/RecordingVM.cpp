/*
 * Hands the session controller to the base class and logs destruction.
 */
#include "viewmodels/RecordingVM.h"

#include "session/MainWindow.h"

#include <QDebug>

RecordingVM::RecordingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
}

RecordingVM::~RecordingVM()
{
    qInfo() << "RecordingVM DTOR!";
}
