/*
 * Stands between the analog inputs page and MainWindow. Controller signals come in through the
 * connections made in the constructor: new readings pass through onNewValues, which caches four
 * texts and announces the ones that differ, while the other signals are passed on so that bindings
 * read their properties again. Requests from the page go the other way, as direct calls on the
 * controller. Only the value texts are stored here; connection, recording and link state and the
 * selector lists are fetched at each read.
 */
#include "viewmodels/AnalogInputsVM.h"

#include "session/ChannelCommands.h"
#include "session/MainWindow.h"
#include "settings/ChannelTexts.h"

#include <QDebug>

AnalogInputsVM::AnalogInputsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::newAnalogInputValuesAvailable, this, &AnalogInputsVM::onNewValues);
    // The texts are emptied before the connection change is announced, so a handler of
    // isDeviceConnectedChanged that reads ch1Value already gets an empty text. On a new connection
    // the cache is left as it is until readings arrive.
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, [this] {
        // Values of a session that has ended belong to no device.
        if (!isDeviceConnected())
            onNewValues(QString(), QString(), QString(), QString());
        emit isDeviceConnectedChanged();
    });
    // One signal serves both valuesStale and lastSampleAgeText. Neither is cached, so this relay
    // is what makes bindings ask the controller again.
    connect(aMainWindow, &MainWindow::linkStateChanged, this, &AnalogInputsVM::linkStateChanged);
    connect(aMainWindow, &MainWindow::isRecordingInProgressChanged, this,
            &AnalogInputsVM::isRecordingInProgressChanged);
    connect(aMainWindow, &MainWindow::flashWriteCompleted, this, &AnalogInputsVM::flashWriteCompleted);
    // The five selector lists are rebuilt by their getters, so announcing the change is enough to
    // bring in the new language.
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

bool AnalogInputsVM::isRecordingInProgress() const
{
    return mainWindow()->isRecordingInProgress();
}

void AnalogInputsVM::stopRecording()
{
    mainWindow()->onStopSavePushButtonClicked();
}

bool AnalogInputsVM::valuesStale() const
{
    return mainWindow()->isStreamInterrupted();
}

QString AnalogInputsVM::lastSampleAgeText() const
{
    return mainWindow()->lastSampleAgeText();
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
    // An array of pointers to the signals trips GCC's bounds sanitizer with a made-up index.
    const auto update = [](QString& stored, const QString& value) {
        // An unchanged text raises no signal: if "1.25" is stored and "1.25" arrives, bindings
        // stay idle.
        if (stored == value)
            return false;
        // Stored before the caller emits, because handlers read the value back through the getter.
        stored = value;
        return true;
    };
    // Channel n lives at index n - 1. Each channel is compared and announced on its own, so a
    // handler of ch1ValueChanged can still read the previous text of channel 2.
    if (update(m_values[0], ch1Value))
        emit ch1ValueChanged();
    if (update(m_values[1], ch2Value))
        emit ch2ValueChanged();
    if (update(m_values[2], ch3Value))
        emit ch3ValueChanged();
    if (update(m_values[3], ch4Value))
        emit ch4ValueChanged();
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
    // Rows count from 0 and channels from 1, so row 0 asks for the mask of channel 1. The result
    // is tested before it is dereferenced, and without a mask no call is made.
    if (const auto mask = ChannelCommands::maskForChannel(aIndex + 1))
        mainWindow()->onTarePushButtonClicked(*mask, isChecked);
}

void AnalogInputsVM::notifyDeviceAboutBridgeTypeChange(int channelIndex, int currentIndex)
{
    mainWindow()->onBridgeTypeComboBoxCurrentIndexChanged(channelIndex, currentIndex);
}

void AnalogInputsVM::notifyDeviceAboutRTDorThermoIndexChange(int channelIndex, int currentIndex)
{
    // The controller takes the selected index first and the channel second, the reverse of this
    // method and of the bridge type call. Both are ints here, so a mix-up would still compile.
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
    // The text is handed on as received, with no parsing or range check at this level; the gauge
    // factor and transverse strain requests do the same.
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
