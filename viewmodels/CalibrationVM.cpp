/*
 * Holds back the calibration requests of a page until its password is accepted, then passes them
 * to the controller. unlock() checks the password through m_access and sets m_isUnlocked; each
 * request method asks refusedWhileLocked() first and returns without reaching the controller while
 * that flag is false. Outcomes do not come back as return values but through controller signals,
 * which the constructor forwards.
 */
#include "viewmodels/CalibrationVM.h"

#include "calibration/CalibrationAccess.h"
#include "platform/AppPaths.h"
#include "platform/DialogPath.h"
#include "session/MainWindow.h"
#include "settings/ChannelRangeTables.h"

#include <QDebug>
#include <QUrl>

// Delegates to the other constructor, so the signal connections are made in one place whichever
// password store is used.
CalibrationVM::CalibrationVM(MainWindow* aMainWindow)
    : CalibrationVM(aMainWindow, std::make_unique<CalibrationAccess>())
{
}

CalibrationVM::CalibrationVM(MainWindow* aMainWindow, std::unique_ptr<CalibrationAccess> aAccess)
    : ViewModelBase(aMainWindow)
    , m_access(std::move(aAccess))
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &CalibrationVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::calibrationUploadFinished, this, &CalibrationVM::calibrationUploadFinished);
    connect(aMainWindow, &MainWindow::calibrationSaveFinished, this, &CalibrationVM::calibrationSaveFinished);
    connect(aMainWindow, &MainWindow::calibrationDownloadFinished, this, &CalibrationVM::calibrationDownloadFinished);
    connect(aMainWindow, &MainWindow::deviceStatusRowsReady, this, &CalibrationVM::deviceStatusRowsReady);
    connect(aMainWindow, &MainWindow::deviceStatusFailed, this, &CalibrationVM::deviceStatusFailed);
    connect(aMainWindow, &MainWindow::languageChanged, this, &CalibrationVM::languageChanged);
    connect(aMainWindow, &MainWindow::calibrationCommitAvailableChanged, this,
            &CalibrationVM::isCommitAvailableChanged);
}

CalibrationVM::~CalibrationVM()
{
    qInfo() << "CalibrationVM DTOR!";
}

bool CalibrationVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

bool CalibrationVM::isCommitAvailable() const
{
    return mainWindow()->isCalibrationCommitAvailable();
}

QStringList CalibrationVM::channelLabels() const
{
    QStringList labels;
    // Channel numbers start at 1 but list positions at 0, so "Channel 1" sits at index 0. The
    // texts are translated on each call, which is why the list has to be read again after
    // languageChanged.
    for (int channel = 1; channel <= 4; ++channel)
        labels.append(tr("Channel %1").arg(channel));
    return labels;
}

namespace {
// Enough for the single-precision range table to print as written ("0.015", not "0.0149999997").
constexpr int kRangeDigits = 6;
} // namespace

QStringList CalibrationVM::voltageRangeLabels()
{
    QStringList labels;
    // The labels keep the order of the table, so the index of a label is also the index of its
    // magnitude. The 'g' format drops trailing zeros: 2.5 gives "2.5V", not "2.50000V".
    for (float magnitude : ChannelRangeTables::voltageMagnitudes)
        labels.append(QStringLiteral("±  %1V").arg(QString::number(double(magnitude), 'g', kRangeDigits)));
    return labels;
}

QUrl CalibrationVM::calibrationFolderUrl() const
{
    return QUrl::fromLocalFile(AppPaths::calibrationFolder());
}

bool CalibrationVM::unlock(const QString& aPassword)
{
    // Once unlocked, a further call returns true without looking at the password, so the signal
    // and the grant happen once per object.
    if (m_isUnlocked)
        return true;
    if (!m_access->accepts(aPassword)) {
        qInfo() << "Calibration page: password not accepted";
        return false;
    }
    // Set before the signal and the grant, so code that reacts to either already finds the page
    // unlocked. grantCalibrationAccess() tells the controller, whose access state MainWindowVM
    // checks before it starts the calibration backend.
    m_isUnlocked = true;
    qInfo() << "Calibration page unlocked";
    emit isUnlockedChanged();
    mainWindow()->grantCalibrationAccess();
    return true;
}

// True means the caller must return at once. The request name serves only the log entry.
bool CalibrationVM::refusedWhileLocked(const char* aRequest) const
{
    if (m_isUnlocked)
        return false;
    qWarning() << "Calibration page locked - request refused:" << aRequest;
    return true;
}

void CalibrationVM::requestADCOffsetCalibration(int aChannelIndex, int aVoltageRangeIndex)
{
    if (refusedWhileLocked("ADC offset calibration"))
        return;
    qInfo() << "Sending ADC offset calibration request to device...";
    mainWindow()->onADCOffsetCalibrationRequest(aChannelIndex, aVoltageRangeIndex);
}

void CalibrationVM::requestADCGainCalibration(int aChannelIndex, int aVoltageRangeIndex)
{
    if (refusedWhileLocked("ADC gain calibration"))
        return;
    qInfo() << "Sending ADC gain calibration request to device...";
    mainWindow()->onADCGainCalibrationRequest(aChannelIndex, aVoltageRangeIndex);
}

void CalibrationVM::requestCurrentSourceCalibration(int aChannelIndex)
{
    if (refusedWhileLocked("current source calibration"))
        return;
    qInfo() << "Sending Current source calibration request to device...";
    mainWindow()->onCurrentSourceCalibrationRequest(aChannelIndex);
}

void CalibrationVM::requestCalibrationDownload()
{
    if (refusedWhileLocked("calibration download"))
        return;
    qInfo() << "Requesting calibration data download...";
    mainWindow()->on_download_calibration_pushButton_clicked();
}

void CalibrationVM::requestCalibrationUpload(const QString& aFileUrl)
{
    if (refusedWhileLocked("calibration upload"))
        return;
    // The page hands over the URL of its file dialog, while the controller is given a local path.
    const QString path = DialogPath::toLocalPath(aFileUrl);
    qInfo() << "Requesting calibration upload from file:" << path;
    mainWindow()->uploadCalibrationFromFile(path);
}

void CalibrationVM::requestCalibrationSaveToFlash()
{
    if (refusedWhileLocked("calibration save to flash"))
        return;
    qInfo() << "Requesting calibration save to device flash...";
    mainWindow()->saveCalibrationToFlash();
}

void CalibrationVM::queryDeviceStatus()
{
    if (refusedWhileLocked("device status query"))
        return;
    mainWindow()->queryDeviceStatus();
}
