/*
 * Stands between the application settings page and the controller: requests from the page become
 * direct controller calls, and three controller signals are passed on as signals of this object.
 * The font list is the one thing worked out here, and it is kept for the life of the process.
 */
#include "viewmodels/AppSettingsVM.h"

#include "session/MainWindow.h"

#include <QDebug>
#include <QFontDatabase>

namespace {

QStringList buildFontFamilies()
{
    QStringList families;
    const QStringList latin = QFontDatabase::families(QFontDatabase::Latin);
    for (const QString& family : latin) {
        // Private families are ones the platform reserves for its own use, so they are no choice
        // to offer a user.
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(family);
    }
    return families;
}

} // namespace

AppSettingsVM::AppSettingsVM(MainWindow* aMainWindow)
    : ViewModelBase(aMainWindow)
{
    connect(aMainWindow, &MainWindow::isDeviceConnectedChanged, this, &AppSettingsVM::isDeviceConnectedChanged);
    connect(aMainWindow, &MainWindow::flashWriteCompleted, this, &AppSettingsVM::flashWriteCompleted);
    connect(aMainWindow, &MainWindow::languageChanged, this, &AppSettingsVM::languageChanged);
}

AppSettingsVM::~AppSettingsVM()
{
    qInfo() << "DTOR --> AppSettingsVM, COMPLETED";
}

bool AppSettingsVM::isDeviceConnected() const
{
    return controllerReportsConnected();
}

QStringList AppSettingsVM::fontFamilies() const
{
    // Filled on the first call and shared by all instances of the class, so a font installed later
    // shows up only after a restart.
    static const QStringList families = buildFontFamilies();
    return families;
}

void AppSettingsVM::notifyDeviceAbout10VChange()
{
    mainWindow()->onEnable10VChanged();
}

void AppSettingsVM::notifyDeviceAboutSensorVoltageChange()
{
    mainWindow()->onSensorVoltageChanged();
}

void AppSettingsVM::notifyDeviceAboutFrequencyChange()
{
    mainWindow()->onFrequencyChanged();
}

void AppSettingsVM::notifySignificantDigitChange()
{
    mainWindow()->onSignificantDigitChanged();
}

void AppSettingsVM::requestRestartOperation()
{
    mainWindow()->restartApplication();
}

void AppSettingsVM::requestToSaveToPermanentMemory()
{
    mainWindow()->on_write_flash_pushButton_clicked();
}

void AppSettingsVM::requestToChangeLanguage()
{
    mainWindow()->onRequestToChangeLanguage();
}
