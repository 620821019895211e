#include "viewmodels/PostProcessingVM.h"

#include "session/MainWindow.h"

#include <QDebug>

PostProcessingVM::PostProcessingVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
}

PostProcessingVM::~PostProcessingVM()
{
    qInfo() << "DTOR --> PostProcessingVM, COMPLETED";
}
