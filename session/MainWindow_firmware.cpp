// The firmware update: the device is handed over to its serial boot loader and the loader tool
// runs as a child process while the window waits; its last line of output is the result.

#include "session/MainWindow.h"

#include "session/MeasurementRun.h"

#include "calibration/FirmwareHandOver.h"
#include "calibration/FirmwareImageCheck.h"
#include "link/Protocol.h"
#include "link/serial_port.h"
#include "session/CommandSequencer.h"
#include "session/CsvRecorder.h"
#include "session/MeasurementRun.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaEnum>
#include <QTimer>

namespace {

// Not waited for: the controller goes on while the box is open.
void showInformationBox(const QString& title, const QString& text)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("firmwareUpdateResultBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void MainWindow::setUpFlashTool()
{
    m_flashToolPath = FlashTool::defaultPath();
    m_flashProcess = new QProcess(this);
    connect(m_flashProcess, &QProcess::finished, this, &MainWindow::process_finish);
    connect(m_flashProcess, &QProcess::errorOccurred, this, &MainWindow::onFlashToolError, Qt::DirectConnection);
    connect(m_flashProcess, &QProcess::readyReadStandardOutput, this, &MainWindow::readFlashToolOutput);

    FirmwareHandOver::Link link;
    link.pendingTxBytes = [this] { return m_serialPort->pendingTxBytes(); };
    link.portOpen = [this] { return m_serialPort->readerPortOpen(); };
    link.releasePort = [this] { m_serialPort->releasePortForHandOver(); };
    m_handOver = new FirmwareHandOver(std::move(link), this);
    connect(m_handOver, &FirmwareHandOver::portReleased, this, [this] { startFlashTool(m_flashArguments); });
    connect(m_handOver, &FirmwareHandOver::handOverFailed, this, [this](const QString& reason) {
        emit toggleWidgetInteraction(true, QString());
        failFirmwareUpdate(reason);
    });
}

bool MainWindow::isFirmwareUpdateRunning() const
{
    return m_firmwareUpdateRunning || (m_handOver && m_handOver->isRunning());
}

bool MainWindow::closeWhenFirmwareUpdateEnded(std::function<void()> close)
{
    if (!m_handOver->closeWhenEnded(std::move(close)))
        return false;
    showClosingProgress();
    return true;
}

void MainWindow::showClosingProgress()
{
    if (!m_handOver->isCloseDeferred())
        return;
    QString text = tr("Firmware update in progress...");
    if (firmwareUpdateBytesTotal() > 0)
        text += QLatin1Char('\n')
            + tr("%1 of %2 bytes written.").arg(firmwareUpdateBytesWritten()).arg(firmwareUpdateBytesTotal());
    text += QLatin1Char('\n') + tr("The program closes when the update has ended.\nDo not unplug the device.");
    emit toggleWidgetInteraction(false, text);
}

// Besides the end of the session, nothing more may reach the device, not even at exit, and
// nothing tries to bring the link back.
void MainWindow::endSessionForHandOver()
{
    endSessionDeliberately(QStringLiteral("firmware update"));
    m_sessionInitialised = false;
    m_serialPort->setHeartbeatPaused(true);
    updateLinkState();
}

void MainWindow::launchFlashTool(const QString& filePath)
{
    qInfo() << "Firmware update file name: " << filePath;
    if (isFirmwareUpdateRunning())
        return;
    if (m_run->holdForAnswer(tr("A firmware update"), [this, filePath] { launchFlashTool(filePath); }))
        return;
    // An image that cannot be right never sends the device into its boot loader.
    const QString imageProblem = FirmwareImageCheck::problem(filePath);
    if (!imageProblem.isEmpty()) {
        qWarning() << "Selected firmware update file refused:" << imageProblem;
        emit showWarningMessage(tr("Warning!"), imageProblem);
        return;
    }
    if (!QFileInfo(m_flashToolPath).isFile()) {
        emit showWarningMessage(tr("Warning!"), tr("Firmware update program not installed.\nPlease run installer again."));
        return;
    }
    qInfo() << "Firmware Update, STARTED";
    m_firmwareUpdateRunning = true;
    m_firmwareUpdateResult.clear();
    m_flashOutput.reset();
    emit firmwareUpdateChanged();
    emit toggleWidgetInteraction(false, tr("Firmware update is in progress. Please wait."));

    endSessionForHandOver();
    emit serial_add_queue(true);
    emit serial_write_buffer(Protocol::firmwareUpdate());
    // An absolute path can never be taken for one of the tool's options.
    m_flashArguments =
        FlashTool::arguments(QFileInfo(filePath).absoluteFilePath(), m_comPortNumber, m_portSystemLocation);
    m_handOver->begin();
}

void MainWindow::startFlashTool(const QStringList& arguments)
{
    m_handOver->toolStarted();
    m_flashProcess->start(m_flashToolPath, arguments, QIODevice::ReadWrite);
}

void MainWindow::readFlashToolOutput()
{
    const QByteArray output = m_flashProcess->readAllStandardOutput();
    if (!output.isEmpty())
        m_handOver->noteToolOutput();
    if (m_flashOutput.append(output)) {
        emit firmwareUpdateChanged();
        showClosingProgress();
    }
}

void MainWindow::process_finish(int exitCode)
{
    Q_UNUSED(exitCode);
    emit toggleWidgetInteraction(true, QString());
    readFlashToolOutput();
    if (m_flashProcess->exitStatus() == QProcess::CrashExit) {
        failFirmwareUpdate(tr("The firmware update program stopped unexpectedly.\n"
                                "The device is waiting in its boot loader: switch it off and on again, "
                                "then connect and update again."));
        return;
    }
    const QString line = m_flashOutput.lastLine();
    showInformationBox(tr("Information"), line);
    m_firmwareUpdateRunning = false;
    m_firmwareUpdateResult = line;
    emit firmwareUpdateChanged();
    emit updatesPageMessage(tr("Firmware Update"), line);
    qInfo() << "Firmware Update, COMPLETED";
    m_handOver->finish();
    emit firmwareUpdateChanged();
}

void MainWindow::onFlashToolError(QProcess::ProcessError error)
{
    qInfo() << "Firmware Update Error: " << QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error);
    // A tool that never started never finishes: the window would wait for good.
    if (error == QProcess::FailedToStart && m_firmwareUpdateRunning) {
        emit toggleWidgetInteraction(true, QString());
        failFirmwareUpdate(tr("The firmware update program could not be started (%1).\n"
                                "The device is waiting in its boot loader: switch it off and on again, "
                                "then connect and update again.")
                                 .arg(m_flashProcess->errorString()));
    }
}

// The tool did not report a result of its own: the user is warned, on the page as well.
void MainWindow::failFirmwareUpdate(const QString& result)
{
    qWarning() << "Firmware Update, FAILED:" << result;
    m_firmwareUpdateRunning = false;
    m_firmwareUpdateResult = result;
    emit firmwareUpdateChanged();
    emit showWarningMessage(tr("Warning"), result);
    emit updatesPageMessage(tr("Firmware Update"), result);
    m_handOver->finish();
    emit firmwareUpdateChanged();
}
