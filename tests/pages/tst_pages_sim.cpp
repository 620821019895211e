// The measurements page of the running program's objects (controller, provider, root
// document) against the device simulator on a pseudo-terminal: starting and stopping the
// measurement by navigation.
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kConnectTimeoutMs = 20000;
constexpr int kStreamTimeoutMs = 10000;
constexpr int kRateCode = 3;  // 100 samples per second

const QByteArray kStop = QByteArray::fromHex("010000000000");
const QByteArray kSettings = QByteArray::fromHex("000000000000");
const QByteArray kMeas = QByteArray::fromHex("000000000001");
const QByteArray kStart = QByteArray::fromHex("010000000001");

QByteArray rateFrame(int code)
{
    QByteArray frame = QByteArray::fromHex("040000000000");
    frame[5] = char(code);
    return frame;
}

// True when aExpected appears in aCommands in order (other frames may lie between).
bool containsInOrder(const QList<QByteArray>& aCommands, const QList<QByteArray>& aExpected)
{
    qsizetype next = 0;
    for (const QByteArray& command : aCommands) {
        if (next < aExpected.size() && command == aExpected.at(next))
            ++next;
    }
    return next == aExpected.size();
}

} // namespace

class tst_PagesSim : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_linkDir.isValid());
        DeviceSimulator::Options options;
        options.linkPath = m_linkDir.filePath(QStringLiteral("ttyKORVEX0"));
        m_device = std::make_unique<DeviceSimulator>(options);
        QVERIFY2(m_device->start(), qPrintable(m_device->errorString()));
        qputenv("KORVEX4_PORT", m_device->portPath().toLocal8Bit());

        m_harness = std::make_unique<PageHarness>();
        QVERIFY(m_harness->loadMainWindow());
    }
    void cleanup()
    {
        m_harness.reset();
        m_device.reset();
    }

    // Showing the page starts the measurement at the configured rate; leaving it returns the
    // device to its 20/s idle stream.
    void openingAndLeavingThePage()
    {
        connectDevice();
        if (QTest::currentTestFailed())
            return;
        m_device->clearTranscript();
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QTRY_VERIFY_WITH_TIMEOUT(containsInOrder(m_device->receivedCommands(),
                                                 {kStop, kSettings, rateFrame(kRateCode), kMeas, kStart}),
                                 kStreamTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->controller().isMeasurementRunning(), kStreamTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_device->rateHz(), 100, kStreamTimeoutMs);

        m_device->clearTranscript();
        QVERIFY(m_harness->navigateTo(QStringLiteral("recordNOX.qml")));
        QTRY_VERIFY_WITH_TIMEOUT(containsInOrder(m_device->receivedCommands(),
                                                 {kStop, kSettings, rateFrame(5), kMeas, kStart}),
                                 kStreamTimeoutMs);
        QVERIFY(!m_harness->controller().isMeasurementRunning());
    }

    // The firmware version is known only after connecting; the page shows it 2 s later.
    void pageShownWhileConnecting()
    {
        QVERIFY(m_harness->navigateTo(QStringLiteral("measurements.qml")));
        QQuickItem* page = m_harness->mainWindowPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* cover = PageHarness::item(page, QStringLiteral("notConnectedCover"));
        QObject* firmware = PageHarness::find(page, QStringLiteral("firmwareVersionText"));
        QVERIFY(cover && firmware);
        QVERIFY(cover->isVisible());
        QCOMPARE(firmware->property("text").toString(), QStringLiteral("0.00"));

        connectDevice();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!cover->isVisible());
        QCOMPARE(m_harness->controller().firmwareVersionText(), QStringLiteral("4.04"));
        QTRY_COMPARE_WITH_TIMEOUT(firmware->property("text").toString(), QStringLiteral("4.04"), kStreamTimeoutMs);
        // The page was already shown: the measurement starts once the window is released.
        QTRY_VERIFY_WITH_TIMEOUT(m_harness->controller().isMeasurementRunning(), kStreamTimeoutMs);
    }

private:
    void connectDevice()
    {
        MainWindow& controller = m_harness->controller();
        QSignalSpy configured(&controller, &MainWindow::configurationProcessingCompleted);
        controller.on_connect_comboBox_currentIndexChanged(1);
        QVERIFY(configured.wait(kConnectTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(controller.isDeviceConnected() && !controller.isHandshakeRunning(),
                                 kConnectTimeoutMs);

        // The downloaded configuration decides these; the tests want all four channels.
        SettingsManager& settings = m_harness->settings();
        settings.setFreq_sel(kRateCode);
        for (int n = 1; n <= 4; ++n)
            settings.setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
    }

    QTemporaryDir m_linkDir;
    std::unique_ptr<DeviceSimulator> m_device;
    std::unique_ptr<PageHarness> m_harness;
};

QTEST_MAIN(tst_PagesSim)
#include "tst_pages_sim.moc"
