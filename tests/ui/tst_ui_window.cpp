// The main window as start-up builds it, driven through its items: navigation, the overlay,
// the warning dialog, the channel dialog, theme and language.

#include "ui/UiHarness.h"

#include "session/MainWindow.h"
#include "settings/SettingsManager.h"
#include "viewmodels/MainWindowVM.h"

#include <QColor>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// No simulator here: the cases emit the controller's signals or set its flags by hand, and watch
// the window's items and the frames the controller sends out. Each case has a window of its own.
class TestUiWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnAnalogInputsWithItsEntryOpen();
    void menuEntriesNavigateAndPagesAreKept();
    void navigatingToTheShownPageDoesNothing();
    void pageChangesSendNothingWhileDisconnected();
    void measurementStopsBeforeCalibrationStarts();
    void configurationCompletionRestartsMeasurementOnlyOnItsPage();
    void overlayBlocksTheWindowWithTheControllerMessage();
    void warningDialogBlocksUntilClosed();
    void channelDialogFollowsTheCsvHeader();
    void droppedRecordingOpensTheChannelDialog();
    void connectButtonOpensTheMatchingDialog();
    void themeSwitchesLive();
    void fontSizeFollowsTheSetting();
    void languageSwitchesLive();
    void selectorSkipsDisabledItems();
    void recordingPagesSayWhatTheyDo();
    void configurationFileLanguageTakesEffect();

private:
    std::unique_ptr<UiHarness> m_ui;
};

namespace {
// A null object gives an invalid colour, which equals none of the expected ones, so a missing item
// fails the comparison instead of crashing.
QColor colorOf(QObject* aObject, const char* aProperty = "color")
{
    return aObject ? aObject->property(aProperty).value<QColor>() : QColor();
}

// Keeps one entry for each emission, in order. A count taken from the spy is therefore also a
// valid start index into this list.
QList<QByteArray> framesOf(const QSignalSpy& aSpy)
{
    QList<QByteArray> frames;
    for (const QList<QVariant>& args : aSpy)
        frames << args.at(0).toByteArray();
    return frames;
}

// A negative start gives -1, so searches can be nested: if the first frame is missing, the search
// for the one after it fails too.
int indexOfFrame(const QList<QByteArray>& aFrames, const QByteArray& aFrame, int aFrom = 0)
{
    if (aFrom < 0)
        return -1;
    for (int i = aFrom; i < aFrames.size(); ++i) {
        if (aFrames.at(i) == aFrame)
            return i;
    }
    return -1;
}

const QByteArray kBackOn = QByteArray::fromHex("2E0000000001");
const QByteArray kIdleRate = QByteArray::fromHex("040000000005");
const QByteArray kStart = QByteArray::fromHex("010000000001");
} // namespace

// Runs once before the first window is built, and the variable holds for the whole process.
void TestUiWindow::initTestCase()
{
    // No device here: the controller finds no port.
    qputenv("KORVEX4_PORT", "/nonexistent/ttyKORVEX-none");
}

void TestUiWindow::init()
{
    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    // Waits for the start page, so that a case's first click does not race with the window's
    // start-up.
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
}

void TestUiWindow::cleanup()
{
    m_ui.reset();
}

void TestUiWindow::startsOnAnalogInputsWithItsEntryOpen()
{
    QCOMPARE(m_ui->window()->title(), QStringLiteral("KORVEX-4"));
    // The entry may not be created yet on the first tries, hence the check for null in the same
    // condition.
    QTRY_VERIFY(m_ui->item(QStringLiteral("menu_analogInputs.qml")) &&
                m_ui->item(QStringLiteral("menu_analogInputs.qml"))->isVisible());
    QCOMPARE(m_ui->item(QStringLiteral("menuList"))->property("currentIndex").toInt(), 0);
    // The hidden entry is there, clickable, with an invisible text.
    QCOMPARE(colorOf(m_ui->find(QStringLiteral("menu_calibration.qml_text"))).alpha(), 0);
}

void TestUiWindow::menuEntriesNavigateAndPagesAreKept()
{
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
    // The pointer is kept to tell later whether the page was kept or built again.
    QQuickItem* measurements = m_ui->item(QStringLiteral("measurements.qml"));
    QVERIFY(measurements);
    QCOMPARE(m_ui->item(QStringLiteral("menuList"))->property("currentIndex").toInt(), 1);

    // Calibration comes last and is reached through an entry whose text cannot be seen, but which
    // takes clicks like the others.
    for (const QString& page : {QStringLiteral("recordNOX.qml"), QStringLiteral("postProcessing.qml"),
                                QStringLiteral("appSettings.qml"), QStringLiteral("updates.qml"),
                                QStringLiteral("about.qml"), QStringLiteral("calibration.qml")}) {
        QVERIFY2(m_ui->click(QStringLiteral("menu_") + page), qPrintable(page));
        QTRY_COMPARE(m_ui->currentPage(), page);
    }
    // The about page shows the program version.
    QCOMPARE(m_ui->find(QStringLiteral("aboutVersionText"))->property("text").toString(),
             m_ui->controller()->getGUIVersion());

    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
    // The same pointer after six other pages: the page was hidden and shown again, not recreated,
    // and so keeps its state.
    QCOMPARE(m_ui->item(QStringLiteral("measurements.qml")), measurements);

    // The category opens with its first page; its sub-entry brings that page back too.
    QVERIFY(m_ui->click(QStringLiteral("menu_deviceConfiguration")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("menu_analogInputs.qml"))->isVisible());
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
    // Leaves the category once more, so that the sub-entry is tested on its own and not on a page
    // already in front.
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
    QVERIFY(m_ui->click(QStringLiteral("menu_deviceConfiguration")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("menu_analogInputs.qml"))->isVisible());
    QVERIFY(m_ui->click(QStringLiteral("menu_analogInputs.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));
}

void TestUiWindow::navigatingToTheShownPageDoesNothing()
{
    // The signal is declared in QML and has no C++ member to point to, so the spy needs the string
    // form.
    QSignalSpy notified(m_ui->window(), SIGNAL(notifyBackendAboutActivePage(QString)));
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).toString(), QStringLiteral("measurements.qml"));

    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    // The second way in, past the menu. QML functions with untyped parameters take QVariant, so
    // the page name is wrapped in one.
    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, QStringLiteral("measurements.qml")));
    // There is no event to wait for when nothing should happen; the pause gives a late signal time
    // to arrive.
    QTest::qWait(50);
    QCOMPARE(notified.count(), 1);
}

void TestUiWindow::pageChangesSendNothingWhileDisconnected()
{
    // The signal that hands frames to the serial link, so it catches what would reach a device.
    QSignalSpy writes(m_ui->controller(), &MainWindow::serial_write_buffer);
    for (const QString& page : {QStringLiteral("measurements.qml"), QStringLiteral("calibration.qml"),
                                QStringLiteral("about.qml")}) {
        QVERIFY(m_ui->click(QStringLiteral("menu_") + page));
        QTRY_COMPARE(m_ui->currentPage(), page);
    }
    // Leaves time for frames sent with a delay after the last page change.
    QTest::qWait(100);
    // Start, stop, calibration and back are made of these opcodes (pages may send their own
    // channel settings; those are not the backend's business).
    const QByteArray backendOpcodes = QByteArray::fromHex("0001042E");
    // The first byte of a frame is its opcode. A frame beginning with 2E fails the case; one whose
    // opcode is not in the list passes.
    for (const QByteArray& frame : framesOf(writes))
        QVERIFY2(!backendOpcodes.contains(frame.at(0)), frame.toHex(' ').constData());
    QVERIFY(!m_ui->viewModel()->isMeasurementBackendStarted());
    QVERIFY(!m_ui->viewModel()->isCalibrationBackendStarted());
}

void TestUiWindow::measurementStopsBeforeCalibrationStarts()
{
    // The controller's connection flag alone: every command it sends is seen on its way out.
    m_ui->controller()->setIsDeviceConnected(true);
    // Created after the flag is set, so frames sent because of the flag itself are not counted.
    QSignalSpy writes(m_ui->controller(), &MainWindow::serial_write_buffer);

    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_VERIFY(m_ui->viewModel()->isMeasurementBackendStarted());
    QTRY_VERIFY(indexOfFrame(framesOf(writes), kStart) >= 0);
    // Frames from here on belong to the page change. Without the mark, an idle rate sent while the
    // measurement was starting could pass for the one that stops it.
    const int startedAt = writes.count();

    QVERIFY(m_ui->click(QStringLiteral("menu_calibration.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("calibration.qml"));
    QVERIFY(m_ui->unlockCalibration());
    QTRY_VERIFY(indexOfFrame(framesOf(writes), kBackOn, startedAt) >= 0);
    // One copy for both searches, so that the two indexes refer to the same list.
    const QList<QByteArray> frames = framesOf(writes);
    const int idleRate = indexOfFrame(frames, kIdleRate, startedAt);
    QVERIFY2(idleRate >= 0, "the measurement was not stopped");
    // Both searches start at the mark. With the idle rate at 7 and calibration at 9, the
    // measurement was stopped first.
    QVERIFY(idleRate < indexOfFrame(frames, kBackOn, startedAt));
    QVERIFY(!m_ui->viewModel()->isMeasurementBackendStarted());
    QVERIFY(m_ui->viewModel()->isCalibrationBackendStarted());
}

void TestUiWindow::configurationCompletionRestartsMeasurementOnlyOnItsPage()
{
    m_ui->controller()->setIsDeviceConnected(true);
    QSignalSpy writes(m_ui->controller(), &MainWindow::serial_write_buffer);

    // Emitted by hand, as if a configuration had just been processed. The start page needs no
    // measurement, so no frame may go out.
    emit m_ui->controller()->configurationProcessingCompleted();
    QTest::qWait(50);
    QCOMPARE(writes.count(), 0);

    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_VERIFY(indexOfFrame(framesOf(writes), kStart) >= 0);
    // The start already sent must not count as the restart, so the search begins here. If the mark
    // is 5, the idle rate 7 and the new start 8, the result is 8. Until the idle rate appears, the
    // inner search gives -1 and so does the outer one.
    const int startedAt = writes.count();
    emit m_ui->controller()->configurationProcessingCompleted();
    // Stop (falling back to the idle rate), then start again.
    QTRY_VERIFY(indexOfFrame(framesOf(writes), kStart, indexOfFrame(framesOf(writes), kIdleRate, startedAt)) > 0);
    QVERIFY(m_ui->viewModel()->isMeasurementBackendStarted());
}

void TestUiWindow::overlayBlocksTheWindowWithTheControllerMessage()
{
    QObject* overlay = m_ui->find(QStringLiteral("windowOverlay"));
    QVERIFY(overlay);
    QVERIFY(!overlay->property("visible").toBool());

    // False locks the window and shows the message; true, further down, releases it.
    emit m_ui->controller()->toggleWidgetInteraction(false, QStringLiteral("Connecting to device..."));
    QTRY_VERIFY(overlay->property("visible").toBool());
    QVERIFY(!m_ui->isWindowEnabled());
    QCOMPARE(m_ui->find(QStringLiteral("overlayText"))->property("text").toString(),
             QStringLiteral("Connecting to device..."));

    // Clicks do not reach the menu behind it.
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    // The click was sent and reported as done although the overlay took it. What click() returns
    // therefore says nothing about whether the item received it; only the unchanged page does.
    QTest::qWait(50);
    QCOMPARE(m_ui->currentPage(), QStringLiteral("analogInputs.qml"));

    emit m_ui->controller()->toggleWidgetInteraction(true, QString());
    QTRY_VERIFY(!overlay->property("visible").toBool());
    QVERIFY(m_ui->isWindowEnabled());
    // The same click as before now works, which shows that it was the overlay that held it back.
    QVERIFY(m_ui->click(QStringLiteral("menu_measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
}

void TestUiWindow::warningDialogBlocksUntilClosed()
{
    QObject* dialog = m_ui->find(QStringLiteral("warningDialog"));
    QVERIFY(dialog);
    // Title first, then the text. The line break inside the text has to arrive unchanged.
    emit m_ui->controller()->showWarningMessage(QStringLiteral("Warning"),
                                                QStringLiteral("Please first plug a measurement device\n to your computer."));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Warning"));
    QCOMPARE(m_ui->find(QStringLiteral("warningDialogText"))->property("text").toString(),
             QStringLiteral("Please first plug a measurement device\n to your computer."));
    // The dialog locks the window in the same way as the overlay does.
    QVERIFY(!m_ui->isWindowEnabled());

    // Escape does not close it; its button does.
    QTest::keyClick(m_ui->window(), Qt::Key_Escape);
    // Gives Escape time to act; right after the key press an unchanged dialog would prove little.
    QTest::qWait(50);
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(m_ui->click(QStringLiteral("warningDialogOkButton")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY(m_ui->isWindowEnabled());
    // The overlay has to go with the dialog, or the window would stay covered after OK.
    QTRY_VERIFY(!m_ui->find(QStringLiteral("windowOverlay"))->property("visible").toBool());
}

void TestUiWindow::channelDialogFollowsTheCsvHeader()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // Channel names and units stand in the two rows above the data. The empty field after 1.5
    // belongs to channel 2, whose box is then expected to be disabled.
    file.write("KORVEX-4\nNote;\nRate;100\nDate;Time;Load;Shunt;Oven;Bridge\nDate;Time;N;A;C;V\n"
               "14.12.2026;10:00:00.000;1.5;;3.5;4.5\n");
    // Closing writes the buffered text to disk before the program opens the file.
    file.close();

    // The arguments are the path, the four channel names and then one flag for each channel, so
    // flags 1 to 4 are found at indexes 5 to 8.
    QSignalSpy ready(m_ui->window(), SIGNAL(csvFileReadyToBeProcessed(QString,QString,QString,QString,QString,bool,bool,bool,bool)));
    QSignalSpy selected(m_ui->window(), SIGNAL(notifyPostProcessingAboutSelectedChannels(bool,bool,bool,bool,bool)));
    m_ui->viewModel()->openCSVFile(QUrl::fromLocalFile(path).toString());

    QObject* dialog = m_ui->find(QStringLiteral("channelSelectionDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(m_ui->item(QStringLiteral("channelCheckBox1"))->isEnabled());
    QVERIFY(!m_ui->item(QStringLiteral("channelCheckBox2"))->isEnabled());
    QVERIFY(m_ui->item(QStringLiteral("channelCheckBox4"))->isEnabled());
    QVERIFY(!m_ui->item(QStringLiteral("encoderCheckBox"))->isVisible());

    // Every recorded channel starts ticked.
    const auto ticked = [this] {
        // Read anew on each call, since the boxes change between the comparisons.
        QList<bool> flags;
        for (int n = 1; n <= 4; ++n)
            flags << m_ui->item(QStringLiteral("channelCheckBox%1").arg(n))->property("checked").toBool();
        return flags;
    };
    // The list stands in parentheses because the macro would otherwise split it at its commas.
    QCOMPARE(ticked(), (QList<bool>{true, false, true, true}));
    QVERIFY(m_ui->click(QStringLiteral("channelCheckBox3")));
    QTRY_VERIFY(!m_ui->item(QStringLiteral("channelCheckBox3"))->property("checked").toBool());
    // Channel 3 has just been unticked and channel 2 has no data, so 1 and 4 are what OK should
    // hand over.
    QVERIFY(m_ui->click(QStringLiteral("channelDialogOkButton")));

    QTRY_COMPARE(ready.count(), 1);
    const QList<QVariant> args = ready.at(0);
    QCOMPARE(args.at(0).toString(), path);
    // Names are passed for the channels by position, whether or not the channel is chosen.
    QCOMPARE(args.at(1).toString(), QStringLiteral("Load"));
    QCOMPARE(args.at(4).toString(), QStringLiteral("Bridge"));
    QCOMPARE(args.at(5).toBool(), true);
    QCOMPARE(args.at(6).toBool(), false);
    QCOMPARE(args.at(8).toBool(), true);
    QCOMPARE(selected.count(), 1);
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("postProcessing.qml"));
    QCOMPARE(args.at(7).toBool(), false);

    // The same file again starts from the last choice; OK with nothing ticked says so and stays.
    m_ui->viewModel()->openCSVFile(QUrl::fromLocalFile(path).toString());
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Channel 3 stays unticked from the first round, unlike in a file opened for the first time.
    QCOMPARE(ticked(), (QList<bool>{true, false, false, true}));
    QVERIFY(m_ui->click(QStringLiteral("channelCheckBox1")));
    QVERIFY(m_ui->click(QStringLiteral("channelCheckBox4")));
    QTRY_COMPARE(ticked(), (QList<bool>{false, false, false, false}));
    // The complaint must not be there before OK is pressed; unticking the last box alone does not
    // bring it up.
    QVERIFY(!m_ui->item(QStringLiteral("nothingChosenText"))->isVisible());
    QVERIFY(m_ui->click(QStringLiteral("channelDialogOkButton")));
    QTRY_VERIFY(m_ui->item(QStringLiteral("nothingChosenText"))->isVisible());
    QVERIFY(dialog->property("opened").toBool());
    // Still the one signal from the first round: OK with an empty choice passed nothing on.
    QCOMPARE(ready.count(), 1);
    QVERIFY(m_ui->click(QStringLiteral("channelDialogCancelButton")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(ready.count(), 1);
}

// A recording dragged from the file manager onto the window is opened as through the open dialog.
void TestUiWindow::droppedRecordingOpensTheChannelDialog()
{
    // A file arrives as a URL, where spaces are encoded and a bare # would begin a fragment. A
    // folder with both in its name shows whether the path is turned back correctly.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/drop # with spaces-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("run one.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("KORVEX-4\nNote;\nRate;100\nDate;Time;Load;Shunt;Oven;Bridge\nDate;Time;N;A;C;V\n"
               "14.12.2026;10:00:00.000;1.5;;3.5;4.5\n");
    file.close();

    // The events only point to this data, so it has to live until the drop has been delivered.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // The middle of the window, so the drop does not depend on a small target.
    const QPointF at(m_ui->window()->width() / 2.0, m_ui->window()->height() / 2.0);
    // Enter, move and drop are sent in the order a real drag produces them. Qt Quick passes the
    // drop only to an item that has accepted the drag before.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_ui->window(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_ui->window(), &move);
    // An accepted move is what makes the file manager offer the drop at all.
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_ui->window(), &drop);

    QObject* dialog = m_ui->find(QStringLiteral("channelSelectionDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(m_ui->item(QStringLiteral("channelCheckBox1"))->isEnabled());
    QVERIFY(!m_ui->item(QStringLiteral("channelCheckBox2"))->isEnabled());
    QSignalSpy ready(m_ui->window(), SIGNAL(csvFileReadyToBeProcessed(QString,QString,QString,QString,QString,bool,bool,bool,bool)));
    QVERIFY(m_ui->click(QStringLiteral("channelCheckBox1")));
    QVERIFY(m_ui->click(QStringLiteral("channelDialogOkButton")));
    QTRY_COMPARE(ready.count(), 1);
    // The exact path, with its spaces and #, came through the URL and back.
    QCOMPARE(ready.at(0).at(0).toString(), path);
}

void TestUiWindow::connectButtonOpensTheMatchingDialog()
{
    QObject* connectDialog = m_ui->find(QStringLiteral("connectDialog"));
    QObject* disconnectDialog = m_ui->find(QStringLiteral("disconnectDialog"));
    QCOMPARE(m_ui->find(QStringLiteral("connectButton"))->property("text").toString(), QStringLiteral("Connect"));
    QVERIFY(m_ui->click(QStringLiteral("connectButton")));
    QTRY_VERIFY(connectDialog->property("opened").toBool());
    QVERIFY(m_ui->item(QStringLiteral("downloadButton"))->isVisible());
    QVERIFY(m_ui->item(QStringLiteral("uploadButton"))->isVisible());
    // Unlike the warning, this dialog may be left with Escape; it asks for a choice and nothing
    // has been started yet.
    QTest::keyClick(m_ui->window(), Qt::Key_Escape);
    QTRY_VERIFY(!connectDialog->property("visible").toBool());

    // Sets the flag alone, with no device behind it. That is enough for the button to change its
    // text and the dialog it opens.
    m_ui->controller()->setIsDeviceConnected(true);
    QTRY_COMPARE(m_ui->find(QStringLiteral("connectButton"))->property("text").toString(), QStringLiteral("Disconnect"));
    QVERIFY(m_ui->click(QStringLiteral("connectButton")));
    QTRY_VERIFY(disconnectDialog->property("opened").toBool());
    QVERIFY(m_ui->click(QStringLiteral("disconnectCancelButton")));
    QTRY_VERIFY(!disconnectDialog->property("visible").toBool());
    QVERIFY(m_ui->controller()->isDeviceConnected());
}

void TestUiWindow::themeSwitchesLive()
{
    // Despite its name this is a menu entry; its colour stands for the items that take theirs from
    // the theme.
    QObject* theme = m_ui->find(QStringLiteral("menu_measurements.qml"));
    QVERIFY(theme);
    QCOMPARE(colorOf(m_ui->window()), QColor("#2E2F30"));
    QCOMPARE(colorOf(theme), QColor("#404142"));

    // Index 1 is the light theme, index 0 the dark one that the window starts with.
    m_ui->settings()->setProperty("ui_themeIndex", 1);
    // The change is awaited on the window; the other colours are then read at once and must have
    // changed with it.
    QTRY_COMPARE(colorOf(m_ui->window()), QColor("#F0F1F3"));
    QCOMPARE(colorOf(theme), QColor("#E4E7EA"));
    QCOMPARE(colorOf(m_ui->find(QStringLiteral("overlayText"))), QColor("#1A1A1A"));
    // The page already built follows without being recreated.
    QCOMPARE(colorOf(m_ui->find(QStringLiteral("analogInputs.qml"))), QColor("#F0F1F3"));

    // Switching back checks the same objects, so the colours follow in both directions.
    m_ui->settings()->setProperty("ui_themeIndex", 0);
    QTRY_COMPARE(colorOf(m_ui->window()), QColor("#2E2F30"));
    QCOMPARE(colorOf(theme), QColor("#404142"));
}

void TestUiWindow::fontSizeFollowsTheSetting()
{
    QQuickItem* download = m_ui->item(QStringLiteral("downloadButton"));
    QVERIFY(download);
    // The label is looked up inside this button, because the name may occur in other buttons as
    // well.
    QObject* label = download->findChild<QObject*>(QStringLiteral("buttonLabel"));
    QVERIFY(label);
    QCOMPARE(label->property("font").value<QFont>().pixelSize(), 14);
    // The setting is a percentage: 14 pixels become 14 x 150 / 100 = 21.
    m_ui->settings()->setProperty("ui_fontSizeMultiplier", 150);
    QTRY_COMPARE(label->property("font").value<QFont>().pixelSize(), 21);
    QCOMPARE(m_ui->window()->property("font").value<QFont>().pixelSize(), 20);  // 13 x 1.5, rounded
}

void TestUiWindow::languageSwitchesLive()
{
    // The same text item is read throughout, so the language has to change in the window as it
    // stands, without rebuilding it.
    QObject* measurementsText = m_ui->find(QStringLiteral("menu_measurements.qml_text"));
    QVERIFY(measurementsText);
    QCOMPARE(measurementsText->property("text").toString(), QStringLiteral("Measurements"));

    m_ui->setLanguage(1);
    // Waits for the menu text; the button is then compared directly.
    QTRY_COMPARE(measurementsText->property("text").toString(), QStringLiteral("Ölçümler"));
    QCOMPARE(m_ui->find(QStringLiteral("connectButton"))->property("text").toString(), QStringLiteral("Bağlan"));

    // The other cases compare English texts, so the language is put back here.
    m_ui->setLanguage(0);
    QTRY_COMPARE(measurementsText->property("text").toString(), QStringLiteral("Measurements"));
}

void TestUiWindow::selectorSkipsDisabledItems()
{
    QQmlComponent component(m_ui->engine());
    // Three kinds of entry: one that says nothing about being enabled, one disabled and one
    // enabled. The first must count as enabled.
    component.setData("import QtQuick\n"
                      "ComboBoxNOX {\n"
                      "    textRole: \"text\"\n"
                      "    model: [{ text: \"first\" }, { text: \"locked\", enabled: false },\n"
                      "            { text: \"third\", enabled: true }]\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/selectorUnderTest.qml")));
    // The caller owns what create() returns. The parent item set below only places it in the
    // window and does not take ownership, so this pointer deletes it when the case ends.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* combo = qobject_cast<QQuickItem*>(object.get());
    combo->setParentItem(m_ui->window()->contentItem());
    // The item needs a place inside the window for real clicks to hit it.
    combo->setPosition(QPointF(400, 100));

    QVERIFY(m_ui->clickItem(combo));
    QObject* popup = combo->property("popup").value<QObject*>();
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    // Set to null, so a delegate that could not be fetched counts as not there yet.
    QQuickItem* delegates[3] = {};
    // The list builds its delegates when it is laid out.
    const auto fetchDelegates = [&] {
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegates[i]), Q_ARG(int, i));
        // False until all three exist, which makes the wait below ask again.
        return delegates[0] && delegates[1] && delegates[2];
    };
    QTRY_VERIFY(fetchDelegates());
    QVERIFY(delegates[0]->isEnabled());
    QVERIFY(!delegates[1]->isEnabled());
    QCOMPARE(delegates[1]->opacity(), 0.2);
    QVERIFY(delegates[2]->isEnabled());
    QCOMPARE(delegates[2]->opacity(), 1.0);

    QVERIFY(m_ui->clickItem(delegates[1]));
    // Time for a wrong selection to show itself before the index is compared.
    QTest::qWait(50);
    QCOMPARE(combo->property("currentIndex").toInt(), 0);
    // Clicked without opening the list again: the click on the disabled entry must have left it
    // open.
    QVERIFY(m_ui->clickItem(delegates[2]));
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 2);
}

// The hint where the recording buttons would be, the note on the temperature box, the
// disconnect question while recording, and no sample rate without a device.
void TestUiWindow::recordingPagesSayWhatTheyDo()
{
    SettingsManager* store = m_ui->settings();
    store->setRecord_enable(false);
    // Goes straight to the page by name, as the menu is not the subject here.
    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, QStringLiteral("measurements.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("measurements.qml"));
    QQuickItem* hint = m_ui->item(QStringLiteral("recordingOffHint"));
    QVERIFY(hint);
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->property("text").toString(), QStringLiteral("Recording is off. Enable it on the Recording page."));
    QVERIFY(!m_ui->item(QStringLiteral("saveToFileButton"))->isVisible());
    // Turning the setting on swaps the hint for the button on the page already in front.
    store->setRecord_enable(true);
    QTRY_VERIFY(!hint->isVisible());
    QVERIFY(m_ui->item(QStringLiteral("saveToFileButton"))->isVisible());
    QCOMPARE(m_ui->find(QStringLiteral("sampleRateText"))->property("text").toString(), QStringLiteral("-"));

    QMetaObject::invokeMethod(m_ui->window(), "navigateToPage", Q_ARG(QVariant, QStringLiteral("recordNOX.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("recordNOX.qml"));
    QQuickItem* note = m_ui->item(QStringLiteral("temperatureNote"));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QVERIFY(note->property("text").toString().contains(QStringLiteral("no temperature column")));

    QQuickItem* question = m_ui->item(QStringLiteral("disconnectRecordingText"));
    QVERIFY(question);
    // Confirms that the view model starts without a recording, so the text below can only appear
    // because of the flag set next.
    QVERIFY(!m_ui->window()->property("viewModel").value<QObject*>()->property("isRecordingInProgress").toBool());
    // Only the flag is set; no recording exists and no file is written.
    m_ui->controller()->setIsRecordingInProgress(true);
    QMetaObject::invokeMethod(m_ui->find(QStringLiteral("disconnectDialog")), "open");
    // An item in a closed dialog counts as not visible, so this becomes true only when the dialog
    // is open and the text is switched on.
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(question->property("text").toString(), QStringLiteral("A recording is running and will be closed."));
    QMetaObject::invokeMethod(m_ui->find(QStringLiteral("disconnectDialog")), "close");
    m_ui->controller()->setIsRecordingInProgress(false);
    QMetaObject::invokeMethod(m_ui->find(QStringLiteral("disconnectDialog")), "open");
    // The dialog has to be open before the text is found hidden; in a closed dialog it would be
    // hidden in any case.
    QTRY_VERIFY(m_ui->find(QStringLiteral("disconnectDialog"))->property("opened").toBool());
    QVERIFY(!question->isVisible());
}

// A file that names the other language switches the window at once, like the selector.
void TestUiWindow::configurationFileLanguageTakesEffect()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("turkish.ini"));
    SettingsManager* store = m_ui->settings();
    // The file is saved with language 1 and the store then set back to 0, so the change after
    // loading can only come from the file.
    store->setAppLanguage(1);
    m_ui->controller()->saveConfigurationToFile(path);
    store->setAppLanguage(0);
    m_ui->controller()->onRequestToChangeLanguage();
    // The starting point: the window is in English just before the file is loaded.
    QCOMPARE(m_ui->item(QStringLiteral("menu_measurements.qml_text"))->property("text").toString(),
             QStringLiteral("Measurements"));

    QSignalSpy notices(m_ui->controller(), &MainWindow::showNotice);
    m_ui->controller()->loadConfigurationFromFile_newGUI(path);
    // The store must hold the new language as soon as the call returns, while the window's text is
    // given time to follow.
    QCOMPARE(store->appLanguage(), 1);
    QTRY_COMPARE(m_ui->item(QStringLiteral("menu_measurements.qml_text"))->property("text").toString(),
                 QStringLiteral("Ölçümler"));
    // The load is announced once, and the change of language adds no second notice.
    QCOMPARE(notices.count(), 1);
    // Leaves the language at index 0, as the other language case does.
    m_ui->setLanguage(0);
}

QTEST_MAIN(TestUiWindow)
#include "tst_ui_window.moc"
