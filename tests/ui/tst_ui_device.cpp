// The interface against the device simulator on a pseudo-terminal: connecting through the
// dialog, the overlay while the configuration arrives, page-driven backends, disconnecting.

#include "ui/UiHarness.h"

#include "session/ConfigurationBlock.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"
#include "viewmodels/MainWindowVM.h"
#include "viewmodels/UpdatesVM.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Covers a whole connect, from the dialog's button to the released window. The plain QTRY macros
// give up after five seconds, which is meant for the short steps only.
constexpr int kConnectTimeoutMs = 20000;
// Stop and start share their first byte and differ only in the last one, so frames are compared
// whole and not by opcode.
const QByteArray kStop = QByteArray::fromHex("010000000000");
const QByteArray kStart = QByteArray::fromHex("010000000001");
const QByteArray kIdleRate = QByteArray::fromHex("040000000005");
const QByteArray kBackOn = QByteArray::fromHex("2E0000000001");

// Gives -1 when the frame was not sent. The cast is there because Qt 6 containers count in
// qsizetype.
int lastIndexOf(const QList<QByteArray>& aFrames, const QByteArray& aFrame)
{
    return int(aFrames.lastIndexOf(aFrame));
}
} // namespace

// Each case gets a new simulator and a new window from init(). Checks are made on both ends of the
// link: what the window claims, and what the simulator received or holds.
class TestUiDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void downloadConnectBlocksThenFillsTheStore();
    void uploadConnectSendsTheStoredConfiguration();
    void measurementPageDrivesTheDevice();
    void disconnectAsksFirst();
    void nextDeviceNeverShowsTheLastOnesFirmware();

private:
    // Returns false instead of using QVERIFY, whose bare return does not fit a bool function; the
    // callers wrap the call in QVERIFY.
    bool connectThroughDialog(const QString& aChoice);

    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<UiHarness> m_ui;
};

void TestUiDevice::init()
{
    // The simulator starts first, because its port path has to be known before the variable below
    // can be set.
    m_sim = std::make_unique<DeviceSimulator>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    // The block is read, changed and written back, so the other slots keep the simulator's values.
    // Channel 2 keeps its name, which the upload case relies on.
    ConfigurationBlock block;
    block.readFrom(m_sim->configBlock());
    block.setName(1, QStringLiteral("SimLoad"));
    block.setName(3, QStringLiteral("SimOven"));
    m_sim->setConfigBlock(block.toBytes());
    qputenv("KORVEX4_PORT", QFile::encodeName(m_sim->portPath()));

    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
}

void TestUiDevice::cleanup()
{
    // cleanup() also runs when init() failed half-way, so both pointers may still be null here.
    if (m_ui && m_ui->controller()->isDeviceConnected())
        m_ui->viewModel()->disconnectFromDevice();
    // The window goes before the simulator. The other way round, a window still connected would
    // see its device vanish.
    m_ui.reset();
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
}

// Returns once the choice is clicked, not when the connection stands. Callers wait for the window
// to be locked and released.
bool TestUiDevice::connectThroughDialog(const QString& aChoice)
{
    if (!m_ui->click(QStringLiteral("connectButton")))
        return false;
    QObject* dialog = m_ui->find(QStringLiteral("connectDialog"));
    // A popup's "opened" turns true only when its enter transition is over, so the click below
    // does not land on a dialog still moving in.
    if (!QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }, 5000))
        return false;
    return m_ui->click(aChoice);
}

void TestUiDevice::downloadConnectBlocksThenFillsTheStore()
{
    // The store starts with its own name for channel 1, so "SimLoad" further down can only have
    // come from the device.
    QCOMPARE(m_ui->settings()->property("an_in1_name").toString(), QStringLiteral("Channel 1"));
    QObject* overlay = m_ui->find(QStringLiteral("windowOverlay"));
    QSignalSpy overlayShown(overlay, SIGNAL(opened()));

    QVERIFY(connectThroughDialog(QStringLiteral("downloadButton")));
    // The overlay may open and close between two polls. The spy remembers that it opened, so
    // either sign is enough.
    QTRY_VERIFY(overlayShown.count() > 0 || !m_ui->isWindowEnabled());
    QCOMPARE(m_ui->find(QStringLiteral("overlayText"))->property("text").toString(),
             QStringLiteral("Connecting to device..."));

    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled(), kConnectTimeoutMs);
    QVERIFY(!overlay->property("visible").toBool());
    QVERIFY(m_ui->controller()->isDeviceConnected());
    QCOMPARE(m_ui->settings()->property("an_in1_name").toString(), QStringLiteral("SimLoad"));
    QCOMPARE(m_ui->settings()->property("an_in3_name").toString(), QStringLiteral("SimOven"));
    QTRY_COMPARE(m_ui->find(QStringLiteral("connectButton"))->property("text").toString(),
                 QStringLiteral("Disconnect"));
}

// "Upload to device" asks before it overwrites the device's settings: "Cancel" leaves the
// device alone, "Upload" writes this computer's configuration and says so when it is done.
void TestUiDevice::uploadConnectSendsTheStoredConfiguration()
{
    // The simulator's channel 2 was not renamed in init(), so finding this name on the device at
    // the end proves the upload.
    m_ui->settings()->setProperty("an_in2_name", QStringLiteral("Uploaded"));
    QObject* question = m_ui->find(QStringLiteral("uploadConfirmDialog"));
    QVERIFY(question);
    QVERIFY(connectThroughDialog(QStringLiteral("uploadButton")));
    QTRY_VERIFY(question->property("opened").toBool());
    QVERIFY(m_ui->click(QStringLiteral("uploadCancelButton")));
    // "visible" stays true until the exit transition is over, while "opened" drops as soon as it
    // begins. Waiting for "visible" means the dialog is really gone.
    QTRY_VERIFY(!question->property("visible").toBool());
    QVERIFY(!m_ui->controller()->isHandshakeRunning());
    QVERIFY(m_ui->isWindowEnabled());
    QVERIFY(!m_ui->controller()->isDeviceConnected());

    // Created after the cancelled round, so the single notice expected below belongs to the
    // confirmed upload.
    QSignalSpy notices(m_ui->controller(), &MainWindow::showNotice);
    QVERIFY(connectThroughDialog(QStringLiteral("uploadButton")));
    QTRY_VERIFY(question->property("opened").toBool());
    QVERIFY(m_ui->click(QStringLiteral("uploadConfirmButton")));
    // The lock has to be seen before the release. Otherwise the next wait could pass before the
    // connection has begun.
    QTRY_VERIFY(!m_ui->isWindowEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled(), kConnectTimeoutMs);
    QVERIFY(m_ui->controller()->isDeviceConnected());

    ConfigurationBlock onDevice;
    onDevice.readFrom(m_sim->configBlock());
    QCOMPARE(onDevice.name(2), QStringLiteral("Uploaded"));
    QTRY_COMPARE(notices.count(), 1);
    QVERIFY(notices.first().first().toString().startsWith(QStringLiteral("Configuration uploaded")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("noticeBar"))->isVisible());
}

void TestUiDevice::measurementPageDrivesTheDevice()
{
    // Shown before connecting: nothing starts until the controller releases the window.
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
    QVERIFY(!m_ui->viewModel()->isMeasurementBackendStarted());

    QVERIFY(connectThroughDialog(QStringLiteral("downloadButton")));
    QTRY_VERIFY(!m_ui->isWindowEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled(), kConnectTimeoutMs);
    QTRY_VERIFY(m_ui->viewModel()->isMeasurementBackendStarted());
    // The backend flag above is the program's view; the mode and the stream are the simulator's.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->mode(), DeviceSimulator::Mode::Measurement, 5000);
    QTRY_VERIFY(m_sim->isStreaming());

    // Measurement to calibration: the measurement stops before calibration mode starts.
    m_sim->clearTranscript();
    // The transcript was emptied just before, so frames from connecting and from starting the
    // measurement cannot be mistaken for those of the page change.
    QVERIFY(m_ui->click(QStringLiteral("menu_calibration.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("calibration.qml"));
    QVERIFY(m_ui->unlockCalibration());
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->isCalibrationMode(), 5000);
    const QList<QByteArray> commands = m_sim->receivedCommands();
    // With the idle rate at index 1 and this frame at 2, the order holds. If this frame is
    // missing, -1 makes the last comparison fail.
    const int back = lastIndexOf(commands, kBackOn);
    const int idleRate = lastIndexOf(commands, kIdleRate);
    QVERIFY2(idleRate >= 0, "the measurement was not stopped");
    QVERIFY(commands.indexOf(kStop) < idleRate);
    QVERIFY(idleRate < back);
    QVERIFY(m_ui->viewModel()->isCalibrationBackendStarted());
    QVERIFY(!m_ui->viewModel()->isMeasurementBackendStarted());
}

void TestUiDevice::disconnectAsksFirst()
{
    QVERIFY(connectThroughDialog(QStringLiteral("downloadButton")));
    QTRY_VERIFY(!m_ui->isWindowEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled(), kConnectTimeoutMs);
    QVERIFY(m_ui->controller()->isDeviceConnected());

    QObject* dialog = m_ui->find(QStringLiteral("disconnectDialog"));
    QVERIFY(m_ui->click(QStringLiteral("connectButton")));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(m_ui->click(QStringLiteral("disconnectCancelButton")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(m_ui->controller()->isDeviceConnected());

    QVERIFY(m_ui->click(QStringLiteral("connectButton")));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(m_ui->click(QStringLiteral("disconnectConfirmButton")));
    QTRY_VERIFY(!m_ui->controller()->isDeviceConnected());
    // The flag above could drop while the port stays open; this asks the simulator whether its
    // port was really let go.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isClientOpen(), 5000);
    QTRY_COMPARE(m_ui->find(QStringLiteral("connectButton"))->property("text").toString(), QStringLiteral("Connect"));
}

// The updates page names the firmware of the device that is connected: while the next device
// connects, the last one's version is not shown.
void TestUiDevice::nextDeviceNeverShowsTheLastOnesFirmware()
{
    QVERIFY(m_ui->click(QStringLiteral("menu_updates.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("updates.qml"));
    QQuickItem* firmwareText = m_ui->item(QStringLiteral("deviceFirmwareText"));
    QVERIFY(firmwareText);
    QVERIFY(connectThroughDialog(QStringLiteral("downloadButton")));
    // An enabled window alone is also the state before connecting, so the connected flag is asked
    // for in the same condition.
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled() && m_ui->controller()->isDeviceConnected(), kConnectTimeoutMs);
    QTRY_VERIFY(firmwareText->isVisible());
    QCOMPARE(firmwareText->property("text").toString(), QStringLiteral("Device firmware: 4.04"));
    m_ui->viewModel()->disconnectFromDevice();
    QTRY_VERIFY(!firmwareText->isVisible());

    QTemporaryDir linkDir;
    QVERIFY(linkDir.isValid());
    DeviceSimulator::Options options;
    // The page shows this number divided by a hundred: 402 becomes "4.02", against the first
    // simulator's "4.04".
    options.firmwareId = 402;
    options.linkPath = linkDir.filePath(QStringLiteral("ttyKORVEX1"));
    DeviceSimulator next(options);
    QVERIFY2(next.start(), qPrintable(next.errorString()));
    // Changed while the window is running: the next connect must reach the second simulator
    // without a rebuilt window.
    qputenv("KORVEX4_PORT", QFile::encodeName(next.portPath()));
    QStringList shown;
    // Notes the text only while it is visible, since an old version in a hidden item is not shown
    // to the user.
    const auto note = [&] {
        if (firmwareText->isVisible())
            shown << firmwareText->property("text").toString();
    };
    // Context for the two connections. It is destroyed before the list the lambda writes to, which
    // cuts the connections in time.
    QObject listener;
    connect(firmwareText, &QQuickItem::visibleChanged, &listener, note);
    // The text follows the page's view model, whose bindings run before this later connection.
    auto* updatesVM =
        qobject_cast<UpdatesVM*>(qvariant_cast<QObject*>(m_ui->item(QStringLiteral("updates.qml"))->property("viewModel")));
    QVERIFY(updatesVM);
    connect(updatesVM, &UpdatesVM::deviceFirmwareVersionChanged, &listener, note);

    QVERIFY(connectThroughDialog(QStringLiteral("downloadButton")));
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled() && m_ui->controller()->isDeviceConnected(), kConnectTimeoutMs);
    QTRY_VERIFY(firmwareText->isVisible());
    // Takes one last sample, in case the final text came without either signal firing afterwards.
    note();
    QCOMPARE(firmwareText->property("text").toString(), QStringLiteral("Device firmware: 4.02"));
    QVERIFY2(!shown.contains(QStringLiteral("Device firmware: 4.04")), qPrintable(shown.join(QLatin1String("; "))));
    // The second simulator is a local and ends with this function, before cleanup() runs, so the
    // link is closed here.
    m_ui->viewModel()->disconnectFromDevice();
    QTRY_VERIFY(!m_ui->controller()->isDeviceConnected());
}

QTEST_MAIN(TestUiDevice)
#include "tst_ui_device.moc"
