// The alarms in the window, clicked and typed as a user does: rules made, refused with their
// reason, switched off and kept with the application's settings; recording on trigger; and on
// the measurements page a raised alarm's coloured box and its line until cleared and
// acknowledged, and a note that becomes an event. KORVEX4_ALARM_SCREENSHOTS names a folder
// for pictures of the pages.
#include "pages/PageHarness.h"

#include "platform/AppPaths.h"
#include "plot/CustomPlotItem.h"
#include "session/AlarmLines.h"
#include "session/AlarmMonitor.h"
#include "session/AlarmSetup.h"
#include "session/MainWindow.h"
#include "session/MeasurementRun.h"
#include "settings/SettingsManager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

void typeInto(QQuickWindow& aWindow, QQuickItem* aField, const QString& aText)
{
    // A page that has just been resized may still be placing its items: click until the field
    // has the focus, as a user would.
    for (int attempt = 0; attempt < 10 && !aField->hasActiveFocus(); ++attempt) {
        QTest::mouseClick(&aWindow, Qt::LeftButton, Qt::NoModifier,
                          aField->mapToScene(QPointF(aField->width() / 2, aField->height() / 2)).toPoint());
        if (QTest::qWaitFor([&] { return aField->hasActiveFocus(); }, 100))
            break;
    }
    QVERIFY2(aField->hasActiveFocus(), qPrintable(aField->objectName()));
    aField->setProperty("text", QString());
    for (const QChar c : aText)
        QTest::keyClick(&aWindow, c.toLatin1());
}

void click(QQuickWindow& aWindow, QQuickItem* aItem)
{
    QTest::mouseClick(&aWindow, Qt::LeftButton, Qt::NoModifier,
                      aItem->mapToScene(QPointF(aItem->width() / 2, aItem->height() / 2)).toPoint());
}

// The recording page in a window tall enough to show its alarm section without scrolling.
QQuickItem* loadRecordingPage(PageHarness& aHarness)
{
    QQuickItem* page = aHarness.loadPage(QStringLiteral("recordNOX.qml"));
    if (page) {
        aHarness.window().resize(1600, 1400);
        page->setSize(QSizeF(1600, 1400));
        // The window takes its new size through the event loop.
        if (!QTest::qWaitFor([&] { return aHarness.window().height() == 1400; }))
            return nullptr;
    }
    return page;
}

void screenshot(QQuickWindow& aWindow, const QString& aName)
{
    const QString folder = qEnvironmentVariable("KORVEX4_ALARM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200);
    aWindow.grabWindow().save(folder + QLatin1Char('/') + aName);
}

} // namespace

class TestAlarmPages : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(AppPaths::settingsFile());
        m_harness = std::make_unique<PageHarness>();
    }
    void cleanup() { m_harness.reset(); }

    void rulesAreMadeListedAndSwitchedOff()
    {
        QQuickItem* page = loadRecordingPage(*m_harness);
        QVERIFY(page);
        QQuickWindow& window = m_harness->window();
        QQuickItem* field = PageHarness::item(page, QStringLiteral("alarmRuleField"));
        QQuickItem* add = PageHarness::item(page, QStringLiteral("addAlarmRuleButton"));
        QQuickItem* error = PageHarness::item(page, QStringLiteral("alarmRuleError"));
        QVERIFY(field && add && error);

        // A rule that cannot be read stays in its field, with the part it could not read.
        typeInto(window, field, QStringLiteral("1 > 0.9 for 100"));
        click(window, add);
        QVERIFY(error->isVisible());
        QVERIFY2(error->property("text").toString().contains(QStringLiteral("\"100\"")),
                 qPrintable(error->property("text").toString()));
        QCOMPARE(field->property("text").toString(), QStringLiteral("1 > 0.9 for 100"));
        QVERIFY(m_harness->controller().alarmSetup()->alarms().isEmpty());

        typeInto(window, field, QStringLiteral("1 > 0.9 for 100ms"));
        click(window, add);
        QVERIFY(!error->isVisible());
        typeInto(window, field, QStringLiteral("3 < -20"));
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(m_harness->controller().alarmSetup()->alarms().size(), 2);
        QTRY_VERIFY(PageHarness::item(page, QStringLiteral("alarmRuleEnabled1")));
        QQuickItem* second = PageHarness::item(page, QStringLiteral("alarmRuleEnabled1"));
        QCOMPARE(second->property("text").toString(), QStringLiteral("3 < -20"));
        screenshot(window, QStringLiteral("recording_alarms.png"));

        // Switched off: listed, saved, not checked.
        click(window, second);
        QVERIFY(!m_harness->controller().alarmSetup()->alarms()[1].enabled);
        QCOMPARE(m_harness->controller().alarms()->alarmRules().size(), 1);

        // Not in a saved device configuration.
        QTemporaryDir dir;
        m_harness->controller().saveConfigurationToFile(dir.filePath(QStringLiteral("bench.ini")));
        QFile configuration(dir.filePath(QStringLiteral("bench.ini")));
        QVERIFY(configuration.open(QIODevice::ReadOnly));
        const QByteArray saved = configuration.readAll();
        QVERIFY(!saved.isEmpty());
        QVERIFY(!saved.contains("alarms") && !saved.contains("0.9"));

        // Kept with the application's settings, and not lost when the settings store saves its own.
        m_harness->settings().setSignificant_digit(3);
        m_harness->settings().saveSettings();
        m_harness.reset();
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("alarms/rules")).toStringList(),
                 (QStringList{"1 > 0.9 for 100ms", "3 < -20"}));
        m_harness = std::make_unique<PageHarness>();
        QCOMPARE(m_harness->controller().alarmSetup()->alarms().size(), 2);
        QCOMPARE(m_harness->controller().alarms()->alarmRules().size(), 1);
        QCOMPARE(m_harness->controller().alarms()->alarmRules()[0].text(), QStringLiteral("1 > 0.9 for 100ms"));
    }

    void recordingOnTriggerArmsInsteadOfRecording()
    {
        QQuickItem* page = loadRecordingPage(*m_harness);
        QVERIFY(page);
        QQuickWindow& window = m_harness->window();
        MainWindow& controller = m_harness->controller();
        click(window, PageHarness::item(page, QStringLiteral("recordingOnTrigger")));
        QVERIFY(controller.alarmSetup()->recordsOnTrigger());
        // Without a trigger rule "Save to File" says what is missing instead of doing nothing.
        QSignalSpy warnings(&controller, &MainWindow::showWarningMessage);
        controller.onSaveFilePushButtonClicked(QString());
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0][1].toString().contains(QStringLiteral("trigger rule")));
        QVERIFY(!controller.isRecordingInProgress());
        QQuickItem* trigger = PageHarness::item(page, QStringLiteral("triggerRuleField"));
        typeInto(window, trigger, QStringLiteral("2 rises 5"));
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(controller.alarmSetup()->triggerText(), QStringLiteral("2 rises 5"));
        typeInto(window, PageHarness::item(page, QStringLiteral("preSecondsField")), QStringLiteral("2.5"));
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(controller.alarmSetup()->captureOptions().preSeconds, 2.5);
        screenshot(window, QStringLiteral("recording_trigger.png"));

        // "Save to File" now arms: no file until the trigger fires.
        controller.setRecordingFolder(QDir::tempPath());
        m_harness->settings().setSave_ain2_enable(true);
        m_harness->settings().setAin_enable_2(true);
        controller.onSaveFilePushButtonClicked(QString());
        QVERIFY(controller.isRecordingInProgress());
        QVERIFY(controller.alarms()->capture()->isArmed());
        QVERIFY(controller.measurementRun()->isOn());
        QVERIFY(controller.recordingFilePath().isEmpty());
        controller.onStopSavePushButtonClicked();
        QVERIFY(!controller.isRecordingInProgress());
        QVERIFY(!controller.alarms()->capture()->isArmed());
        QVERIFY(!controller.measurementRun()->isOn());
    }

    void raisedAlarmColoursItsBoxUntilClearedAndAcknowledged()
    {
        SettingsManager& settings = m_harness->settings();
        for (int n = 1; n <= 4; ++n)
            settings.setProperty(qPrintable(QStringLiteral("ain_enable_%1").arg(n)), true);
        MainWindow& controller = m_harness->controller();
        controller.setIsDeviceConnected(true);
        QVERIFY(controller.alarmSetup()->addAlarm(QStringLiteral("2 > 1.5")).isEmpty());
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* box2 = PageHarness::item(page, QStringLiteral("statisticsBox2"));
        QVERIFY(box2);
        QVERIFY(!box2->property("alarmed").toBool());

        AlarmMonitor* monitor = controller.alarms();
        const double t0 = 1767555303.0;
        monitor->onSample(t0, {0.0f, 1.0f, 0.0f, 0.0f}, 10);
        monitor->onSample(t0 + 0.1, {0.0f, 2.0f, 0.0f, 0.0f}, 10);
        monitor->onSample(t0 + 0.2, {0.0f, 2.5f, 0.0f, 0.0f}, 10);
        QTRY_VERIFY(box2->property("alarmed").toBool());
        QTRY_VERIFY(PageHarness::item(page, QStringLiteral("alarmLine0")));
        // The rule's level on its channel's plot and on the plot of all four; the event marked there.
        auto* plot1 = qobject_cast<CustomPlotItem*>(PageHarness::item(page, QStringLiteral("plotCh1")));
        auto* plot2 = qobject_cast<CustomPlotItem*>(PageHarness::item(page, QStringLiteral("plotCh2")));
        auto* plotAll = qobject_cast<CustomPlotItem*>(PageHarness::item(page, QStringLiteral("plotAll")));
        QVERIFY(plot1 && plot2 && plotAll);
        QCOMPARE(plot1->markers().levelCount(), 0);
        QCOMPARE(plot2->markers().levelCount(), 1);
        QCOMPARE(plotAll->markers().levelCount(), 1);
        QCOMPARE(plot1->markers().eventCount(), 0);
        QCOMPARE(plot2->markers().eventCount(), 1);
        QCOMPARE(plotAll->markers().eventCount(), 1);
        screenshot(m_harness->window(), QStringLiteral("measurements_alarm.png"));

        // Cleared: the box is plain again, the line stays until acknowledged.
        monitor->onSample(t0 + 0.3, {0.0f, 1.0f, 0.0f, 0.0f}, 10);
        QTRY_VERIFY(!box2->property("alarmed").toBool());
        const QList<AlarmLines::Line> lines = controller.alarmLines()->lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].cleared);
        QCOMPARE(lines[0].worst, 2.5);
        QQuickItem* acknowledge = PageHarness::item(page, QStringLiteral("acknowledgeAlarm0"));
        QVERIFY(acknowledge);
        click(m_harness->window(), acknowledge);
        QVERIFY(controller.alarmLines()->lines().isEmpty());

        // Acknowledged while raised: the line goes when the alarm clears.
        monitor->onSample(t0 + 0.4, {0.0f, 3.0f, 0.0f, 0.0f}, 10);
        QCOMPARE(controller.alarmLines()->lines().size(), 1);
        controller.alarmLines()->acknowledge(0);
        QCOMPARE(controller.alarmLines()->lines().size(), 1);
        monitor->onSample(t0 + 0.5, {0.0f, 0.0f, 0.0f, 0.0f}, 10);
        QVERIFY(controller.alarmLines()->lines().isEmpty());

        // An alarm that comes and goes keeps one line, which counts its raisings.
        for (int i = 0; i < 5; ++i) {
            monitor->onSample(t0 + 1.0 + i * 0.2, {0.0f, 2.0f, 0.0f, 0.0f}, 10);
            monitor->onSample(t0 + 1.1 + i * 0.2, {0.0f, 1.0f, 0.0f, 0.0f}, 10);
        }
        QCOMPARE(controller.alarmLines()->lines().size(), 1);
        QCOMPARE(controller.alarmLines()->lines()[0].raisedCount, 5);
        QVERIFY(controller.alarmLines()->lines()[0].cleared);
        QTRY_VERIFY(PageHarness::item(page, QStringLiteral("alarmLine0")));
        QVERIFY(!PageHarness::item(page, QStringLiteral("alarmLine1")));
    }

    void noteWhileRecordingIsAnEvent()
    {
        MainWindow& controller = m_harness->controller();
        controller.setIsDeviceConnected(true);
        controller.setIsRecordingInProgress(true);
        QQuickItem* page = m_harness->loadPage(QStringLiteral("measurements.qml"));
        QVERIFY(page);
        QQuickItem* field = PageHarness::item(page, QStringLiteral("eventNoteField"));
        QQuickItem* add = PageHarness::item(page, QStringLiteral("addNoteButton"));
        QVERIFY(field && add);
        QTRY_VERIFY(field->isVisible());
        QSignalSpy events(controller.alarms(), &AlarmMonitor::eventOccurred);
        typeInto(m_harness->window(), field, QStringLiteral("valve opened"));
        click(m_harness->window(), add);
        QCOMPARE(events.size(), 1);
        const AlarmEvent note = events[0][0].value<AlarmEvent>();
        QCOMPARE(note.kind, AlarmEvent::Kind::Note);
        QCOMPARE(note.text, QStringLiteral("valve opened"));
        QCOMPARE(field->property("text").toString(), QString());
    }

private:
    std::unique_ptr<PageHarness> m_harness;
};

QTEST_MAIN(TestAlarmPages)
#include "tst_alarm_pages.moc"
