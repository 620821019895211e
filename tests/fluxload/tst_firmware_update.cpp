// The firmware update started from the program: the tool's output followed as it arrives, the
// update from the updates page against the simulator's boot loader, and the ways it can fail.

#include "SimBootLoaderSession.h"

#include "session/FlashTool.h"
#include "session/MainWindow.h"
#include "session/SessionTiming.h"
#include "ui/UiHarness.h"
#include "viewmodels/MainWindowVM.h"
#include "viewmodels/UpdatesVM.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

constexpr int kConnectTimeoutMs = 20000;
// An upper bound, not a delay: the wait that uses it ends as soon as the result message arrives.
constexpr int kUpdateTimeoutMs = 60000;
const QString kNotInstalled = QStringLiteral("Firmware update program not installed.\nPlease run installer again.");

// Each byte depends on its position, so a lost, repeated or swapped block changes the comparison
// with what the device received. Index 0 gives 5, index 1 gives 18, and index 20 gives 265 & 0xFF
// = 9. The sequence repeats after 256 bytes.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + 5) & 0xFF);
    return bytes;
}

// Replaces a file that already exists, since WriteOnly truncates. The folder must exist. A failed
// open or a short write returns false, which the callers turn into a test failure.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes the buffered bytes and gives up the write handle. Linux refuses to execute a
    // file that is still open for writing, so a script has to be closed before it is launched.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

// The box is made by the program and not handed to the test, so it is looked up by object name
// among the top-level widgets. Returns the first match, or null when there is none.
QMessageBox* resultBox()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (widget->objectName() == QLatin1String("firmwareUpdateResultBox"))
            return qobject_cast<QMessageBox*>(widget);
    }
    return nullptr;
}

void closeResultBoxes()
{
    while (QMessageBox* box = resultBox()) {
        // A closed box can remain in the list of top-level widgets. Without its name it is no
        // longer found, so the loop moves on to the next box and ends.
        box->setObjectName(QString());
        box->close();
    }
}

} // namespace

// The page test runs the whole interface against the simulator through m_sim and m_ui. The other
// tests need at most a MainWindow of their own, with shell scripts or bad images in place of a
// real update.
class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void toolOutputFollowed_data();
    void toolOutputFollowed();
    void toolFoundOnlyBesideTheProgram();

    void updateFromThePage();
    void missingToolWarns();
    void toolThatDoesNotReportReleasesTheWindow_data();
    void toolThatDoesNotReportReleasesTheWindow();
    void imageRefusedBeforeTheDevice_data();
    void imageRefusedBeforeTheDevice();
    void closeWaitsForTheTool();

private:
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<UiHarness> m_ui;
    // One folder serves all tests and data rows, so names such as image.bin are overwritten by a
    // later test. It is removed along with the test object.
    QTemporaryDir m_dir;
};

// Qt Test calls this after each test function and each data row, also after a failed check. The
// interface goes before the simulator, so the program is never left talking to a port whose other
// end has gone. Tests without a simulator leave m_sim null.
void TestFirmwareUpdate::cleanup()
{
    closeResultBoxes();
    m_ui.reset();
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
}

// Each row gives the pieces of output in the order they arrive and the state expected after the
// last one. Counts are decimal: 00000020 followed by 00000012 means 20 bytes in total and 20 - 12
// = 8 written.
void TestFirmwareUpdate::toolOutputFollowed_data()
{
    // Eight backspaces take back the eight digits of the previous count, so the next count
    // replaces it on the same line and the label stays.
    const QByteArray erase(8, '\b');
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<QString>("lastLine");
    const QByteArray banner = "\nApplication    : a.bin\nProgram Address: 0x4000\nErasing Flash:\n";
    QTest::newRow("nothing yet") << QList<QByteArray>{banner} << qint64(0) << qint64(0) << "Erasing Flash:";
    // Both the label and the number are cut between pieces, so neither can be recognised from a
    // single piece. The first count sets the total and leaves 0 written.
    QTest::newRow("first count split") << QList<QByteArray>{banner + "Remaining By", "tes: 0000", "0020"}
                                       << qint64(20) << qint64(0) << "Remaining Bytes: 00000020";
    // The cut falls before the last digit: 0000001 arrives first and the closing 2 afterwards. The
    // result has to come from 12 remaining, not from the unfinished number.
    QTest::newRow("second packet") << QList<QByteArray>{banner, "Remaining Bytes: 00000020" + erase + "0000001", "2"}
                                   << qint64(20) << qint64(8) << "Remaining Bytes: 00000012";
    // The remaining count runs 20, 12, 4, 0. The last erase ends one piece and its new digits open
    // the next, so the erase has to carry over. The final line break does not make the last line
    // empty.
    QTest::newRow("success")
        << QList<QByteArray>{banner + "Remaining Bytes: 00000020" + erase + "00000012" + erase + "00000004" + erase,
                             "00000000\nSuccessfully downloaded to device.\n"}
        << qint64(20) << qint64(20) << "Successfully downloaded to device.";
    // The error text follows the digits with no line break between them. The count must still read
    // as 12, so 8 bytes stay reported as written after the failure.
    QTest::newRow("failed packet")
        << QList<QByteArray>{banner + "Remaining Bytes: 00000020" + erase + "00000012Failed to Get Status\n"
                             "Failed to Send Packet data\n"}
        << qint64(20) << qint64(8) << "Failed to Send Packet data";
    // The carriage return before the line feed is not part of the last line. With no count in the
    // output, both numbers stay 0.
    QTest::newRow("console line ends") << QList<QByteArray>{"Failed to configure Host UART\r\n"}
                                       << qint64(0) << qint64(0) << "Failed to configure Host UART";
    QTest::newRow("silent tool") << QList<QByteArray>{} << qint64(0) << qint64(0) << "";
}

void TestFirmwareUpdate::toolOutputFollowed()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(qint64, total);
    QFETCH(qint64, written);
    QFETCH(QString, lastLine);
    // A single object takes all the pieces, because a label, number or erase begun in one append
    // may be finished by the next.
    FlashToolOutput output;
    for (const QByteArray& chunk : chunks)
        output.append(chunk);
    QCOMPARE(output.totalBytes(), total);
    QCOMPARE(output.writtenBytes(), written);
    QCOMPARE(output.lastLine(), lastLine);
}

void TestFirmwareUpdate::toolFoundOnlyBesideTheProgram()
{
    // The expected path is built from the program's own folder, so neither the search path nor the
    // working folder plays a part.
    QCOMPARE(FlashTool::defaultPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/fluxload"));
    // The 12 passed in does not appear in the result: the tool gets just the image, -c and the
    // port.
    QCOMPARE(FlashTool::arguments(QStringLiteral("/data/new.bin"), 12, QStringLiteral("/dev/ttyUSB0")),
             QStringList({QStringLiteral("/data/new.bin"), QStringLiteral("-c"), QStringLiteral("/dev/ttyUSB0")}));
}

void TestFirmwareUpdate::updateFromThePage()
{
    m_sim = std::make_unique<DeviceSimulator>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    // Set before the harness and its controller exist, so the simulator's port is in the
    // environment from their start.
    qputenv("KORVEX4_PORT", QFile::encodeName(m_sim->portPath()));
    m_ui = std::make_unique<UiHarness>();
    QVERIFY(m_ui->start());
    MainWindow* controller = m_ui->controller();
    controller->setFlashToolPath(QStringLiteral(FLUXLOAD_BINARY));
    const QString imagePath = m_dir.filePath(QStringLiteral("firmware.bin"));
    // 300 bytes do not divide evenly by 8: 37 full packets cover 296 and a short one carries the
    // last 4, so the uneven end of an image is covered too.
    const QByteArray image = pattern(300);
    QVERIFY(writeFile(imagePath, image));

    QVERIFY(m_ui->click(QStringLiteral("menu_updates.qml")));
    QTRY_COMPARE(m_ui->currentPage(), QStringLiteral("updates.qml"));
    QQuickItem* button = m_ui->item(QStringLiteral("updateFirmwareButton"));
    QVERIFY(button);
    QVERIFY(!button->isEnabled());   // no device yet

    m_ui->viewModel()->connectToDevice(1);
    // The block has to be seen first. Otherwise the next wait could look at a window that is
    // enabled only because connecting has not begun.
    QTRY_VERIFY(!m_ui->isWindowEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled() && controller->isDeviceConnected(), kConnectTimeoutMs);
    QTRY_VERIFY(button->isEnabled());
    QQuickItem* firmwareText = m_ui->item(QStringLiteral("deviceFirmwareText"));
    QVERIFY(firmwareText);
    QTRY_VERIFY(firmwareText->isVisible());
    QCOMPARE(firmwareText->property("text").toString(), QStringLiteral("Device firmware: 4.04"));
    QQuickItem* warningText = m_ui->item(QStringLiteral("updateWarningText"));
    QVERIFY(warningText);
    QVERIFY(!warningText->isVisible());
    bool warnedWhileRunning = false;
    // Context object for the connection below. The lambda holds local variables by reference while
    // the controller lives on until cleanup(), so the connection must end with this function, also
    // when a check returns early.
    QObject listener;
    // The warning is visible only during the update and hidden again by the time the result is
    // checked, so it is sampled on each progress signal and the finding kept for later.
    connect(controller, &MainWindow::firmwareUpdateChanged, &listener, [&] {
        if (controller->isFirmwareUpdateRunning() && warningText->isVisible())
            warnedWhileRunning = true;
    });
    // Drops the traffic of the connection, so the transcript checks at the end see only what was
    // sent from here on.
    m_sim->clearTranscript();

    // The spies are in place before the click, so the first blocking signal and its message are
    // recorded as well.
    QSignalSpy interaction(controller, &MainWindow::toggleWidgetInteraction);
    QSignalSpy pageMessage(controller, &MainWindow::updatesPageMessage);
    QSignalSpy progress(controller, &MainWindow::firmwareUpdateChanged);
    QVERIFY(m_ui->click(QStringLiteral("updateFirmwareButton")));
    QObject* fileDialog = m_ui->find(QStringLiteral("firmwareFileDialog"));
    QVERIFY(fileDialog);
    QTRY_VERIFY(fileDialog->property("visible").toBool());
    QCOMPARE(fileDialog->property("title").toString(), QStringLiteral("Choose Firmware Update File"));
    QCOMPARE(fileDialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Documents")));
    // The dialog is only opened and cancelled here. The choice itself is passed straight to the
    // page's function, so the test does not have to operate a file chooser.
    QVERIFY(QMetaObject::invokeMethod(fileDialog, "reject"));
    QTRY_VERIFY(!fileDialog->property("visible").toBool());
    // The file as the dialog hands it over on acceptance.
    QVERIFY(QMetaObject::invokeMethod(m_ui->find(QStringLiteral("updates.qml")), "firmwareFileChosen",
                                      Q_ARG(QVariant, QUrl::fromLocalFile(imagePath).toString())));

    // Runs the event loop, which the tool's output and the simulator's traffic need, and returns
    // on the first message. A false result means the update never reported an end.
    QVERIFY(pageMessage.wait(kUpdateTimeoutMs));
    QCOMPARE(pageMessage.first().at(0).toString(), QStringLiteral("Firmware Update"));
    QCOMPARE(pageMessage.first().at(1).toString(), QStringLiteral("Successfully downloaded to device."));

    // The device received the image byte for byte and was reset into its firmware.
    QCOMPARE(m_sim->bootLoaderImage(), image);
    QCOMPARE(m_sim->bootLoaderAddress(), 0x4000u);
    // Leaving the boot loader happens on the simulator's side and may come slightly after the
    // tool's success message, so it is polled.
    QTRY_VERIFY(!m_sim->inBootLoader());
    QVERIFY(SimBootLoaderSession::receivedCommand(*m_sim, 0x25));

    // Blocked with its message while the tool ran, released after; the port stays closed.
    QVERIFY(interaction.size() >= 2);
    QCOMPARE(interaction.first().at(0).toBool(), false);
    QCOMPARE(interaction.first().at(1).toString(), QStringLiteral("Firmware update is in progress. Please wait."));
    QCOMPARE(interaction.last().at(0).toBool(), true);
    QVERIFY(m_ui->isWindowEnabled());
    QTRY_VERIFY(!controller->isDeviceConnected());
    QVERIFY(!controller->isLinkWatchdogActive());
    QVERIFY(!button->isEnabled());

    // Progress went through the packets; both result dialogs show the tool's last line.
    QVERIFY(progress.size() >= 300 / 8);
    // The counts remain readable after the update has ended, with written equal to total.
    QCOMPARE(controller->firmwareUpdateBytesTotal(), qint64(300));
    QCOMPARE(controller->firmwareUpdateBytesWritten(), qint64(300));
    QVERIFY(!controller->isFirmwareUpdateRunning());
    QObject* dialog = m_ui->find(QStringLiteral("updatesMessageDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(m_ui->find(QStringLiteral("updatesMessageText"))->property("text").toString(),
             QStringLiteral("Successfully downloaded to device."));
    QMessageBox* box = resultBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Information"));
    QCOMPARE(box->text(), QStringLiteral("Successfully downloaded to device."));
    QVERIFY(m_ui->click(QStringLiteral("updatesMessageOkButton")));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Set by the listener during the update. Together with the next check it shows that the
    // warning came and went with the running tool.
    QVERIFY(warnedWhileRunning);
    QTRY_VERIFY(!warningText->isVisible());
    box->close();

    // From the update request on, the device received only boot-loader packets and the tool's
    // acknowledgements of the status packets: no STOP, MEAS or heartbeat reached its boot loader.
    const QList<DeviceSimulator::TranscriptEntry> transcript = m_sim->transcript();
    // Stays -1 when no update request is found. The loop does not stop at a match, so the last
    // request in the transcript counts.
    qsizetype request = -1;
    for (qsizetype i = 0; i < transcript.size(); ++i) {
        if (transcript[i].kind == DeviceSimulator::FrameKind::Command
            && transcript[i].bytes == QByteArray::fromHex("2f0000000055"))
            request = i;
    }
    QVERIFY(request >= 0);
    // At least one entry must follow the request. With none, the loop below would pass without
    // having checked anything.
    QVERIFY(transcript.size() > request + 1);
    for (qsizetype i = request + 1; i < transcript.size(); ++i) {
        const DeviceSimulator::TranscriptEntry& entry = transcript[i];
        // Three bytes are the smallest packet: size, checksum and one byte of data. The only
        // shorter entry allowed is the single byte cc, so any other stray byte fails and is
        // printed with its kind.
        const bool packet = entry.bytes.size() >= 3 || entry.bytes == QByteArray::fromHex("cc");
        QVERIFY2(entry.kind == DeviceSimulator::FrameKind::BootLoader && packet,
                 qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(DeviceSimulator::frameKindName(entry.kind)),
                                                       QString::fromLatin1(entry.bytes.toHex(' ')))));
    }

    // The window is idle, also after the link state was looked at again: the drawer offers
    // Connect, and a new connection streams.
    QTest::qWait(SessionTiming::current().linkStateMs * 2);
    QCOMPARE(controller->linkState(), int(MainWindow::LinkIdle));
    QCOMPARE(controller->linkStateText(), QString());
    QCOMPARE(m_ui->item(QStringLiteral("connectButton"))->property("text").toString(), QStringLiteral("Connect"));
    m_ui->viewModel()->connectToDevice(1);
    QTRY_VERIFY(!m_ui->isWindowEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->isWindowEnabled() && controller->isDeviceConnected(), kConnectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(controller->linkState(), int(MainWindow::LinkFlowing), 5000);
    // The controller's state and the simulator's are checked separately: the program sees data
    // flowing, and the device agrees that it is streaming.
    QTRY_VERIFY(m_sim->isStreaming());
    QCOMPARE(m_ui->item(QStringLiteral("connectButton"))->property("text").toString(), QStringLiteral("Disconnect"));
}

void TestFirmwareUpdate::missingToolWarns()
{
    // A tool in the working folder does not count: only the one beside the program would.
    const QString workingFolder = m_dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(workingFolder));
    QVERIFY(QFile::copy(QStringLiteral(FLUXLOAD_BINARY), workingFolder + QStringLiteral("/fluxload")));
    // The working folder belongs to the whole process. It is changed for the lookup and put back
    // once the request has been made, so later tests are not affected.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingFolder));
    const QString imagePath = m_dir.filePath(QStringLiteral("missing-tool.bin"));
    QVERIFY(writeFile(imagePath, pattern(20)));

    MainWindow controller;
    UpdatesVM viewModel(&controller);
    // Holds only as long as no file named fluxload lies beside the test program itself.
    QVERIFY(!viewModel.isFlashToolAvailable());
    QSignalSpy warning(&controller, &MainWindow::showWarningMessage);
    QSignalSpy frames(&controller, &MainWindow::serial_write_buffer);
    // Takes a URL string and starts the attempt by itself. The image exists here, so the missing
    // tool is what gets reported. The warning comes before the call returns, which is why no wait
    // follows.
    viewModel.setUpdateFileName(QUrl::fromLocalFile(imagePath).toString());
    QDir::setCurrent(previous);

    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().at(0).toString(), QStringLiteral("Warning!"));
    QCOMPARE(warning.first().at(1).toString(), kNotInstalled);
    // Without a tool the device must not be sent the update request, or it would sit in its boot
    // loader with nothing to write its firmware.
    QCOMPARE(frames.size(), 0);
    QVERIFY(!controller.isFirmwareUpdateRunning());

    // A missing image is said so; an empty choice does nothing.
    viewModel.setUpdateFileName(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("absent.bin"))).toString());
    viewModel.setUpdateFileName(QString());
    // One warning for the missing tool and one for the absent image; the empty name added none.
    // The tool is still missing at this point, so the second text also shows that the image is
    // checked first.
    QCOMPARE(warning.size(), 2);
    QVERIFY(warning.last().at(1).toString().startsWith(QStringLiteral("The firmware image does not exist:")));
    QCOMPARE(frames.size(), 0);

    // The same view model now reports the tool as available, so the answer follows the current
    // path and is not fixed at construction.
    controller.setFlashToolPath(QStringLiteral(FLUXLOAD_BINARY));
    QVERIFY(viewModel.isFlashToolAvailable());
}

void TestFirmwareUpdate::toolThatDoesNotReportReleasesTheWindow_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("cause");
    // The file has no execute permission, so the process never begins.
    QTest::newRow("cannot start") << QByteArray("not a program\n") << false << "could not be started";
    // The script prints a first count and then kills itself with a signal, so it ends in mid-line,
    // without a result or an ordinary exit code.
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nprintf 'Remaining Bytes: 00000020'\nkill -SEGV $$\n") << true
                             << "stopped unexpectedly";
}

void TestFirmwareUpdate::toolThatDoesNotReportReleasesTheWindow()
{
    QFETCH(QByteArray, tool);
    QFETCH(bool, executable);
    QFETCH(QString, cause);
    // The row's name goes into the file name with spaces turned into dashes, giving
    // tool-cannot-start and tool-crashes, so the rows do not share a file.
    const QString toolPath = m_dir.filePath(QStringLiteral("tool-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(writeFile(toolPath, tool, executable));
    const QString imagePath = m_dir.filePath(QStringLiteral("image.bin"));
    QVERIFY(writeFile(imagePath, pattern(20)));

    MainWindow controller;
    controller.setFlashToolPath(toolPath);
    QSignalSpy interaction(&controller, &MainWindow::toggleWidgetInteraction);
    QSignalSpy warning(&controller, &MainWindow::showWarningMessage);
    QSignalSpy pageMessage(&controller, &MainWindow::updatesPageMessage);
    QSignalSpy frames(&controller, &MainWindow::serial_write_buffer);
    // Takes a plain path, unlike setUpdateFileName. The update already counts as running when the
    // call returns, even for a tool that cannot start; the failure is reported later through the
    // event loop.
    controller.launchFlashTool(imagePath);
    QVERIFY(controller.isFirmwareUpdateRunning());
    // The request went out once, before the outcome of the tool was known. The device may
    // therefore be waiting in its boot loader, which is why the warning has to tell the user how
    // to get it out.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().at(0).toByteArray(), QByteArray::fromHex("2f0000000055"));

    QVERIFY(warning.wait(10000));
    QVERIFY(!controller.isFirmwareUpdateRunning());
    QCOMPARE(interaction.first().at(0).toBool(), false);
    QCOMPARE(interaction.last().at(0).toBool(), true);
    const QString text = warning.first().at(1).toString();
    QVERIFY2(text.contains(cause), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("boot loader")) && text.contains(QStringLiteral("off and on again")),
             qPrintable(text));
    // The warning, the page message and the stored result must carry the same text, so whichever
    // the user sees gives the same advice.
    QCOMPARE(pageMessage.size(), 1);
    QCOMPARE(pageMessage.first().at(1).toString(), text);
    QCOMPARE(controller.firmwareUpdateResult(), text);
}

void TestFirmwareUpdate::imageRefusedBeforeTheDevice_data()
{
    // The size also selects the case: -1 creates nothing, -2 creates a folder, and 0 or more
    // creates a file of that many bytes.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << qint64(-1) << "The firmware image does not exist:\n";
    QTest::newRow("folder") << qint64(-2) << "The firmware image does not exist:\n";
    QTest::newRow("empty") << qint64(0) << "The firmware image is empty:\n";
    // One byte over the limit: 0x40000 - 0x4000 is 262144 - 16384 = 245760, so the image has
    // 245761 bytes.
    QTest::newRow("too large") << qint64(0x40000 - 0x4000 + 1)
                               << "The firmware image is larger than the device can hold\n(245761 bytes, at most 245760):\n";
}

// An image that cannot be right never sends the device into its boot loader.
void TestFirmwareUpdate::imageRefusedBeforeTheDevice()
{
    QFETCH(qint64, size);
    QFETCH(QString, message);
    QString imagePath = m_dir.filePath(QStringLiteral("refused-%1.bin").arg(size));
    if (size >= 0)
        QVERIFY(writeFile(imagePath, QByteArray(int(size), '\x7E')));
    // A folder exists as a path but is not an image, so it must be refused with the same message
    // as a missing file.
    if (size == -2) {
        imagePath = m_dir.filePath(QStringLiteral("folder.bin"));
        QVERIFY(QDir().mkpath(imagePath));
    }
    MainWindow controller;
    controller.setFlashToolPath(QStringLiteral(FLUXLOAD_BINARY));
    QSignalSpy warning(&controller, &MainWindow::showWarningMessage);
    QSignalSpy frames(&controller, &MainWindow::serial_write_buffer);
    QSignalSpy interaction(&controller, &MainWindow::toggleWidgetInteraction);
    controller.launchFlashTool(imagePath);
    // The refusal is complete when launchFlashTool returns; no event loop runs in between.
    QCOMPARE(warning.size(), 1);
    QCOMPARE(warning.first().at(1).toString(), message + QDir::toNativeSeparators(imagePath));
    QCOMPARE(frames.size(), 0);
    QCOMPARE(interaction.size(), 0);
    QVERIFY(!controller.isFirmwareUpdateRunning());
}

// A close request during an update waits for the tool and says so; the tool is never cut off.
void TestFirmwareUpdate::closeWaitsForTheTool()
{
    // The script reports 20 bytes remaining, then 12 and then 0, with a second between the steps.
    // That leaves time to ask for the close before anything is written and to watch the message
    // change.
    const QString toolPath = m_dir.filePath(QStringLiteral("slow-tool"));
    QVERIFY(writeFile(toolPath,
                      "#!/bin/sh\nprintf 'Remaining Bytes: 00000020'\nsleep 1\n"
                      "printf '\\b\\b\\b\\b\\b\\b\\b\\b00000012'\nsleep 1\n"
                      "printf '\\b\\b\\b\\b\\b\\b\\b\\b00000000\\nSuccessfully downloaded to device.\\n'\n",
                      true));
    const QString imagePath = m_dir.filePath(QStringLiteral("image.bin"));
    QVERIFY(writeFile(imagePath, pattern(20)));

    MainWindow controller;
    controller.setFlashToolPath(toolPath);
    QSignalSpy interaction(&controller, &MainWindow::toggleWidgetInteraction);
    QSignalSpy pageMessage(&controller, &MainWindow::updatesPageMessage);
    controller.launchFlashTool(imagePath);
    // Waits for the first count, since the message checked below names the total. The close is
    // then requested during the script's first pause.
    QTRY_COMPARE(controller.firmwareUpdateBytesTotal(), qint64(20));

    int closes = 0;
    // Returns true when the close is put off and the callback kept, and false when no update is
    // running and the callback has already run.
    QVERIFY(controller.closeWhenFirmwareUpdateEnded([&closes] { ++closes; }));
    QCOMPARE(closes, 0);
    QCOMPARE(interaction.last().at(0).toBool(), false);
    QCOMPARE(interaction.last().at(1).toString(),
             QStringLiteral("Firmware update in progress...\n0 of 20 bytes written.\nThe program closes when the "
                            "update has ended.\nDo not unplug the device."));
    // The blocking message is renewed with the progress after the close was requested, from 0 to 8
    // of 20 bytes, while the callback is still held back.
    QTRY_COMPARE_WITH_TIMEOUT(controller.firmwareUpdateBytesWritten(), qint64(8), 5000);
    QCOMPARE(closes, 0);
    QVERIFY(interaction.last().at(1).toString().contains(QStringLiteral("8 of 20 bytes written.")));

    QVERIFY(pageMessage.wait(10000));
    QCOMPARE(pageMessage.first().at(1).toString(), QStringLiteral("Successfully downloaded to device."));
    // The kept callback has run exactly once, and not before the tool reported its result.
    QCOMPARE(closes, 1);
    QVERIFY(!controller.isFirmwareUpdateRunning());
    closeResultBoxes();

    // Without an update the close runs at once.
    QVERIFY(!controller.closeWhenFirmwareUpdateEnded([&closes] { ++closes; }));
    // The second callback ran inside the call itself, raising the count from 1 to 2.
    QCOMPARE(closes, 2);
}

// With Qt Widgets linked in, this macro creates a QApplication, which the message boxes and the
// search through top-level widgets require.
QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmware_update.moc"
