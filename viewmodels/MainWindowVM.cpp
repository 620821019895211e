/*
 * Connects the main window's pages to the controller: it forwards the controller's signals, passes
 * requests on, and remembers which device backends it has started. Opening a recording takes
 * several calls: openCSVFile() reads the header and asks for the channels, setSelectedChannels()
 * stores the answer, and handleChannelSelectionResult() closes the file and hands its path on. The
 * file staying open between these calls marks a question not yet answered. The backend flags are
 * shared by the page toggles and the connection handlers, which reset them when a connection ends.
 */
#include "viewmodels/MainWindowVM.h"

#include "platform/DialogPath.h"
#include "session/MainWindow.h"
#include "session/MeasurementRun.h"

#include <QDebug>
#include <QStringList>

namespace {
constexpr char kDataTreeFolder[] = "/Telmora_Measurement_Technologies/";
constexpr int kChannelCount = 4;
// Header layout of a recording: line 4 names the channels, line 6 is the first data row;
// the channel fields start at the third field of both.
constexpr int kChannelNameLine = 4;
constexpr int kFirstDataLine = 6;
// Counted from zero, unlike the line numbers above, so channels 1 to 4 are fields 2 to 5 of the
// split line.
constexpr int kFirstChannelField = 2;

// Empty fields are kept because a channel is found by its position: "0;1;;7" gives "0", "1", ""
// and "7", so channel 1 is empty and channel 2 holds 7. The line end is cut first, otherwise an
// empty last field would hold a line break and count as filled.
QStringList csvFields(const QByteArray& aLine)
{
    QString text = QString::fromUtf8(aLine);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}
} // namespace

MainWindowVM::MainWindowVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::linkStateChanged, this, &MainWindowVM::linkStateChanged);
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &MainWindowVM::onControllerConnectionChanged);
    connect(aMainWindow, &MainWindow::toggleWidgetInteraction, this, &MainWindowVM::toggleWidgetInteraction);
    connect(aMainWindow, &MainWindow::showWarningMessage, this, &MainWindowVM::showWarningMessage);
    connect(aMainWindow, &MainWindow::showNotice, this, &MainWindowVM::showNotice);
    connect(aMainWindow, &MainWindow::isRecordingInProgressChanged, this, &MainWindowVM::isRecordingInProgressChanged);
    connect(aMainWindow, &MainWindow::configurationProcessingCompleted, this,
            &MainWindowVM::configurationProcessingCompleted);
    // When a run kept the measurement going behind a hidden page, toggleMeasurementBackend() left
    // the flag set; the second connection below clears it once the run no longer needs the
    // measurement.
    connect(aMainWindow->measurementRun(), &MeasurementRun::questionAsked, this, &MainWindowVM::runQuestionAsked);
    connect(aMainWindow->measurementRun(), &MeasurementRun::measurementNoLongerNeeded, this,
            [this] { m_isMeasurementBackendActive = false; });
    // The calibration page was shown before its password was accepted: its backend starts now.
    connect(aMainWindow, &MainWindow::calibrationAccessGranted, this, [this] {
        if (m_isCalibrationPageShown)
            toggleCalibrationBackend(true);
    });
    qInfo() << "CTOR --> MainWindowVM, COMPLETED";
}

MainWindowVM::~MainWindowVM()
{
    qInfo() << "DTOR --> MainWindowVM, COMPLETED";
}

int MainWindowVM::linkState() const
{
    return mainWindow()->linkState();
}

QString MainWindowVM::linkStateText() const
{
    return mainWindow()->linkStateText();
}

bool MainWindowVM::isRecordingInProgress() const
{
    return mainWindow()->isRecordingInProgress();
}

bool MainWindowVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

void MainWindowVM::setIsDeviceConnected(bool aConnected)
{
    if (aConnected == controllerReportsConnected())
        return;
    mainWindow()->setIsDeviceConnected(aConnected);
    emit isDeviceConnectedChanged();
}

void MainWindowVM::onControllerConnectionChanged()
{
    // A device lost during a run is looked for; the measurement kept for the run goes on once
    // it is back, so only a connection without a run forgets its backends.
    if (!controllerReportsConnected() && !mainWindow()->measurementRun()->isOn()) {
        // The flags must not outlive the connection: a calibration flag left set would make
        // toggleCalibrationBackend() return early after a reconnect, without starting anything on
        // the device.
        m_isMeasurementBackendActive = false;
        m_isCalibrationBackendActive = false;
        mainWindow()->measurementRun()->setMeasuring(false);
    }
    // Emitted after the reset, so a handler that toggles a backend from here finds the flags
    // already up to date.
    emit isDeviceConnectedChanged();
}

void MainWindowVM::connectToDevice(int index)
{
    qDebug().nospace() << "New GUI connection: " << index;
    // 1 downloads the device's configuration, 2 uploads the stored one; nothing else connects.
    if (index == 1 || index == 2)
        mainWindow()->on_connect_comboBox_currentIndexChanged(index);
}

// A requested disconnect forgets both backends even while a run is on, whereas
// onControllerConnectionChanged() keeps them in that case so that the run can go on.
void MainWindowVM::disconnectFromDevice()
{
    mainWindow()->disconnectFromDevice();
    m_isMeasurementBackendActive = false;
    m_isCalibrationBackendActive = false;
    mainWindow()->measurementRun()->setMeasuring(false);
}

QString MainWindowVM::getDocumentAddress() const
{
    return mainWindow()->documentsFolderPath();
}

QString MainWindowVM::dataTreeFolderUrl(const QString& aSubFolder) const
{
    const QString path = getDocumentAddress() + QLatin1String(kDataTreeFolder) + aSubFolder;
    return DialogPath::folderUrl(path);
}

QString MainWindowVM::getConfigurationFolderPath() const
{
    return dataTreeFolderUrl(QStringLiteral("Configuration"));
}

QString MainWindowVM::getDataFolderPath() const
{
    return dataTreeFolderUrl(QStringLiteral("Data"));
}

void MainWindowVM::saveConfiguration(const QString& aUrlString)
{
    const QString path = DialogPath::toLocalPath(aUrlString);
    // An empty choice would otherwise become a file named ".ini" in the working folder.
    if (path.isEmpty())
        return;
    mainWindow()->saveConfigurationToFile(path);
}

void MainWindowVM::loadConfiguration(const QString& aUrlString)
{
    const QString path = DialogPath::toLocalPath(aUrlString);
    if (path.isEmpty())
        return;
    mainWindow()->loadConfigurationFromFile_newGUI(path);
}

// Reads only as far as the first data row, then leaves the file open until
// handleChannelSelectionResult() is called. That call must also come when the dialog is cancelled,
// or every later opening returns at once.
void MainWindowVM::openCSVFile(const QString& aUrlString)
{
    const QString path = DialogPath::toLocalPath(aUrlString);
    // A file still open belongs to a channel dialog that has not been answered yet.
    if (path.isEmpty() || m_csvFile.isOpen())
        return;
    m_csvFile.setFileName(path);
    if (!m_csvFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    QByteArray line;
    for (int lineNumber = 1; lineNumber <= kChannelNameLine; ++lineNumber)
        line = m_csvFile.readLine();
    const QStringList nameFields = csvFields(line);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const int field = kFirstChannelField + channel;
        m_channelNames[channel] = field < nameFields.size() ? nameFields.at(field) : QString();
    }

    for (int lineNumber = kChannelNameLine + 1; lineNumber <= kFirstDataLine; ++lineNumber)
        line = m_csvFile.readLine();
    const QStringList dataFields = csvFields(line);
    bool present[kChannelCount];
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const int field = kFirstChannelField + channel;
        // A channel is offered only if the first data row has a value for it. A row with fewer
        // fields is no error; the channels beyond its end count as absent.
        present[channel] = field < dataFields.size() && !dataFields.at(field).isEmpty();
    }

    emit requestForChannelSelectionDialog(present[0], present[1], present[2], present[3], false);
}

// Without an open file there is no pending question, so a second answer to the same dialog does
// nothing. For an accepted dialog, setSelectedChannels() must have run before, since the flags
// sent below are the ones it stored.
void MainWindowVM::handleChannelSelectionResult(bool isAccepted)
{
    if (!m_csvFile.isOpen())
        return;
    const QString fileName = m_csvFile.fileName();
    m_csvFile.close();
    if (!isAccepted)
        return;
    emit requestToShowPostProcessingScreen();
    qInfo() << "Passing csv file info to mainwindow.qml";
    emit csvFileReadyToBeProcessed(fileName, m_channelNames[0], m_channelNames[1], m_channelNames[2],
                                   m_channelNames[3], m_selectedChannels[0], m_selectedChannels[1],
                                   m_selectedChannels[2], m_selectedChannels[3]);
}

void MainWindowVM::setSelectedChannels(bool isAnalog1Selected, bool isAnalog2Selected, bool isAnalog3Selected,
                                       bool isAnalog4Selected, bool isEncoderSelected)
{
    m_selectedChannels[0] = isAnalog1Selected;
    m_selectedChannels[1] = isAnalog2Selected;
    m_selectedChannels[2] = isAnalog3Selected;
    m_selectedChannels[3] = isAnalog4Selected;
    m_selectedChannels[4] = isEncoderSelected;
    // The choice is stored under the file's path, so this must run before
    // handleChannelSelectionResult() closes the file; afterwards the flags still change but
    // nothing is remembered for the next opening.
    if (m_csvFile.isOpen())
        m_channelChoices.insert(m_csvFile.fileName(),
                                {isAnalog1Selected, isAnalog2Selected, isAnalog3Selected, isAnalog4Selected});
}

QVariantList MainWindowVM::lastChannelChoice() const
{
    // The file name survives closing, so this refers to the file last passed to openCSVFile(). If
    // channels 1 and 3 were chosen for it earlier, the list is true, false, true, false.
    return m_channelChoices.value(m_csvFile.fileName());
}

// The page only reports whether it is shown; the MeasurementRun decides whether that starts the
// device, stops it or changes nothing. Without a connection the run is not told at all.
void MainWindowVM::toggleMeasurementBackend(bool isMeasurementPageOn)
{
    if (!controllerReportsConnected())
        return;
    MeasurementRun* run = mainWindow()->measurementRun();
    // A measurement running without the page (a recording started from the console side) is
    // the page's to stop as before, unless a run needs it.
    if (!isMeasurementPageOn && !m_isMeasurementBackendActive && mainWindow()->isMeasurementBackendActive())
        run->setMeasuring(true);
    switch (run->showPage(isMeasurementPageOn)) {
    case MeasurementRun::Step::Start:
        qInfo() << "Activating device backend for --> Measurement";
        mainWindow()->on_start_pushbutton_clicked();
        m_isMeasurementBackendActive = true;
        break;
    case MeasurementRun::Step::Stop:
        qInfo() << "Deactivating device backend for --> Measurement";
        mainWindow()->on_stop_pushbutton_clicked();
        m_isMeasurementBackendActive = false;
        break;
    // The backend flag is left as it is: a measurement kept for a run still counts as started,
    // until measurementNoLongerNeeded or a stop clears it.
    case MeasurementRun::Step::None:
        if (!isMeasurementPageOn && run->isKeptForRun())
            qInfo() << "Measurement goes on behind the page for the running recording or publication";
        break;
    }
}

void MainWindowVM::toggleCalibrationBackend(bool isCalibrationPageOn)
{
    // Stored before the early returns, so that a locked page is still known to be shown. When the
    // password is accepted, the constructor's calibrationAccessGranted handler sees this flag and
    // calls here again, and this time the backend starts.
    m_isCalibrationPageShown = isCalibrationPageOn;
    if (!controllerReportsConnected())
        return;
    if (isCalibrationPageOn) {
        if (m_isCalibrationBackendActive)
            return;
        // A locked page changes nothing on the device.
        if (!mainWindow()->isCalibrationAccessGranted()) {
            qInfo() << "Calibration backend waits for the page's password";
            return;
        }
        qInfo() << "Activating device backend for --> Calibration";
        mainWindow()->on_calibration_pushButton_clicked();
        // Set only after a real start, so leaving a page that stayed locked sends no stop to the
        // device.
        m_isCalibrationBackendActive = true;
    } else if (m_isCalibrationBackendActive) {
        qInfo() << "Deactivating device backend for --> Calibration";
        mainWindow()->on_back_pushButton_clicked();
        m_isCalibrationBackendActive = false;
    }
}

QString MainWindowVM::runStopQuestion(const QString& aAction) const
{
    return mainWindow()->measurementRun()->stopQuestion(aAction);
}

void MainWindowVM::stopRecording()
{
    mainWindow()->onStopSavePushButtonClicked();
}

void MainWindowVM::answerRunQuestion(bool aStopRecording)
{
    mainWindow()->measurementRun()->answer(aStopRecording);
}

QString MainWindowVM::getGUIVersion() const
{
    return mainWindow()->getGUIVersion();
}

void MainWindowVM::initiateClosing()
{
    qInfo() << "Passing close request to mainWindow...";
    MainWindow* controller = mainWindow();
    // The closing steps are handed over as a callback to run once a firmware update has ended. It
    // captures the controller and not this view model, so it does not depend on this object still
    // existing by then.
    controller->closeWhenFirmwareUpdateEnded([controller] {
        controller->onExitGUIHandler();
        controller->finalizeClosing();
    });
}
