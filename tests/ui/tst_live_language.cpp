// A long session in one window: every page opened at small, normal and large fonts, the
// language switched back and forth on the settings page and under the streaming measurements
// page with all channels plotted together. The pages are kept for the whole run, so each
// switch retranslates pages that are laid out but hidden; nothing may crash, warn or stay in
// the old language.

#include "ui/UiHarness.h"

#include "session/ConfigurationBlock.h"
#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kConnectTimeoutMs = 20000;

const char* const kPages[] = {"analogInputs.qml", "measurements.qml", "recordNOX.qml", "postProcessing.qml",
                              "appSettings.qml",  "updates.qml",      "about.qml",     "calibration.qml"};
const int kFontSizes[] = {80, 100, 150};

// One translated text per page (two on the measurements page, one of them in a statistics
// box), and the menu, which every page shares.
struct PageText
{
    const char* page;
    const char* item;
    const char* english;
    const char* turkish;
};
const PageText kTexts[] = {
    {"analogInputs.qml", "csjDisable1", "CSJ disable", "CSJ devre dışı"},
    {"measurements.qml", "saveToFileButton", "Save to File", "Dosyaya Kaydet"},
    {"measurements.qml", "valueLabel", "Value:", "Değer:"},
    {"recordNOX.qml", "enableRecordingBox", "Enable recording", "Kaydı etkinleştir"},
    {"postProcessing.qml", "removeCursorsButton", "Remove cursors", "İmleçleri kaldır"},
    {"appSettings.qml", "fontHint", "Font family takes full effect after restart",
     "Yazı tipi ailesi yeniden başlatmadan sonra tam olarak etkinleşir"},
    {"updates.qml", "updateFirmwareButton", "Update Firmware", "Yazılımı Güncelle"},
    {"calibration.qml", "adcOffsetButton", "ADC offset calibration", "ADC ofset kalibrasyonu"},
    {nullptr, "menu_measurements.qml_text", "Measurements", "Ölçümler"},
};

QString inLanguage(const PageText& aText, int aLanguage)
{
    return QString::fromUtf8(aLanguage == 1 ? aText.turkish : aText.english);
}

// Every warning, critical and fatal message logged while it exists, passed on as well.
class WarningRecorder
{
public:
    WarningRecorder() { s_previous = qInstallMessageHandler(&WarningRecorder::handle); }
    ~WarningRecorder() { qInstallMessageHandler(s_previous); }

    QStringList messages() const
    {
        QMutexLocker lock(&s_mutex);
        return s_messages;
    }

private:
    static void handle(QtMsgType aType, const QMessageLogContext& aContext, const QString& aMessage)
    {
        if (aType == QtWarningMsg || aType == QtCriticalMsg || aType == QtFatalMsg) {
            QMutexLocker lock(&s_mutex);
            s_messages << aMessage;
        }
        s_previous(aType, aContext, aMessage);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

} // namespace

class TestLiveLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void languageFollowsEverywhereInOneWindow_data();
    void languageFollowsEverywhereInOneWindow();

private:
    bool connectToSimulator();
    bool showPage(const QString& aPage);
    void settle();
    bool chooseLanguageOnSettingsPage(int aLanguage);
    bool switchLanguageFromAnyPage(int aLanguage);
    bool showAllChannelsStreaming();
    QString allTabText() const;
    QStringList staleTexts(const QString& aPage, int aLanguage) const;
    QStringList visitEveryPage(int aLanguage);

    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<UiHarness> m_ui;
};

void TestLiveLanguage::cleanup()
{
    if (m_ui && m_ui->controller()->isDeviceConnected())
        m_ui->controller()->disconnectFromDevice();
    m_ui.reset();
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
}

bool TestLiveLanguage::connectToSimulator()
{
    m_sim = std::make_unique<DeviceSimulator>();
    if (!m_sim->start())
        return false;
    // All four channels on: the statistics row holds its most boxes.
    ConfigurationBlock block;
    block.readFrom(m_sim->configBlock());
    block.setInteger(ConfigurationBlock::kEnableMaskSlot, 0x0F);
    m_sim->setConfigBlock(block.toBytes());
    qputenv("KORVEX4_PORT", QFile::encodeName(m_sim->portPath()));
    return true;
}

bool TestLiveLanguage::showPage(const QString& aPage)
{
    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, aPage));
    return QTest::qWaitFor([&] { return m_ui->currentPage() == aPage; });
}

// Two frames: the page is polished, laid out and drawn at least once.
void TestLiveLanguage::settle()
{
    QSignalSpy frame(m_ui->window(), &QQuickWindow::frameSwapped);
    for (int i = 0; i < 2; ++i) {
        m_ui->window()->update();
        frame.wait(1000);
    }
}

// As a user does it: open the selector and click the language's entry.
bool TestLiveLanguage::chooseLanguageOnSettingsPage(int aLanguage)
{
    if (!showPage(QStringLiteral("appSettings.qml")))
        return false;
    QQuickItem* page = m_ui->item(QStringLiteral("appSettings.qml"));
    QQuickItem* selector = m_ui->itemIn(page, QStringLiteral("languageSelector"));
    if (!m_ui->clickItem(selector))
        return false;
    auto* popup = selector->property("popup").value<QObject*>();
    if (!QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
        return false;
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* entry = nullptr;
    const bool built = QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, aLanguage));
        return entry != nullptr;
    });
    if (!built || !m_ui->clickItem(entry))
        return false;
    return QTest::qWaitFor([&] { return m_ui->settings()->appLanguage() == aLanguage; });
}

// The selector's handler without the clicks, from whatever page is shown, the way a loaded
// configuration file switches the language too.
bool TestLiveLanguage::switchLanguageFromAnyPage(int aLanguage)
{
    auto* settingsPage = m_ui->item(QStringLiteral("appSettings.qml"));
    auto* settingsViewModel = settingsPage ? settingsPage->property("viewModel").value<QObject*>() : nullptr;
    if (!settingsViewModel)
        return false;
    m_ui->settings()->setAppLanguage(aLanguage);
    return QMetaObject::invokeMethod(settingsViewModel, "requestToChangeLanguage");
}

// The measurements page in front, streaming, all channels in one plot.
bool TestLiveLanguage::showAllChannelsStreaming()
{
    if (!showPage(QStringLiteral("measurements.qml")))
        return false;
    if (!QTest::qWaitFor([this] { return m_sim->isStreaming(); }, 5000))
        return false;
    auto* tabs = m_ui->item(QStringLiteral("plotTabs"));
    QQuickItem* allTab = nullptr;
    QMetaObject::invokeMethod(tabs, "itemAt", Q_RETURN_ARG(QQuickItem*, allTab), Q_ARG(int, 4));
    if (!m_ui->clickItem(allTab) || !QTest::qWaitFor([tabs] { return tabs->property("currentIndex").toInt() == 4; }))
        return false;
    QQuickItem* value = m_ui->item(QStringLiteral("valueField"));
    return QTest::qWaitFor([value] { return !value->property("text").toString().isEmpty(); }, 10000);
}

QString TestLiveLanguage::allTabText() const
{
    QQuickItem* allTab = nullptr;
    QMetaObject::invokeMethod(m_ui->item(QStringLiteral("plotTabs")), "itemAt", Q_RETURN_ARG(QQuickItem*, allTab),
                              Q_ARG(int, 4));
    return allTab ? allTab->property("text").toString() : QString();
}

QStringList TestLiveLanguage::staleTexts(const QString& aPage, int aLanguage) const
{
    QStringList stale;
    for (const PageText& text : kTexts) {
        QQuickItem* item = nullptr;
        if (!text.page)
            item = m_ui->item(QLatin1String(text.item));
        else if (aPage == QLatin1String(text.page))
            item = m_ui->itemIn(m_ui->item(aPage), QLatin1String(text.item));
        else
            continue;
        const QString shown = item ? item->property("text").toString() : QStringLiteral("<missing>");
        if (shown != inLanguage(text, aLanguage))
            stale << QStringLiteral("%1 %2: \"%3\"").arg(aPage, QLatin1String(text.item), shown);
    }
    return stale;
}

// Each page at each font size, the largest last; returns the texts not in the language.
QStringList TestLiveLanguage::visitEveryPage(int aLanguage)
{
    QStringList stale;
    for (int size : kFontSizes) {
        m_ui->settings()->setUi_fontSizeMultiplier(size);
        for (const char* name : kPages) {
            const QString page = QString::fromLatin1(name);
            if (!showPage(page)) {
                stale << page + QStringLiteral(" not shown");
                continue;
            }
            settle();
            stale << staleTexts(page, aLanguage);
        }
    }
    return stale;
}

void TestLiveLanguage::languageFollowsEverywhereInOneWindow_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("disconnected") << false;
    QTest::newRow("streaming") << true;
}

void TestLiveLanguage::languageFollowsEverywhereInOneWindow()
{
    QFETCH(bool, connected);
    if (connected)
        QVERIFY2(connectToSimulator(), qPrintable(m_sim->errorString()));
    else
        qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");

    m_ui = std::make_unique<UiHarness>();
    m_ui->setLanguage(0);
    QVERIFY(m_ui->start());
    m_ui->window()->resize(1200, 719);
    QTRY_VERIFY(m_ui->window()->width() == 1200 && m_ui->window()->height() == 719);
    m_ui->settings()->setRecord_enable(true);
    // All four channels on: the statistics row holds its most boxes (the simulator's block
    // says the same when it is downloaded).
    for (int channel = 1; channel <= 4; ++channel)
        m_ui->settings()->setAin_enable(channel, true);
    if (connected) {
        QVERIFY(m_ui->click(QStringLiteral("connectButton")));
        QObject* dialog = m_ui->find(QStringLiteral("connectDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(m_ui->click(QStringLiteral("downloadButton")));
        QTRY_VERIFY(!m_ui->isWindowEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled(), kConnectTimeoutMs);
        QVERIFY(m_ui->controller()->isDeviceConnected());
    }

    const WarningRecorder warnings;
    QStringList stale;
    for (int round = 0; round < 2; ++round) {
        stale << visitEveryPage(0);
        QVERIFY(chooseLanguageOnSettingsPage(1));
        stale << visitEveryPage(1);
        QVERIFY(switchLanguageFromAnyPage(0));
        stale << staleTexts(m_ui->currentPage(), 0);
        if (!connected)
            continue;
        QVERIFY(showAllChannelsStreaming());
        for (int language : {1, 0}) {
            QVERIFY(switchLanguageFromAnyPage(language));
            // Still streaming into the page: statistics arrive after the switch as before it.
            QSignalSpy statistics(m_ui->controller(), &MainWindow::newStatisticsDataAvailable);
            QVERIFY(statistics.wait(5000));
            stale << staleTexts(QStringLiteral("measurements.qml"), language);
            QCOMPARE(allTabText(), QString::fromUtf8(language == 1 ? "Tümü" : "All"));
        }
    }
    QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(QLatin1Char('\n'))));
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestLiveLanguage)
#include "tst_live_language.moc"
