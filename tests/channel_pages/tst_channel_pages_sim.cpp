// The analog inputs and application settings pages against the device simulator on a
// pseudo-terminal, checked from the frames the device received: input type, range, gauge
// factor, downloads, tare, sampling rate, the language switch and the save to permanent memory.

#include "channel_pages/PageDriver.h"

#include "link/Protocol.h"
#include "link/serial_port.h"
#include "session/ConfigurationBlock.h"
#include "session/MainWindow.h"
#include "settings/NumberText.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kConnectTimeoutMs = 20000;
constexpr int kDeviceTimeoutMs = 10000;
constexpr quint8 kChannel1 = 0x01;

// The channel settings a language switch must leave alone.
const char* const kChannelSettings[] = {"ain_type_", "ain_range_", "rtd_type_", "bridge_type_", "strain_type_",
                                        "gauge_",    "traverse_",  "resistor_", "digital_filter_", "xmin_range_",
                                        "xmax_range_", "ymin_range_", "ymax_range_", "tare_status_", "ain_enable_"};

QVariantMap channelSettings(SettingsManager* aStore)
{
    QVariantMap values;
    for (int n = 1; n <= 4; ++n) {
        for (const char* prefix : kChannelSettings) {
            const QByteArray name = prefix + QByteArray::number(n);
            values.insert(QString::fromLatin1(name), aStore->property(name.constData()));
        }
        for (const char* part : {"_name", "_unit"}) {
            const QByteArray name = "an_in" + QByteArray::number(n) + part;
            values.insert(QString::fromLatin1(name), aStore->property(name.constData()));
        }
    }
    return values;
}

QList<QByteArray> framesOf(const QSignalSpy& aSpy)
{
    QList<QByteArray> frames;
    for (const QList<QVariant>& arguments : aSpy)
        frames << arguments.at(0).toByteArray();
    return frames;
}

// The received command frames without the link's keep-alive.
QList<QByteArray> withoutHeartbeat(const QList<QByteArray>& aFrames)
{
    QList<QByteArray> frames;
    for (const QByteArray& frame : aFrames) {
        if (quint8(frame.at(0)) != Protocol::WAKE)
            frames << frame;
    }
    return frames;
}

// The frames among aFrames that carry a number field of a channel to the device.
QList<QByteArray> numberFieldFrames(const QList<QByteArray>& aFrames)
{
    return PageDriver::withOpcode(aFrames, Protocol::GAUGE_FACTOR) + PageDriver::withOpcode(aFrames, Protocol::TRAVERSE)
           + PageDriver::withOpcode(aFrames, Protocol::RESISTOR);
}

// A floating-point slot of a configuration block as the device holds it.
float slotValue(const QByteArray& aBlock, int aSlot)
{
    ConfigurationBlock block;
    block.readFrom(aBlock);
    return block.floating(aSlot);
}

// A setting held as text, the page field that shows it and the configuration slot it travels in.
struct LongValue
{
    const char* setting;
    const char* field;
    int slot;
};

// Channel 1 a current input, channel 2 a strain gauge with a Poisson ratio: every number field
// below is shown.
const LongValue kLongValues[] = {
    {"resistor_1", "resistorField1", ConfigurationBlock::kResistorSlot},
    {"ymax_range_1", "yMaxField1", ConfigurationBlock::kYmaxSlot},
    {"xmin_range_1", "xMinField1", ConfigurationBlock::kXminSlot},
    {"gauge_2", "gaugeField2", ConfigurationBlock::kGaugeSlot + 1},
    {"traverse_2", "poissonField2", ConfigurationBlock::kTraverseSlot + 1},
};

} // namespace

class TestChannelPagesSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pickingBridgeAppliesItsDefaults_data();
    void pickingBridgeAppliesItsDefaults();
    void rangePickIsSentOnlyWhileConnected_data();
    void rangePickIsSentOnlyWhileConnected();
    void gaugeFactorIsSentForEveryKeystroke();
    void downloadedSubsettingsAreSentBack();
    void tareReadsCancelBeforeTheDeviceAnswers();
    void downloadedDecimalsShapeTheLiveValues();
    void samplingRateFourStoresCodeSix();
    void languageSwitchChangesNoSetting();
    void oneFlashDialogOnTheVisiblePage();
    void downloadedLongValuesAreKeptWhole();
    void longValuesFromAFileAreKeptWhole();

private:
    bool connectDevice();
    bool show(const QString& aPage);
    // Waits until the link has written everything handed to it, then forgets what the device
    // received so far.
    void settleAndClearTranscript();
    QList<QByteArray> received() const { return withoutHeartbeat(m_device->receivedCommands()); }

    std::unique_ptr<DeviceSimulator> m_device;
    std::unique_ptr<UiHarness> m_ui;
    std::unique_ptr<PageDriver> m_page;
};

void TestChannelPagesSim::init()
{
    m_device = std::make_unique<DeviceSimulator>();
    QVERIFY2(m_device->start(), qPrintable(m_device->errorString()));
    qputenv("KORVEX4_PORT", QFile::encodeName(m_device->portPath()));
    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    m_page = std::make_unique<PageDriver>(*m_ui);
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
}

void TestChannelPagesSim::cleanup()
{
    if (m_ui && m_ui->controller()->isDeviceConnected())
        m_ui->controller()->disconnectFromDevice();
    m_page.reset();
    m_ui.reset();
    if (m_device)
        m_device->stop();
    m_device.reset();
}

bool TestChannelPagesSim::connectDevice()
{
    MainWindow* controller = m_ui->controller();
    QSignalSpy configured(controller, &MainWindow::configurationProcessingCompleted);
    controller->on_connect_comboBox_currentIndexChanged(1);
    if (!configured.wait(kConnectTimeoutMs))
        return false;
    return QTest::qWaitFor(
        [&] { return controller->isDeviceConnected() && !controller->isHandshakeRunning() && m_ui->isWindowEnabled(); },
        kConnectTimeoutMs);
}

bool TestChannelPagesSim::show(const QString& aPage)
{
    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, aPage));
    return QTest::qWaitFor([&] { return m_ui->currentPage() == aPage; }, 3000);
}

void TestChannelPagesSim::settleAndClearTranscript()
{
    MainWindow* controller = m_ui->controller();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isHandshakeRunning() && controller->serialPort()->pendingTxBytes() == 0,
                             kDeviceTimeoutMs);
    // A marker frame that changes nothing: once it arrived, everything before it has too.
    const QByteArray marker = PageDriver::frame(Protocol::RANGE_SELECT, kChannel1,
                                                quint8(m_ui->settings()->ain_range_1()));
    emit controller->serial_write_buffer(marker);
    QTRY_VERIFY_WITH_TIMEOUT(m_device->receivedCommands().contains(marker), kDeviceTimeoutMs);
    m_device->clearTranscript();
}

void TestChannelPagesSim::pickingBridgeAppliesItsDefaults_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("disconnected") << false;
}

// Bridge sets its unit, ratiometric mode, the default scaling and its range list, and is sent
// only while connected; picked again, it leaves the scaling alone.
void TestChannelPagesSim::pickingBridgeAppliesItsDefaults()
{
    QFETCH(bool, connected);
    if (connected)
        QVERIFY(connectDevice());
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    store->setAin_type_1(0);
    store->setBridge_type_1(1);
    store->setXmax_range_1(QStringLiteral("10"));
    store->setYmax_range_1(QStringLiteral("500"));
    store->setAn_in1_unit(QStringLiteral("kg"));
    if (connected)
        settleAndClearTranscript();
    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);

    QVERIFY(m_page->pick(QStringLiteral("typeSelector1"), 2));
    QCOMPARE(store->ain_type_1(), 2);
    QCOMPARE(store->an_in1_unit(), QStringLiteral("mV/V"));
    QCOMPARE(m_page->text(QStringLiteral("unitField1")), QStringLiteral("mV/V"));
    QCOMPARE(store->bridge_type_1(), 0);
    QCOMPARE(m_page->displayText(QStringLiteral("bridgeSelector1")), QStringLiteral("Ratiometric"));
    const QStringList scaling = {store->xmin_range_1(), store->xmax_range_1(), store->ymin_range_1(),
                                 store->ymax_range_1()};
    QCOMPARE(scaling, QStringList({"0", "1", "0", "1"}));
    QCOMPARE(m_page->text(QStringLiteral("xMaxField1")), QStringLiteral("1"));
    const QStringList ranges = m_page->entries(QStringLiteral("rangeSelector1"));
    QCOMPARE(ranges.size(), 9);
    QCOMPARE(ranges.first(), QStringLiteral("\u00B10.2 mV/V [-0.200 ... 0.200] mV/V"));
    QCOMPARE(ranges.last(), QStringLiteral("\u00B12000 mV/V [-2000 ... 2000] mV/V"));

    const QByteArray inputType = PageDriver::frame(Protocol::INPUT_TYPE, kChannel1, 2);
    const QByteArray ratiometric = PageDriver::frame(Protocol::BRIDGE_TYPE, kChannel1, 0);
    // Bridge mode goes out on every change, connected or not.
    QCOMPARE(PageDriver::withOpcode(framesOf(sent), Protocol::BRIDGE_TYPE), QList<QByteArray>{ratiometric});
    QCOMPARE(PageDriver::withOpcode(framesOf(sent), Protocol::INPUT_TYPE).size(), connected ? 1 : 0);
    if (connected)
        QTRY_COMPARE_WITH_TIMEOUT(received(), QList<QByteArray>({ratiometric, inputType}), kDeviceTimeoutMs);

    store->setXmax_range_1(QStringLiteral("2"));
    store->setYmax_range_1(QStringLiteral("500"));
    store->setAn_in1_unit(QStringLiteral("N"));
    sent.clear();
    QVERIFY(m_page->pick(QStringLiteral("typeSelector1"), 2));
    QCOMPARE(store->xmax_range_1(), QStringLiteral("2"));
    QCOMPARE(store->ymax_range_1(), QStringLiteral("500"));
    QCOMPARE(store->an_in1_unit(), QStringLiteral("mV/V"));
    QCOMPARE(m_page->entries(QStringLiteral("rangeSelector1")).first(),
             QStringLiteral("\u00B10.2 mV/V [-50.0 ... 50.0] mV/V"));
    QCOMPARE(framesOf(sent), connected ? QList<QByteArray>{inputType} : QList<QByteArray>{});
}

void TestChannelPagesSim::rangePickIsSentOnlyWhileConnected_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("disconnected") << false;
}

void TestChannelPagesSim::rangePickIsSentOnlyWhileConnected()
{
    QFETCH(bool, connected);
    if (connected) {
        QVERIFY(connectDevice());
        settleAndClearTranscript();
    }
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);
    const int range = store->ain_range_1() == 3 ? 4 : 3;

    QVERIFY(m_page->pick(QStringLiteral("rangeSelector1"), range));
    QCOMPARE(store->ain_range_1(), range);
    const QByteArray rangeFrame = PageDriver::frame(Protocol::RANGE_SELECT, kChannel1, quint8(range));
    QCOMPARE(framesOf(sent), connected ? QList<QByteArray>{rangeFrame} : QList<QByteArray>{});
    if (connected) {
        QTRY_COMPARE_WITH_TIMEOUT(received(), QList<QByteArray>{rangeFrame}, kDeviceTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_device->configBlock().mid(8 * 4, 1).at(0), char(range), kDeviceTimeoutMs);
    }
}

// Clearing the field sends 0, then each of the four characters of 12.5 its own frame; a comma
// cannot be typed; every change rebuilds the range list.
void TestChannelPagesSim::gaugeFactorIsSentForEveryKeystroke()
{
    QVERIFY(connectDevice());
    SettingsManager* store = m_ui->settings();
    store->setAin_enable_1(true);
    store->setAin_type_1(2);
    store->setBridge_type_1(1);
    store->setStrain_type_1(0);
    store->setGauge_1(QStringLiteral("2"));
    store->setAn_in1_unit(QStringLiteral("uE"));
    settleAndClearTranscript();

    QVERIFY(m_page->type(QStringLiteral("gaugeField1"), QStringLiteral("12.5"), true));
    QVERIFY(m_page->type(QStringLiteral("gaugeField1"), QStringLiteral(","), false));
    QCOMPARE(m_page->text(QStringLiteral("gaugeField1")), QStringLiteral("12.5"));
    QCOMPARE(store->gauge_1(), QStringLiteral("12.5"));

    QList<QByteArray> expected;
    for (float value : {0.0f, 1.0f, 12.0f, 12.0f, 12.5f})
        expected << PageDriver::floatFrame(Protocol::GAUGE_FACTOR, kChannel1, value);
    QTRY_COMPARE_WITH_TIMEOUT(PageDriver::withOpcode(received(), Protocol::GAUGE_FACTOR), expected, kDeviceTimeoutMs);
    QCOMPARE(expected.last(), QByteArray::fromHex("140100004841"));
    QCOMPARE(m_page->entries(QStringLiteral("rangeSelector1")),
             m_ui->controller()->set_range_newGUI(1, 2));
    QCOMPARE(m_page->entries(QStringLiteral("rangeSelector1")).first(), QStringLiteral("\u00B1 64 uE"));
}

// A download that changes the bridge mode and the connection type makes the page send both
// back; the input type it changes is shown, not sent, and the scaling stays as downloaded.
void TestChannelPagesSim::downloadedSubsettingsAreSentBack()
{
    ConfigurationBlock block;
    block.readFrom(m_device->configBlock());
    block.setInteger(0, 2);   // channel 1: bridge
    block.setInteger(12, 1);  // strain gauge
    block.setInteger(16, 3);  // half bridge, bending
    block.setFloating(166, 250.0f);
    m_device->setConfigBlock(block.toBytes());
    SettingsManager* store = m_ui->settings();
    QCOMPARE(store->bridge_type_1(), 0);

    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);
    QVERIFY(connectDevice());
    QCOMPARE(store->ain_type_1(), 2);
    QCOMPARE(store->strain_type_1(), 3);
    QCOMPARE(store->ymax_range_1(), QStringLiteral("250"));
    QCOMPARE(m_page->currentIndex(QStringLiteral("typeSelector1")), 2);
    QCOMPARE(m_page->currentIndex(QStringLiteral("strainSelector1")), 3);

    // The frames go out while the download is applied; the controller then clears the link's
    // command queue, so the device, which reported these values itself, may not see them again.
    const QList<QByteArray> frames = framesOf(sent);
    QCOMPARE(PageDriver::withOpcode(frames, Protocol::BRIDGE_TYPE),
             QList<QByteArray>{PageDriver::frame(Protocol::BRIDGE_TYPE, kChannel1, 1)});
    QCOMPARE(PageDriver::withOpcode(frames, Protocol::STRAIN_TYPE),
             QList<QByteArray>{PageDriver::frame(Protocol::STRAIN_TYPE, kChannel1, 3)});
    QVERIFY(PageDriver::withOpcode(frames, Protocol::INPUT_TYPE).isEmpty());
    QVERIFY(PageDriver::withOpcode(m_device->receivedCommands(), Protocol::INPUT_TYPE).isEmpty());
    QCOMPARE(m_page->entries(QStringLiteral("rangeSelector1")), m_ui->controller()->set_range_newGUI(1, 2));
}

// The button reads "Cancel Tare" as soon as it is clicked; the window stays locked until the
// configuration read-back of the tare arrives.
void TestChannelPagesSim::tareReadsCancelBeforeTheDeviceAnswers()
{
    const QString button = QStringLiteral("tareButton1");
    QVERIFY(!m_ui->item(button)->isEnabled());
    QVERIFY(connectDevice());
    m_ui->settings()->setAin_enable_1(true);
    QTRY_VERIFY(m_ui->item(button)->isEnabled());
    QCOMPARE(m_page->text(button), QStringLiteral("Tare"));
    settleAndClearTranscript();

    QVERIFY(m_ui->click(button));
    QCOMPARE(m_page->text(button), QStringLiteral("Cancel Tare"));
    QVERIFY(m_ui->settings()->tare_status_1());
    QVERIFY(!m_ui->isWindowEnabled());
    QCOMPARE(m_page->text(QStringLiteral("overlayText")), QStringLiteral("Tare operation in progress..."));

    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled(), kConnectTimeoutMs);
    QCOMPARE(m_page->text(button), QStringLiteral("Cancel Tare"));
    const QList<QByteArray> frames = received();
    const QList<QByteArray> sequence = {QByteArray::fromHex("010000000000"), QByteArray::fromHex("120100000001"),
                                        QByteArray::fromHex("000000000000"), QByteArray::fromHex("310000000000")};
    QVERIFY2(frames.mid(0, 4) == sequence, qPrintable(QString::fromLatin1(frames.mid(0, 4).join(' ').toHex(' '))));
    QTRY_VERIFY_WITH_TIMEOUT(m_device->isStreaming(), kDeviceTimeoutMs);
    QCOMPARE(m_device->configBlock().at(20 * 4), char(1));
}

// The decimals the device holds are used for the live values as soon as they are downloaded.
void TestChannelPagesSim::downloadedDecimalsShapeTheLiveValues()
{
    ConfigurationBlock block;
    block.readFrom(m_device->configBlock());
    block.setInteger(76, 3);
    m_device->setConfigBlock(block.toBytes());
    QCOMPARE(int(m_ui->controller()->significantDigits()), 4);

    QVERIFY(connectDevice());
    QCOMPARE(m_ui->settings()->significant_digit(), 3);
    QCOMPARE(int(m_ui->controller()->significantDigits()), 3);
    const QRegularExpression threeDecimals(QStringLiteral("^-?\\d+\\.\\d{3}$"));
    QTRY_VERIFY_WITH_TIMEOUT(threeDecimals.match(m_page->text(QStringLiteral("valueField1"))).hasMatch(),
                             kDeviceTimeoutMs);
}

// Code 6 is stored and sent; the device streams at 4 per second; the filters turn off.
void TestChannelPagesSim::samplingRateFourStoresCodeSix()
{
    QVERIFY(connectDevice());
    QVERIFY(show(QStringLiteral("appSettings.qml")));
    settleAndClearTranscript();

    QVERIFY(m_page->pick(QStringLiteral("samplingRateSelector"), 6));
    QCOMPARE(m_ui->settings()->freq_sel(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(received(), QList<QByteArray>{QByteArray::fromHex("040000000006")}, kDeviceTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_device->rateHz(), 4, kDeviceTimeoutMs);

    m_ui->controller()->disconnectFromDevice();
    QTRY_VERIFY(!m_ui->controller()->isDeviceConnected());
    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);
    QVERIFY(m_page->pick(QStringLiteral("samplingRateSelector"), 3));
    QCOMPARE(m_ui->settings()->freq_sel(), 3);
    QVERIFY(m_page->pick(QStringLiteral("sensorExcitationSelector"), 1));
    QCOMPARE(m_ui->settings()->sensor_V(), 1);
    QCOMPARE(sent.count(), 0);
    QVERIFY(!m_ui->item(QStringLiteral("saveToPermanentMemoryButton"))->isEnabled());
}

// Every selector that gets new texts keeps its choice; the theme, the filters and every
// channel setting stay, and the device receives nothing.
void TestChannelPagesSim::languageSwitchChangesNoSetting()
{
    QVERIFY(connectDevice());
    SettingsManager* store = m_ui->settings();
    store->setUi_themeIndex(1);
    store->setAin_enable_1(true);
    store->setAin_type_1(2);
    store->setBridge_type_1(1);
    store->setStrain_type_1(4);
    store->setAin_type_2(4);
    store->setRtd_type_2(2);
    for (int n = 1; n <= 4; ++n)
        store->setProperty(qPrintable(QStringLiteral("digital_filter_%1").arg(n)), n % 4);
    QVERIFY(show(QStringLiteral("measurements.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->controller()->isMeasurementRunning(), kDeviceTimeoutMs);
    QVERIFY(show(QStringLiteral("appSettings.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_ui->controller()->isMeasurementRunning(), kDeviceTimeoutMs);
    settleAndClearTranscript();
    const QVariantMap before = channelSettings(store);
    QObject* filter2 = PageDriver::itemIn(m_ui->item(QStringLiteral("statisticsBox2")), QStringLiteral("filterSelector"));
    QVERIFY(filter2);
    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);

    QVERIFY(m_page->pick(QStringLiteral("languageSelector"), 1));
    QCOMPARE(store->appLanguage(), 1);
    QCOMPARE(m_ui->find(QStringLiteral("menu_measurements.qml_text"))->property("text").toString(),
             QStringLiteral("\u00D6l\u00E7\u00FCmler"));
    QCOMPARE(store->ui_themeIndex(), 1);
    QCOMPARE(m_page->currentIndex(QStringLiteral("themeSelector")), 1);
    QVERIFY(m_page->displayText(QStringLiteral("themeSelector")) != QStringLiteral("Light"));
    QCOMPARE(channelSettings(store), before);
    QCOMPARE(filter2->property("currentIndex").toInt(), 2);
    QVERIFY(filter2->property("displayText").toString() != QStringLiteral("FIR Low Pass"));
    QCOMPARE(m_page->currentIndex(QStringLiteral("typeSelector1")), 2);
    QCOMPARE(m_page->displayText(QStringLiteral("typeSelector1")), QStringLiteral("K\u00F6pr\u00FC"));
    QCOMPARE(m_page->currentIndex(QStringLiteral("strainSelector1")), 4);
    QCOMPARE(m_page->currentIndex(QStringLiteral("subtypeSelector2")), 2);
    QCOMPARE(framesOf(sent), QList<QByteArray>{});

    QVERIFY(m_page->pick(QStringLiteral("languageSelector"), 0));
    QCOMPARE(m_page->displayText(QStringLiteral("themeSelector")), QStringLiteral("Light"));
    QCOMPARE(filter2->property("displayText").toString(), QStringLiteral("FIR Low Pass"));
    QCOMPARE(channelSettings(store), before);
    QCOMPARE(framesOf(sent), QList<QByteArray>{});

    // What reached the device since: only the marker that follows.
    settleAndClearTranscript();
}

// A save gives one dialog, on the page that is shown, after the device confirmed it.
void TestChannelPagesSim::oneFlashDialogOnTheVisiblePage()
{
    QVERIFY(connectDevice());
    QVERIFY(show(QStringLiteral("appSettings.qml")));
    QQuickItem* analogPage = m_ui->item(QStringLiteral("analogInputs.qml"));
    QQuickItem* settingsPage = m_ui->item(QStringLiteral("appSettings.qml"));
    QVERIFY(analogPage && settingsPage);
    QObject* analogDialog = analogPage->findChild<QObject*>(QStringLiteral("flashWriteDialog"));
    QObject* settingsDialog = settingsPage->findChild<QObject*>(QStringLiteral("flashWriteDialog"));
    QVERIFY(analogDialog && settingsDialog);
    settleAndClearTranscript();
    QSignalSpy completed(m_ui->controller(), &MainWindow::flashWriteCompleted);

    QVERIFY(m_ui->clickItem(PageDriver::itemIn(settingsPage, QStringLiteral("saveToPermanentMemoryButton"))));
    QVERIFY(completed.wait(kConnectTimeoutMs));
    QTRY_VERIFY(settingsDialog->property("opened").toBool());
    QVERIFY(!analogDialog->property("visible").toBool());
    QVERIFY(received().contains(QByteArray::fromHex("310000000002")));
    QCOMPARE(m_device->permanentConfigBlock(), m_device->configBlock());

    auto* dialogContent = settingsDialog->property("contentItem").value<QQuickItem*>();
    QVERIFY(m_ui->clickItem(PageDriver::itemIn(dialogContent, QStringLiteral("flashWriteDialogOkButton"))));
    QTRY_VERIFY(!settingsDialog->property("visible").toBool());
}

// Numbers the device holds that do not fit their fields are shown whole, never sent back, and
// a save to permanent memory writes them into the device unchanged.
void TestChannelPagesSim::downloadedLongValuesAreKeptWhole()
{
    const float values[] = {1234567.0f, -1.2345678e-05f, 0.000123456789f, 2.0512345f, 0.285f};
    ConfigurationBlock block;
    block.readFrom(m_device->configBlock());
    block.setInteger(ConfigurationBlock::kEnableMaskSlot, 0x3);
    block.setInteger(0, 1);   // channel 1: current
    block.setInteger(1, 2);   // channel 2: bridge
    block.setInteger(13, 1);  // strain gauge
    block.setInteger(17, 2);  // a connection type with a Poisson ratio
    for (int i = 0; i < 5; ++i)
        block.setFloating(kLongValues[i].slot, values[i]);
    m_device->setConfigBlock(block.toBytes());

    SettingsManager* store = m_ui->settings();
    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);
    QVERIFY(connectDevice());
    QCOMPARE(store->resistor_1(), QStringLiteral("1234567"));
    QCOMPARE(store->traverse_2(), QStringLiteral("0.285"));
    for (int i = 0; i < 5; ++i) {
        const QString stored = store->property(kLongValues[i].setting).toString();
        QVERIFY2(NumberText::toFloat(stored) == values[i], kLongValues[i].setting);
        QCOMPARE(m_page->text(QString::fromLatin1(kLongValues[i].field)), stored);
    }
    // Longer than the fields take from the keyboard.
    QVERIFY(store->traverse_2().size() > 4 && store->gauge_2().size() > 4);
    QVERIFY(store->ymax_range_1().size() > 10 && store->xmin_range_1().size() > 10);
    QCOMPARE(numberFieldFrames(framesOf(sent)), QList<QByteArray>{});

    QSignalSpy completed(m_ui->controller(), &MainWindow::flashWriteCompleted);
    m_ui->controller()->on_write_flash_pushButton_clicked();
    QVERIFY(completed.wait(kConnectTimeoutMs));
    for (int i = 0; i < 5; ++i)
        QVERIFY2(slotValue(m_device->permanentConfigBlock(), kLongValues[i].slot) == values[i],
                 kLongValues[i].setting);
    QCOMPARE(numberFieldFrames(framesOf(sent)), QList<QByteArray>{});
    QCOMPARE(store->traverse_2(), QStringLiteral("0.285"));
}

// A configuration file's texts stay as written, whatever their length; the upload carries their
// exact numbers, no field sends its own command, and the file's decimals apply at once.
void TestChannelPagesSim::longValuesFromAFileAreKeptWhole()
{
    const QString texts[] = {QStringLiteral("12345.67891"), QStringLiteral("-0.00012345678"),
                             QStringLiteral("0.000123456789"), QStringLiteral("2.0512345"), QStringLiteral("0.285")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.ini"));
    {
        SettingsManager file(path);
        file.setAin_enable_1(true);
        file.setAin_enable_2(true);
        file.setAin_type_1(1);
        file.setAin_type_2(2);
        file.setBridge_type_2(1);
        file.setStrain_type_2(2);
        file.setSignificant_digit(6);
        file.setFreq_sel(m_ui->settings()->freq_sel());
        for (int i = 0; i < 5; ++i)
            file.setProperty(kLongValues[i].setting, texts[i]);
        file.saveToFile(path);
    }
    QVERIFY(connectDevice());
    settleAndClearTranscript();
    QCOMPARE(int(m_ui->controller()->significantDigits()), 4);
    SettingsManager* store = m_ui->settings();
    QSignalSpy sent(m_ui->controller(), &MainWindow::serial_write_buffer);

    m_ui->controller()->loadConfigurationFromFile_newGUI(path);
    QCOMPARE(int(m_ui->controller()->significantDigits()), 6);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(store->property(kLongValues[i].setting).toString(), texts[i]);
        QCOMPARE(m_page->text(QString::fromLatin1(kLongValues[i].field)), texts[i]);
    }
    QCOMPARE(numberFieldFrames(framesOf(sent)), QList<QByteArray>{});
    for (int i = 0; i < 5; ++i) {
        const float expected = NumberText::toFloat(texts[i]);
        QTRY_VERIFY2_WITH_TIMEOUT(slotValue(m_device->configBlock(), kLongValues[i].slot) == expected,
                                  kLongValues[i].setting, kDeviceTimeoutMs);
    }
    QCOMPARE(numberFieldFrames(received()), QList<QByteArray>{});
}

QTEST_MAIN(TestChannelPagesSim)
#include "tst_channel_pages_sim.moc"
