// The firmware update: the device is handed over to its serial boot loader and the loader tool
// runs as a child process while the window waits; its last line of output is the result.

#include "session/MainWindow.h"

#include "link/Protocol.h"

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
}

void MainWindow::launchFlashTool(const QString& filePath)
{
    qInfo() << "Firmware update file name: " << filePath;
    if (!QFileInfo(filePath).isFile()) {
        qWarning() << "Selected firmware update file does not exist.";
        return;
    }
    if (!QFileInfo(m_flashToolPath).isFile()) {
        emit showWarningMessage(tr("Warning!"), tr("Firmware update program not installed.\nPlease run installer again."));
        return;
    }
    if (m_firmwareUpdateRunning)
        return;
    qInfo() << "Firmware Update, STARTED";
    m_firmwareUpdateRunning = true;
    m_firmwareUpdateResult.clear();
    m_flashOutput.reset();
    emit firmwareUpdateChanged();

    emit serial_write_buffer(Protocol::firmwareUpdate());
    // An absolute path can never be taken for one of the tool's options.
    const QStringList arguments =
        FlashTool::arguments(QFileInfo(filePath).absoluteFilePath(), m_comPortNumber, m_portSystemLocation);
    QTimer::singleShot(FlashTool::kHandOverMs, this, [this, arguments] {
        emit serial_close();
        QTimer::singleShot(FlashTool::kPortReleaseMs, this, [this, arguments] { startFlashTool(arguments); });
    });
}

void MainWindow::startFlashTool(const QStringList& arguments)
{
    // Blocked before the start, so that a start that fails at once finds the window to release.
    emit toggleWidgetInteraction(false, tr("Firmware update is in progress. Please wait."));
    m_linkWatchdogTimer->stop();
    m_flashProcess->start(m_flashToolPath, arguments, QIODevice::ReadWrite);
}

void MainWindow::readFlashToolOutput()
{
    if (m_flashOutput.append(m_flashProcess->readAllStandardOutput()))
        emit firmwareUpdateChanged();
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
}
