#include "viewmodels/AnalogInputsVM.h"

#include "session/MainWindow.h"

#include <QDebug>

AnalogInputsVM::AnalogInputsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::newAnalogInputValuesAvailable, this, &AnalogInputsVM::onNewValues);
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &AnalogInputsVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::flashWriteCompleted, this, &AnalogInputsVM::flashWriteCompleted);
}

AnalogInputsVM::~AnalogInputsVM()
{
    qInfo() << "DTOR --> AnalogInputsVM, COMPLETED";
}

bool AnalogInputsVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

void AnalogInputsVM::onNewValues(const QString& ch1Value, const QString& ch2Value, const QString& ch3Value,
                                 const QString& ch4Value)
{
    const QString incoming[4] = {ch1Value, ch2Value, ch3Value, ch4Value};
    void (AnalogInputsVM::*const changed[4])() = {&AnalogInputsVM::ch1ValueChanged, &AnalogInputsVM::ch2ValueChanged,
                                                  &AnalogInputsVM::ch3ValueChanged, &AnalogInputsVM::ch4ValueChanged};
    for (int i = 0; i < 4; ++i) {
        if (m_values[i] != incoming[i]) {
            m_values[i] = incoming[i];
            emit(this->*changed[i])();
        }
    }
}
