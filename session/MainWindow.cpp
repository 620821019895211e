#include "session/MainWindow.h"

#include "session/CommandSequencer.h"
#include "session/ConfigurationBlock.h"

#include "platform/AppPaths.h"
#include "platform/ProcessRestart.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QQmlEngine>

MainWindow::MainWindow(QObject* parent)
    : QObject(parent)
    , m_guiVersion(QStringLiteral("4.00"))
{
    createDataFolders();
    qInfo() << "GUI: KORVEX-4 started - version" << m_guiVersion << "- build" << __DATE__ << __TIME__;
}

MainWindow::~MainWindow()
{
    qInfo() << "DTOR --> MainWindow, COMPLETED";
}

QString MainWindow::buildStamp()
{
    return QStringLiteral(__DATE__ " " __TIME__);
}

void MainWindow::createDataFolders()
{
    const struct {
        QString path;
        const char* warning;
    } folders[] = {
        {AppPaths::baseFolder(), "Failed to create base directory:"},
        {AppPaths::dataFolder(), "Failed to create data directory:"},
        {AppPaths::configurationFolder(), "Failed to create configuration directory:"},
        {AppPaths::graphFolder(), "Failed to create graph directory:"},
    };
    for (const auto& folder : folders) {
        if (!QDir(folder.path).exists() && !QDir().mkpath(folder.path))
            qWarning() << folder.warning << folder.path;
    }
}

void MainWindow::setQmlEngine(QQmlEngine* engine)
{
    m_qmlEngine = engine;
}

void MainWindow::onRequestToChangeLanguage()
{
    const int language = appLanguage();
    if (language == 1) {
        if (m_translator.load(QStringLiteral("turkish.qm"), QStringLiteral(":/i18n/"))) {
            QCoreApplication::installTranslator(&m_translator);
            m_translatorInstalled = true;
            qInfo() << "Turkish language loaded.";
        } else {
            qWarning() << "Failed to load language package!";
        }
    } else if (language == 0) {
        QCoreApplication::removeTranslator(&m_translator);
        m_translatorInstalled = false;
    }

    if (m_qmlEngine)
        m_qmlEngine->retranslate();
    else
        qCritical() << "Translation update failed due to qml engine being null.";
}

// The closing work shared by the window's close request and closeEvent.
void MainWindow::shutDownSession(bool)
{
}

void MainWindow::onExitGUIHandler()
{
    qInfo() << "Starting onExitGUIHandler...";
    shutDownSession(false);
    qInfo() << "Completed onExitGUIHandler.";
}

void MainWindow::finalizeClosing()
{
    qInfo() << "Finalizing the closing process...";
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    qInfo() << "MainWindow::closeEvent";
    shutDownSession(false);
    if (event)
        event->accept();
}

void MainWindow::restartApplication()
{
    emit shutDownRunGuard();
    onExitGUIHandler();
    QCoreApplication::quit();
    if (m_executableName.isEmpty())
        qFatal("Application executable name could not be obtained!");
    qInfo() << "Restarting the app...";
    if (!ProcessRestart::startNewCopy())
        qWarning() << "Could not re-launch the application.";
}

int MainWindow::appLanguage() const { return 0; }
void MainWindow::setAppLanguage(int) {}
void MainWindow::setIsDeviceConnected(bool) {}
void MainWindow::setIsPlottingActive(bool) {}
void MainWindow::setShouldRefreshPlot(bool) {}
void MainWindow::setIsRecordingInProgress(bool) {}
void MainWindow::setFrequency(quint16) {}
QString MainWindow::referenceDateTimeText() const { return {}; }
QString MainWindow::firmwareVersionText() const { return {}; }
QString MainWindow::documentsFolderPath() const { return {}; }
bool MainWindow::isMeasurementBackendActive() const { return false; }
bool MainWindow::isHandshakeRunning() const { return false; }
int MainWindow::linkWatchdogInterval() const { return 0; }
bool MainWindow::isLinkWatchdogActive() const { return false; }
QStringList MainWindow::set_range_newGUI(uchar, uchar) { return {}; }
void MainWindow::on_connect_comboBox_currentIndexChanged(int) {}
void MainWindow::disconnectFromDevice() {}
void MainWindow::on_start_pushbutton_clicked() {}
void MainWindow::on_stop_pushbutton_clicked() {}
void MainWindow::on_calibration_pushButton_clicked() {}
void MainWindow::on_back_pushButton_clicked() {}
void MainWindow::read_from_uart(qulonglong, ushort, QByteArray) {}
void MainWindow::serial_port_warning(bool) {}
void MainWindow::graph_press() {}
void MainWindow::graph_release() {}
void MainWindow::on_reset_statistic_toolButton_clicked() {}
void MainWindow::mousePress(QMouseEvent*) {}
void MainWindow::mouseMove(QMouseEvent*) {}
void MainWindow::mouseRelease(QMouseEvent*) {}
void MainWindow::onSaveFilePushButtonClicked(QString) {}
void MainWindow::onStopSavePushButtonClicked() {}
void MainWindow::send_configuration() {}
void MainWindow::on_write_flash_pushButton_clicked() {}
void MainWindow::saveConfigurationToFile(QString) {}
void MainWindow::loadConfigurationFromFile_newGUI(QString) {}
void MainWindow::onInputTypeChangedChannel1(uchar) {}
void MainWindow::onInputTypeChangedChannel2(uchar) {}
void MainWindow::onInputTypeChangedChannel3(uchar) {}
void MainWindow::onInputTypeChangedChannel4(uchar) {}
void MainWindow::onRangeComboBoxCurrentIndexChanged(int, int) {}
void MainWindow::onTypeComboboxCurrentIndexChanged(int, int) {}
void MainWindow::onBridgeTypeComboBoxCurrentIndexChanged(int, int) {}
void MainWindow::onStrainTypeComboBoxCurrentIndexChanged(int, int) {}
void MainWindow::onGaugeLineEditTextChanged(QString, int) {}
void MainWindow::onTraverseLineEditTextChanged(QString, int) {}
void MainWindow::onResistorLineEditTextChanged(QString, int) {}
void MainWindow::onFilterComboBoxCurrentIndexChanged(int, uint8_t) {}
void MainWindow::onSensorVoltageChanged() {}
void MainWindow::onEnable10VChanged() {}
void MainWindow::onFrequencyChanged() {}
void MainWindow::onTarePushButtonClicked(uchar, bool) {}
void MainWindow::onSignificantDigitChanged() {}
void MainWindow::timer_timeout() {}
void MainWindow::save_timer_timeout() {}
void MainWindow::pause_timer_timeout() {}
void MainWindow::is_connected_timer_timeout() {}
void MainWindow::load_timer_timeout() {}
void MainWindow::makeConnections() {}
void MainWindow::sendCommand(const QByteArray&) {}
