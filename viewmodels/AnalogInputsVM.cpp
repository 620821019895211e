#include "viewmodels/AnalogInputsVM.h"

#include "session/ChannelCommands.h"
#include "session/MainWindow.h"
#include "settings/ChannelTexts.h"

#include <QDebug>

AnalogInputsVM::AnalogInputsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::newAnalogInputValuesAvailable, this, &AnalogInputsVM::onNewValues);
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &AnalogInputsVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::flashWriteCompleted, this, &AnalogInputsVM::flashWriteCompleted);
    connect(aMainWindow, &MainWindow::languageChanged, this, &AnalogInputsVM::channelTextsChanged);
}

AnalogInputsVM::~AnalogInputsVM()
{
    qInfo() << "DTOR --> AnalogInputsVM, COMPLETED";
}

bool AnalogInputsVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

QStringList AnalogInputsVM::inputTypeNames() const
{
    return ChannelTexts::inputTypes();
}

QStringList AnalogInputsVM::thermocoupleTypeNames() const
{
    return ChannelTexts::thermocoupleTypes();
}

QStringList AnalogInputsVM::rtdTypeNames() const
{
    return ChannelTexts::rtdTypes();
}

QStringList AnalogInputsVM::bridgeModeNames() const
{
    return ChannelTexts::bridgeModes();
}

QStringList AnalogInputsVM::strainTypeNames() const
{
    return ChannelTexts::strainTypes();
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

QStringList AnalogInputsVM::getRange(uchar aChannel, uchar aDataType)
{
    return mainWindow()->set_range_newGUI(aChannel, aDataType);
}

void AnalogInputsVM::notifyDeviceAboutTheChange(uchar aChannel, uchar aDataType)
{
    MainWindow* controller = mainWindow();
    switch (aChannel) {
    case 1:
        controller->onInputTypeChangedChannel1(aDataType);
        break;
    case 2:
        controller->onInputTypeChangedChannel2(aDataType);
        break;
    case 3:
        controller->onInputTypeChangedChannel3(aDataType);
        break;
    case 4:
        controller->onInputTypeChangedChannel4(aDataType);
        break;
    default:
        break;
    }
}

void AnalogInputsVM::tareButtonPressed(int aIndex, bool isChecked)
{
    if (const auto mask = ChannelCommands::maskForChannel(aIndex + 1))
        mainWindow()->onTarePushButtonClicked(*mask, isChecked);
}

void AnalogInputsVM::notifyDeviceAboutBridgeTypeChange(int channelIndex, int currentIndex)
{
    mainWindow()->onBridgeTypeComboBoxCurrentIndexChanged(channelIndex, currentIndex);
}

void AnalogInputsVM::notifyDeviceAboutRTDorThermoIndexChange(int channelIndex, int currentIndex)
{
    mainWindow()->onTypeComboboxCurrentIndexChanged(currentIndex, channelIndex);
}

void AnalogInputsVM::notifyDeviceAboutRangeCurrentIndexChange(int channelIndex, int currentIndex)
{
    mainWindow()->onRangeComboBoxCurrentIndexChanged(currentIndex, channelIndex);
}

void AnalogInputsVM::notifyDeviceAboutStrainTypeCurrentIndexChange(int channelIndex, int currentIndex)
{
    mainWindow()->onStrainTypeComboBoxCurrentIndexChanged(currentIndex, channelIndex);
}

void AnalogInputsVM::notifyDeviceAboutCurrentResistorValueChange(int channelIndex, QString aResistorValue)
{
    mainWindow()->onResistorLineEditTextChanged(aResistorValue, channelIndex);
}

void AnalogInputsVM::notifyDeviceAboutGaugeFactorChange(int channelIndex, QString aGaugeValue)
{
    mainWindow()->onGaugeLineEditTextChanged(aGaugeValue, channelIndex);
}

void AnalogInputsVM::notifyDeviceAboutTransverseStrainChange(int channelIndex, QString aTransverseValue)
{
    mainWindow()->onTraverseLineEditTextChanged(aTransverseValue, channelIndex);
}

void AnalogInputsVM::requestToSaveToPermanentMemory()
{
    mainWindow()->on_write_flash_pushButton_clicked();
}
