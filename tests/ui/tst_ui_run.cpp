// A run in the window against the device simulator on a pseudo-terminal: a recording goes on
// behind the other pages (one of them reading a multi-part recording), through a long unplug,
// and ends with its reason when the device comes back with another configuration. Each case
// is a ctest entry of its own, so the long one runs beside the others.

#include "ui/UiHarness.h"

#include "link/DeviceSeeker.h"
#include "record/RecordCsv.h"
#include "session/ConfigurationBlock.h"
#include "session/CsvRecorder.h"
#include "session/MainWindow.h"
#include "session/RecordingReport.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"
#include "viewmodels/MainWindowVM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QUrl>
#include <QApplication>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {
// Longest wait for a connect to release the window again.
constexpr int kConnectTimeoutMs = 20000;

// A recording of two parts as the recorder writes them, big enough to keep the loader busy.
QStringList writeMultiPartRecording(const QString& aFolder, int aRowsPerPart)
{
    QStringList paths;
    const QDateTime start(QDate(2026, 7, 21), QTime(16, 50, 14));
    // Row numbers run on across the parts, so the second file continues where the first one ends.
    for (int part = 0; part < 2; ++part) {
        const QString path = aFolder + QStringLiteral("/21.07.2026 16.50.14_Save_part_%1.csv").arg(part);
        QFile file(path);
        // An empty list makes the caller's check for two paths fail, instead of a load of files
        // that do not exist.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QTextStream out(&file);
        // The first three bytes are the UTF-8 byte order mark. The literal is split after them so
        // that the hex escape cannot take in characters of the text.
        out << "\xEF\xBB\xBF" "Save time: 21.07.2026 16.50.14\nNotes: day\n\n"
            << "Time;Sample;Channel 1 [V];Channel 2 [V];Channel 3 [V];Channel 4 [V]\n\n";
        for (int i = 0; i < aRowsPerPart; ++i) {
            // With 300000 rows a part, the second part begins at row 300000, which is 300.000 s.
            // The cast comes before the multiplication, so the product is computed in 64 bits.
            const qint64 row = qint64(part) * aRowsPerPart + i;
            // One row is one millisecond: row 1500 is stamped 1.5 s after the start and has 1.500
            // in the sample column. Channel 3 climbs from 0 to 999 and starts over; the other
            // channels are constant.
            out << start.addMSecs(row).toString(Qt::ISODateWithMs) << ';' << QString::number(row / 1000.0, 'f', 3)
                << ";1.0000;2.0000;" << QString::number(row % 1000) << ";0.5000\n";
        }
        paths << path;
    }
    return paths;
}

// Steps between rows longer than one period, in ms.
QList<qint64> gapsOf(const RecordCsv& aCsv, qint64 aPeriodMs)
{
    // Each step that differs from the period is collected, so a repeated or misplaced row shows up
    // too. Row times 0, 10, 20 and 200020 ms with a period of 10 give the single entry 200000.
    // Fewer than two rows give an empty list.
    QList<qint64> gaps;
    for (int i = 1; i < aCsv.rows.size(); ++i) {
        const qint64 step = RecordCsv::rowTime(aCsv.rows[i]) - RecordCsv::rowTime(aCsv.rows[i - 1]);
        if (step != aPeriodMs)
            gaps << step;
    }
    return gaps;
}
} // namespace

// Each case has its own folder, simulator and window. The cases start from connectAndRecord(),
// disturb the recording in their own way, and then judge it by the CSV file left on disk as well
// as by the controller's state.
class TestUiRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordingGoesOnBehindOtherPages();
    void longUnplugDuringARecording();
    void otherConfigurationAfterReplugEndsTheRecording();
    void deviceChangeAsksFirst();

private:
    bool answerRunQuestion(const QString& aButton, const QString& aQuestion);
    bool connectAndRecord(int aRateCode);
    // Empty unless the folder holds exactly one CSV file.
    QString recordingPath() const;
    QStringList dataFiles() const;

    // Declared first, so it is destroyed last: the folder holds the device link and the recordings
    // that the members below work with.
    std::unique_ptr<QTemporaryDir> m_tempDir;  // one per case
    // Valid only after init() has created the folder.
    QTemporaryDir& dir() const { return *m_tempDir; }
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<UiHarness> m_ui;
};

void TestUiRun::init()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    DeviceSimulator::Options options;
    // The link lives in the case's own folder, so cases running side by side do not share a device
    // name.
    options.linkPath = dir().filePath(QStringLiteral("ttyKORVEX0"));
    m_sim = std::make_unique<DeviceSimulator>(options);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    qputenv("KORVEX4_PORT", QFile::encodeName(m_sim->portPath()));
    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    // A folder of its own for recordings, so that counting its files tells how many this case
    // produced.
    m_ui->controller()->setRecordingFolder(dir().filePath(QStringLiteral("data")));
    QDir().mkpath(dir().filePath(QStringLiteral("data")));
}

void TestUiRun::cleanup()
{
    // The checks for null matter when init() failed early, since cleanup() runs then too. The link
    // is closed and the window destroyed before the simulator stops.
    if (m_ui && m_ui->controller()->isDeviceConnected())
        m_ui->viewModel()->disconnectFromDevice();
    m_ui.reset();
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
}

QStringList TestUiRun::dataFiles() const
{
    return RecordCsv::files(dir().filePath(QStringLiteral("data")));
}

QString TestUiRun::recordingPath() const
{
    const QStringList files = dataFiles();
    // No file or several files give an empty path, so a recording that was split or started twice
    // is not taken for one whole recording.
    return files.size() == 1 ? dir().filePath(QStringLiteral("data/")) + files.first() : QString();
}

// Connects through the dialog (download), opens the measurements page and starts a recording
// with its button, at the rate of the code given (the rate setting of the settings page).
bool TestUiRun::connectAndRecord(int aRateCode)
{
    ConfigurationBlock block;
    block.readFrom(m_sim->configBlock());
    // As the cases read the files back, code 0 gives a row each millisecond and code 3 a row each
    // 10 ms.
    block.setInteger(ConfigurationBlock::kRateSlot, quint32(aRateCode));
    // One bit for each of the four channels, all set.
    block.setInteger(ConfigurationBlock::kEnableMaskSlot, 0b1111);
    m_sim->setConfigBlock(block.toBytes());
    // The device powers up with the permanent block. If only the working block were changed, a
    // replug would bring back another configuration, which ends a recording.
    m_sim->setPermanentConfigBlock(block.toBytes());

    if (!m_ui->click(QStringLiteral("connectButton")))
        return false;
    QObject* dialog = m_ui->find(QStringLiteral("connectDialog"));
    if (!QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }, 5000)
        || !m_ui->click(QStringLiteral("downloadButton")))
        return false;
    // Waiting for the lock first keeps the second wait from passing on a window that has not begun
    // to connect.
    if (!QTest::qWaitFor([this] { return !m_ui->isWindowEnabled(); }, 5000)
        || !QTest::qWaitFor([this] { return m_ui->isWindowEnabled(); }, kConnectTimeoutMs))
        return false;
    SettingsManager* settings = m_ui->settings();
    // Set after the connect, because the download fills the store from the device.
    settings->setProperty("record_enable", true);
    settings->setFreq_sel(aRateCode);
    for (int ch = 1; ch <= 4; ++ch)
        settings->setSave_ain_enable(ch, true);
    // Opening the page starts the measurement; the recording button is tried only once that runs.
    if (!m_ui->click(QStringLiteral("menu_measurements.qml"))
        || !QTest::qWaitFor([this] { return m_ui->currentPage() == QStringLiteral("measurements.qml"); }, 5000)
        || !QTest::qWaitFor([this] { return m_ui->controller()->isMeasurementRunning(); }, 5000))
        return false;
    QQuickItem* save = m_ui->item(QStringLiteral("saveToFileButton"));
    if (!save || !QTest::qWaitFor([save] { return save->isEnabled(); }, 5000) || !m_ui->clickItem(save))
        return false;
    // True only after a row has been written, so the cases begin with a recording that is really
    // under way.
    return QTest::qWaitFor([this] { return m_ui->controller()->recorder()->rowsWritten() > 0; }, 5000);
}

void TestUiRun::recordingGoesOnBehindOtherPages()
{
    // The big recording lies outside the case's data folder and so does not disturb the file count
    // at the end.
    QTemporaryDir day;
    const QStringList parts = writeMultiPartRecording(day.path(), 300000);
    QCOMPARE(parts.size(), 2);
    // The fastest rate used here, a thousand rows a second, leaves the link the least slack while
    // pages change and files load.
    QVERIFY(connectAndRecord(0));
    const CsvRecorder* recorder = m_ui->controller()->recorder();
    QTRY_VERIFY_WITH_TIMEOUT(recorder->rowsWritten() >= 1000, 5000);

    const QStringList pages{QStringLiteral("recordNOX.qml"), QStringLiteral("postProcessing.qml"),
                            QStringLiteral("about.qml"), QStringLiteral("appSettings.qml")};
    for (const QString& page : pages) {
        QVERIFY(m_ui->click(QStringLiteral("menu_") + page));
        QTRY_COMPARE(m_ui->currentPage(), page);
        if (page == QStringLiteral("postProcessing.qml")) {
            QQuickItem* pageItem = m_ui->item(page);
            QObject* viewModel = qvariant_cast<QObject*>(pageItem->property("viewModel"));
            QQuickItem* plot = m_ui->itemIn(pageItem, QStringLiteral("postProcessingPlot"));
            QVERIFY(viewModel && plot);
            // Called by name, as the page would do it. The argument types have to match the
            // method's, or invokeMethod returns false and the check fails.
            QVERIFY(QMetaObject::invokeMethod(viewModel, "loadRecording", Q_ARG(QObject*, plot),
                                              Q_ARG(QStringList, parts), Q_ARG(QString, QStringLiteral("a")),
                                              Q_ARG(QString, QStringLiteral("b")), Q_ARG(QString, QStringLiteral("c")),
                                              Q_ARG(QString, QStringLiteral("d")), Q_ARG(bool, true),
                                              Q_ARG(bool, true), Q_ARG(bool, true), Q_ARG(bool, true)));
            // Loading has to be seen running before its end is awaited; otherwise the next wait
            // would pass before the work began.
            QTRY_VERIFY_WITH_TIMEOUT(viewModel->property("isLoading").toBool(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!viewModel->property("isLoading").toBool(), 60000);
        }
        // Counted anew on each page, and on the post-processing page after the load. The 500
        // further rows are half a second of recording at this rate.
        const qint64 rows = recorder->rowsWritten();
        QTRY_VERIFY_WITH_TIMEOUT(recorder->rowsWritten() >= rows + 500, 5000);
        QVERIFY(m_ui->controller()->isRecordingInProgress());
    }
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
    QVERIFY(m_ui->click(QStringLiteral("stopSavingButton")));
    QTRY_VERIFY(!m_ui->controller()->isRecordingInProgress());

    QCOMPARE(dataFiles().size(), 1);
    const RecordCsv csv = RecordCsv::read(recordingPath());
    QVERIFY(csv.valid);
    // The counter and the file agree only if the last buffered rows reached the disk before the
    // recording was reported as ended.
    QCOMPARE(csv.rows.size(), int(recorder->rowsWritten()));
    // One row a millisecond from the first to the last: no packet lost, no gap.
    QCOMPARE(gapsOf(csv, 1), QList<qint64>());
    QCOMPARE(csv.firstBrokenRow(1), -1);
}

void TestUiRun::longUnplugDuringARecording()
{
    QVERIFY(connectAndRecord(3));
    MainWindow* controller = m_ui->controller();
    const CsvRecorder* recorder = controller->recorder();
    // About two seconds of recording at 10 ms a row.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->rowsWritten() >= 200, 5000);
    // Every text the window shows about the link while the device is away.
    QStringList disconnectedTexts;
    // Context object for the lambda below. It is destroyed before the list, so no signal can reach
    // the list after its end.
    QObject watching;
    connect(controller, &MainWindow::linkStateChanged, &watching, [&] {
        if (!controller->isDeviceConnected())
            disconnectedTexts << controller->linkStateText();
    });
    // The recording has to survive the unplug with another page in front.
    QVERIFY(m_ui->click(QStringLiteral("menu_about.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("about.qml"));

    // The device stays away for 200 seconds: the wait for its return below allows 210, and the
    // file must show a gap of at least 195.
    m_sim->unplug(200);
    QTRY_VERIFY_WITH_TIMEOUT(controller->deviceSeeker()->isSeeking(), 60000);
    QObject* label = m_ui->find(QStringLiteral("linkStateLabel"));
    const QString shown = label->property("text").toString();
    // Only the fixed parts of the text are compared, as the time of the loss differs with each
    // run.
    QVERIFY2(shown.startsWith(QStringLiteral("Device lost at ")) && shown.contains(QStringLiteral("(unplugged?)")),
             qPrintable(shown));
    QVERIFY(controller->isRecordingInProgress());
    const qint64 rowsAtUnplug = recorder->rowsWritten();

    // The path is empty while the device is unplugged, so a path means it is back. The stopwatch
    // starts from there.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->ptyPath().isEmpty(), 210000);
    QElapsedTimer sinceReplug;
    sinceReplug.start();
    // Waits longer than the three seconds allowed below, so a slow return is still measured and
    // printed before it fails.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->rowsWritten() > rowsAtUnplug, 15000);
    qInfo() << "rows back" << sinceReplug.elapsed() << "ms after the replug";
    QVERIFY2(sinceReplug.elapsed() <= 3000, qPrintable(QString::number(sinceReplug.elapsed())));
    QTRY_VERIFY(controller->isDeviceConnected());
    QTRY_COMPARE(label->property("text").toString(), QString());

    QVERIFY(!disconnectedTexts.isEmpty());
    // The device was gone, not silent, so the text for a silent device must not appear at any
    // point of the absence.
    for (const QString& text : std::as_const(disconnectedTexts))
        QVERIFY2(!text.contains(QStringLiteral("No data from the device")), qPrintable(text));
    // The gap is listed where the recording is reported.
    QVERIFY(!controller->recordingReport()->gapTexts().isEmpty());

    // Stopped through the controller, because the about page is in front and has no such button.
    controller->onStopSavePushButtonClicked();
    QCOMPARE(dataFiles().size(), 1);
    const RecordCsv csv = RecordCsv::read(recordingPath());
    const QList<qint64> gaps = gapsOf(csv, 10);
    // Has to come before the next check, which dereferences the largest element and needs at least
    // one.
    QVERIFY(!gaps.isEmpty());
    // Rows carry the time of day, so the absence appears as one large step. The limit is five
    // seconds below the 200 of the unplug.
    QVERIFY2(*std::max_element(gaps.cbegin(), gaps.cend()) >= 195000, qPrintable(QString::number(gaps.size())));
}

void TestUiRun::otherConfigurationAfterReplugEndsTheRecording()
{
    QVERIFY(connectAndRecord(3));
    MainWindow* controller = m_ui->controller();
    QTRY_VERIFY_WITH_TIMEOUT(controller->recorder()->rowsWritten() >= 200, 5000);
    // Created after connecting, so the one warning counted below is the one about the replug.
    QSignalSpy warnings(controller, &MainWindow::showWarningMessage);

    // Without a time the device stays away until replug(), which leaves room to change its
    // configuration.
    m_sim->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isDeviceConnected(), 10000);
    // Someone sets the device up for other work meanwhile: it powers up measuring a current.
    ConfigurationBlock other;
    other.readFrom(m_sim->permanentConfigBlock());
    // The slots count from zero: offset 1 is the second channel, which is why the warning names
    // channel 2.
    other.setInteger(ConfigurationBlock::kInputTypeSlot + 1, 1);
    m_sim->setPermanentConfigBlock(other.toBytes());
    // Taken just before the device returns, so a row of the new configuration could not carry an
    // earlier time.
    const qint64 replugAt = QDateTime::currentMSecsSinceEpoch();
    m_sim->replug();

    QTRY_VERIFY_WITH_TIMEOUT(!controller->isRecordingInProgress(), 20000);
    QCOMPARE(warnings.count(), 1);
    // The signal's first argument is the title, the second the text.
    const QString text = warnings.first().at(1).toString();
    QVERIFY2(text.startsWith(QStringLiteral("The device came back, but channel 2 has another input type, so the "
                                            "recording was stopped")),
             qPrintable(text));
    // The message shows the path with the platform's separators. recordingPath() also demands that
    // there is just one file.
    QVERIFY(text.contains(QDir::toNativeSeparators(recordingPath())));
    QTRY_VERIFY(m_ui->find(QStringLiteral("warningDialog"))->property("visible").toBool());
    QVERIFY(!controller->isDeviceConnected());
    // Not a row of the other configuration reached the file: every row was measured before the
    // replug.
    QCOMPARE(dataFiles().size(), 1);
    const RecordCsv csv = RecordCsv::read(recordingPath());
    // The rows from before the unplug must have survived; it also guards the access to the last
    // row below.
    QVERIFY(csv.rows.size() >= 200);
    QVERIFY2(RecordCsv::rowTime(csv.rows.last()) < replugAt, qPrintable(csv.rows.last()));
}

// Waits for the question before a device change and answers it with the button named.
bool TestUiRun::answerRunQuestion(const QString& aButton, const QString& aQuestion)
{
    QObject* dialog = m_ui->find(QStringLiteral("runStopDialog"));
    if (!QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }, 5000))
        return false;
    const QString shown = m_ui->find(QStringLiteral("runStopQuestion"))->property("text").toString();
    // The whole text has to match, so a question about another action is not answered by mistake.
    // The text found is logged, because the caller sees only false.
    if (shown != aQuestion) {
        qWarning() << "question shown:" << shown;
        return false;
    }
    // Waits until the dialog has left the screen, so the caller's next click does not meet it.
    return m_ui->click(aButton) && QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, 5000);
}

// While a recording runs, what would change the device says so first and lets the user stay.
void TestUiRun::deviceChangeAsksFirst()
{
    QVERIFY(connectAndRecord(3));
    MainWindow* controller = m_ui->controller();

    // The analog inputs page: its edits wait, and the page says why.
    QVERIFY(m_ui->click(QStringLiteral("menu_deviceConfiguration")));
    // The entry may not exist until its category has opened, so it is checked for null on each try
    // before it is used.
    QTRY_VERIFY(m_ui->item(QStringLiteral("menu_analogInputs.qml")) && m_ui->item(QStringLiteral("menu_analogInputs.qml"))->isVisible());
    QVERIFY(m_ui->click(QStringLiteral("menu_analogInputs.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
    QTRY_VERIFY(m_ui->item(QStringLiteral("recordingLockNotice"))->isVisible());
    QVERIFY(!m_ui->item(QStringLiteral("enableChannel1"))->isEnabled());
    QVERIFY(!m_ui->item(QStringLiteral("saveToPermanentMemoryButton"))->isEnabled());

    // Loading a configuration file: staying changes nothing.
    const QString ini = dir().filePath(QStringLiteral("other.ini"));
    controller->saveConfigurationToFile(ini);
    const QString nameBefore = m_ui->settings()->an_in_name(1);
    QSignalSpy notices(controller, &MainWindow::showNotice);
    // Takes a URL string, as the file dialog delivers it, not a plain path.
    m_ui->viewModel()->loadConfiguration(QUrl::fromLocalFile(ini).toString());
    QVERIFY(answerRunQuestion(QStringLiteral("runStopStayButton"),
                              QStringLiteral("A recording is running. Loading a configuration will stop it.")));
    // A configuration that is loaded announces itself with a notice, so none means that nothing
    // was loaded.
    QCOMPARE(notices.count(), 0);
    QVERIFY(controller->isRecordingInProgress());

    // Calibration mode: staying keeps the page and the recording; agreeing stops it first.
    QVERIFY(m_ui->click(QStringLiteral("menu_calibration.qml")));
    QVERIFY(answerRunQuestion(QStringLiteral("runStopStayButton"),
                              QStringLiteral("A recording is running. Calibration mode will stop it.")));
    // Compared without retrying: the dialog has closed, and the page must not have changed.
    QCOMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
    QVERIFY(controller->isRecordingInProgress());
    QVERIFY(!m_sim->isCalibrationMode());

    QVERIFY(m_ui->click(QStringLiteral("menu_calibration.qml")));
    QVERIFY(answerRunQuestion(QStringLiteral("runStopConfirmButton"),
                              QStringLiteral("A recording is running. Calibration mode will stop it.")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("calibration.qml"));
    // Also without retrying: once the calibration page is up, the recording has to be over
    // already.
    QVERIFY(!controller->isRecordingInProgress());
    QCOMPARE(dataFiles().size(), 1);
}

// The window, the link and the simulated device share two cores, as on a small lab computer:
// work on the other pages must leave the link enough of them.
int main(int argc, char** argv)
{
#ifdef Q_OS_LINUX
    // A main() of its own instead of QTEST_MAIN, because the limit has to be set before Qt starts
    // threads: on Linux a new thread inherits the cores of the one that creates it.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    int taken = 0;
    cpu_set_t allowed;
    // Picks the first two cores this process may use, which need not be 0 and 1: with 4 to 7
    // allowed it takes 4 and 5. With one core allowed it takes that one, and if the query fails
    // nothing is limited.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &cores);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof(cores), &cores);
    }
#endif
    QApplication app(argc, argv);
    TestUiRun test;
    // QTEST_MAIN would do this itself; it tells Qt Test where the source lies, for finding test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_run.moc"
