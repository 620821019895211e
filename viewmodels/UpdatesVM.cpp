/*
 * Relays firmware update state from the session controller to the page. The update getters keep no
 * copy but ask the controller on each read, and its forwarded signals tell bindings when to read
 * again. A chosen image goes the other way, through setUpdateFileName to the controller's flash
 * tool launch.
 */
#include "viewmodels/UpdatesVM.h"

#include "platform/AppPaths.h"
#include "platform/DialogPath.h"
#include "session/MainWindow.h"

#include <QDebug>
#include <QFileInfo>

UpdatesVM::UpdatesVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &UpdatesVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::updatesPageMessage, this, &UpdatesVM::updatesPageMessage);
    connect(aMainWindow, &MainWindow::firmwareUpdateChanged, this, &UpdatesVM::firmwareUpdateChanged);
    // The version text depends on the connection and on the configuration, so either change has to
    // trigger a new read.
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &UpdatesVM::deviceFirmwareVersionChanged);
    connect(aMainWindow, &MainWindow::configurationProcessingCompleted, this,
            &UpdatesVM::deviceFirmwareVersionChanged);
}

UpdatesVM::~UpdatesVM()
{
    qDebug() << "UpdatesVM DTOR!";
}

bool UpdatesVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

bool UpdatesVM::isFlashToolAvailable() const
{
#if defined(Q_OS_WIN)
    return true;
#else
    const QFileInfo tool(mainWindow()->flashToolPath());
    // A directory can carry the execute permission too, so isFile has to hold as well.
    return tool.isFile() && tool.isExecutable();
#endif
}

bool UpdatesVM::isUpdateRunning() const
{
    return mainWindow()->isFirmwareUpdateRunning();
}

qint64 UpdatesVM::bytesWritten() const
{
    return mainWindow()->firmwareUpdateBytesWritten();
}

qint64 UpdatesVM::bytesTotal() const
{
    return mainWindow()->firmwareUpdateBytesTotal();
}

double UpdatesVM::progress() const
{
    const qint64 total = bytesTotal();
    // Converting before dividing keeps the fraction: 50 of 200 bytes gives 0.25, where integer
    // division would give 0. A total of 0 yields 0.0 instead of a division by zero.
    return total > 0 ? double(bytesWritten()) / double(total) : 0.0;
}

QString UpdatesVM::resultText() const
{
    return mainWindow()->firmwareUpdateResult();
}

QString UpdatesVM::deviceFirmwareVersion() const
{
    // The version comes with the device's configuration block.
    if (!controllerReportsConnected() || mainWindow()->firmwareVersion() <= 0.0)
        return QString();
    return mainWindow()->firmwareVersionText();
}

QUrl UpdatesVM::firmwareFolder() const
{
#if defined(Q_OS_WIN)
    return QUrl(QStringLiteral("file:///C:/Users/"));
#else
    return QUrl::fromLocalFile(AppPaths::documentsFolder());
#endif
}

void UpdatesVM::setUpdateFileName(QString aUrlString)
{
    if (aUrlString.isEmpty()) {
        qWarning() << "Selected firmware update URL is empty.";
        return;
    }
    mainWindow()->launchFlashTool(DialogPath::toLocalPath(aUrlString));
}
