// The calibration page in the program's root document against the simulated device: the
// password and connection covers, the confirmation and result dialogs, the commit button
// that follows the upload's verdict, the calibration runs and the status table.
#include "ShortCalibrationTimings.h"
#include "calibration/CalibrationBackup.h"
#include "calibration/CalibrationTiming.h"
#include "link/LinkTiming.h"
#include "pages/PageHarness.h"
#include "session/MainWindow.h"
#include "sim/DeviceSimulator.h"

#include <QColor>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Both limits are upper bounds; a wait ends as soon as its condition holds, so raising them does
// not slow a passing run.
constexpr int kConnectMs = 20000;
constexpr int kFlowMs = 20000;

// Lets a frame be written as spaced byte pairs.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Writes a complete table in which index i holds scale * i, so a single value read back from the
// device tells which file it came from. Returns an empty path if the file cannot be opened. The
// text has no header, since comment lines are optional.
QString tableFile(const QString& path, float scale)
{
    QString text;
    for (int i = 0; i < DeviceSimulator::CalibrationFloatCount; ++i)
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(i)
                    .arg(CalibrationBackup::label(i), CalibrationBackup::valueText(scale * float(i)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    return path;
}

} // namespace

// Drives the real page by mouse and keyboard events and checks two ends: what the page shows, and
// what the simulated device received or stored. init() gives each test a fresh simulator and main
// window, so the page starts disconnected and locked; a test then calls connect() and, where it
// needs the controls, unlock(). The helpers find items by object name, so renaming one in the QML
// breaks the lookup here.
class TestCalibrationPage : public QObject
{
    Q_OBJECT

private slots:
    // Set before the first simulator or window exists, so nothing is created with the long waits.
    void initTestCase() { useShortCalibrationTimings(300); }

    // The order matters: the simulator must be running before its port path is known, and the
    // environment variable must be set before the harness and its controller are created.
    void init()
    {
        DeviceSimulator::Options options;
        options.linkPath = m_dir.filePath(QStringLiteral("ttyKORVEX0"));
        options.firmwareId = 403;
        m_sim = std::make_unique<DeviceSimulator>(options);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        qputenv("KORVEX4_PORT", m_sim->portPath().toLocal8Bit());
        m_harness = std::make_unique<PageHarness>();
        m_root = m_harness->loadMainWindow();
        QVERIFY(m_root);
        QVERIFY(m_harness->navigateTo(QStringLiteral("calibration.qml")));
        QTRY_VERIFY(m_harness->mainWindowPage(QStringLiteral("calibration.qml")));
        // The page is fetched after the wait, because it need not exist right after the
        // navigation.
        m_page = m_harness->mainWindowPage(QStringLiteral("calibration.qml"));
    }

    // The window goes first, while the simulated device is still there to take whatever the
    // closing connection sends. It runs after a failed test as well.
    void cleanup()
    {
        m_harness.reset();
        m_sim.reset();
    }

    // The connection cover lies over the password cover; the page stays unlocked over a
    // reconnection.
    void passwordAndConnectionCovers()
    {
        QQuickItem* connectionCover = item("connectionCover");
        QQuickItem* passwordCover = item("passwordCover");
        QVERIFY(connectionCover->isVisible());
        // Both covers are shown at the start; the stacking order decides which of them the user
        // sees.
        QVERIFY(connectionCover->z() > passwordCover->z());
        QVERIFY(connect());
        QTRY_VERIFY(!connectionCover->isVisible());
        QVERIFY(passwordCover->isVisible());
        QVERIFY(!item("calibrationContent")->isEnabled());

        QQuickItem* field = item("passwordField");
        QCOMPARE(field->property("echoMode").toInt(), 2);   // TextInput.Password
        // Capital letters are accepted, so it is the trailing space alone that gets this entry
        // refused.
        type("1357KQZ ");
        QVERIFY(click("passwordOkButton"));
        QCOMPARE(item("passwordMessage")->property("text").toString(), QStringLiteral("Password not correct!"));
        // The refused text is removed, so the next attempt starts from an empty field.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(passwordCover->isVisible());
        // The locked page changed nothing on the device.
        QTest::qWait(300);
        QVERIFY(!m_sim->isCalibrationMode());
        // Typing a character clears the old message. The field is then emptied again, since type()
        // adds to what is there and the "x" would spoil the password.
        type("x");
        QCOMPARE(item("passwordMessage")->property("text").toString(), QString());
        field->setProperty("text", QString());

        type("1357KQZ");
        QVERIFY(click("passwordOkButton"));
        QTRY_VERIFY(!passwordCover->isVisible());
        QVERIFY(item("calibrationContent")->isEnabled());
        QTRY_VERIFY(m_sim->isCalibrationMode());

        // A lost connection brings back the connection cover but not the password cover.
        m_harness->controller().disconnectFromDevice();
        QTRY_VERIFY(connectionCover->isVisible());
        QVERIFY(connect());
        QTRY_VERIFY(!connectionCover->isVisible());
        QVERIFY(!passwordCover->isVisible());
    }

    // "SAVE TO DEVICE FLASH" follows the upload's verdict: off after a rejected block, on after
    // a verified upload, off again after the commit.
    void commitButtonFollowsTheUpload()
    {
        QVERIFY(connect());
        unlock();
        QQuickItem* save = item("saveToFlashButton");
        QVERIFY(!save->isEnabled());

        // The fault is set for one block, so the second upload in this test is accepted.
        m_sim->setCalibrationFault(DeviceSimulator::CalibrationFault::RejectChecksum, 1);
        upload(tableFile(m_dir.filePath(QStringLiteral("a.txt")), 0.5f));
        QVERIFY(waitForResult(QStringLiteral("UPLOAD CALIBRATION")));
        // The page learns of the rejection through the read-back: the device still returns its old
        // table.
        QVERIFY2(resultText().startsWith(QStringLiteral("Read-back verification FAILED")), qPrintable(resultText()));
        QVERIFY(click("resultOkButton"));
        QVERIFY(!save->isEnabled());

        upload(tableFile(m_dir.filePath(QStringLiteral("b.txt")), 0.25f));
        QVERIFY(waitForResult(QStringLiteral("UPLOAD CALIBRATION")));
        QVERIFY(resultText().startsWith(QStringLiteral("Calibration uploaded and verified by read-back")));
        QVERIFY(click("resultOkButton"));
        // The button is polled, because it may follow the verdict a moment later than the dialog.
        QTRY_VERIFY(save->isEnabled());

        QVERIFY(click("saveToFlashButton"));
        QTRY_VERIFY(dialogOpen("confirmDialog"));
        QCOMPARE(PageHarness::find(m_page, QStringLiteral("confirmDialog"))->property("title").toString(),
                 QStringLiteral("SAVE TO DEVICE FLASH"));
        QVERIFY(click("confirmOkButton"));
        QVERIFY(waitForResult(QStringLiteral("SAVE TO DEVICE FLASH")));
        QCOMPARE(resultText(), QStringLiteral("Calibration saved to device permanent memory."));
        QVERIFY(click("resultOkButton"));
        QVERIFY(!save->isEnabled());
        // The verified file has 4 * 0.25 = 1.0 at index 4, the rejected one 4 * 0.5 = 2.0, so this
        // value shows which of them was committed.
        QCOMPARE(m_sim->permanentCalibrationTable().at(4), 1.0f);
    }

    // The current source run uses the channel of its own box, whatever range the ADC group shows.
    void currentSourceRunAfterConfirmation()
    {
        QVERIFY(connect());
        unlock();
        // The range box is moved off its start value to show that it has no influence on the frame
        // expected below.
        item("voltageRangeBox")->setProperty("currentIndex", 5);
        item("currentSourceChannelBox")->setProperty("currentIndex", 3);
        // Drops the traffic of connecting and unlocking, so that the checks below see what the
        // button caused.
        m_sim->clearTranscript();
        QVERIFY(click("currentSourceButton"));
        QTRY_VERIFY(dialogOpen("confirmDialog"));
        QCOMPARE(PageHarness::find(m_page, QStringLiteral("confirmDialogText"))->property("text").toString(),
                 QStringLiteral("Connect 100 ohm resistor to all analog input ports"));
        QVERIFY(click("confirmCancelButton"));
        QTRY_VERIFY(!dialogOpen("confirmDialog"));
        // Cancelling must leave the run frame unsent; the same frame is expected once the dialog
        // is confirmed.
        QVERIFY(!m_sim->receivedCommands().contains(hex("2A 08 00 00 00 02")));

        QVERIFY(click("currentSourceButton"));
        QTRY_VERIFY(dialogOpen("confirmDialog"));
        QVERIFY(click("confirmOkButton"));
        // The second byte is 1 shifted left by the box's index: 3 gives 08.
        QTRY_VERIFY(m_sim->receivedCommands().contains(hex("2A 08 00 00 00 02")));
    }

    void statusTableAndItsColours()
    {
        DeviceSimulator::StatusCounters counters = m_sim->statusCounters();
        // 16 appears in the table as 0X00000010, so the row is checked for its hexadecimal form as
        // well.
        counters.resetCause = 16;
        counters.spiResync = 3;
        m_sim->setStatusCounters(counters);
        QVERIFY(connect());
        unlock();
        // The panel stays hidden until a query has delivered rows.
        QVERIFY(!item("statusPanel")->isVisible());
        QVERIFY(click("statusQueryButton"));
        QTRY_VERIFY_WITH_TIMEOUT(item("statusPanel")->isVisible(), kFlowMs);
        QCOMPARE(item("statusQueryButton")->property("text").toString(), QStringLiteral("Durum Sorgula"));
        QObject* theme = m_harness->theme();
        // Colours are read from the theme instead of being written out, so a changed palette does
        // not break the test.
        const QColor warning = theme->property("warningText").value<QColor>();
        const QColor normal = theme->property("textColor").value<QColor>();
        QCOMPARE(item("statusValue0")->property("text").toString(), QStringLiteral("403"));
        QCOMPARE(item("statusValue1")->property("text").toString(), QStringLiteral("0X00000010"));
        QCOMPARE(item("statusValue2")->property("color").value<QColor>(), warning);
        QCOMPARE(item("statusValue3")->property("color").value<QColor>(), normal);
        // This value is not zero and still has the normal colour: a count above zero is not a
        // warning in every row.
        QVERIFY(item("statusValue5")->property("text").toString() != QStringLiteral("0"));
        QCOMPARE(item("statusValue5")->property("color").value<QColor>(), normal);

        // While a recording runs the query is refused and the table is cleared.
        m_harness->controller().setIsRecordingInProgress(true);
        QVERIFY(click("statusQueryButton"));
        QVERIFY(waitForResult(QStringLiteral("Durum Sorgula")));
        QCOMPARE(resultText(), QStringLiteral("Kayıt sürerken durum sorgulanamaz. Önce kaydı durdurun."));
        QVERIFY(!item("statusPanel")->isVisible());
        // Cleared again so that the window is not torn down in the recording state.
        m_harness->controller().setIsRecordingInProgress(false);
    }

private:
    // A failed lookup is logged with its name, because the caller sees just a null pointer.
    QQuickItem* item(const char* name)
    {
        QQuickItem* found = PageHarness::item(m_page, QString::fromLatin1(name));
        if (!found)
            qWarning() << "no item" << name;
        return found;
    }

    // Refuses a hidden or disabled target, then sends a mouse click to the window at the target's
    // centre. Because the event goes through the window, an item lying on top would receive it, as
    // with a real click. True means the click was sent, not that it had an effect.
    bool click(const char* name)
    {
        QQuickItem* target = item(name);
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(target->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // Sends one key event per character to the focused field, so the page's reactions to typing
    // run too. The characters are added to the text already there.
    void type(const char* text)
    {
        QQuickItem* field = item("passwordField");
        field->forceActiveFocus();
        for (const char* c = text; *c; ++c)
            QTest::keyClick(field->window(), *c);
    }

    // Returns true when the device is ready for the state the page is in: after the configuration
    // while locked, and after calibration mode has been entered once unlocked.
    bool connect()
    {
        // The spy must exist before the connection starts, or an early signal would be missed.
        QSignalSpy done(&m_harness->controller(), &MainWindow::configurationProcessingCompleted);
        m_harness->controller().on_connect_comboBox_currentIndexChanged(1);
        // The page's backend starts once the window is released, and only behind an accepted
        // password: the device is then in calibration mode.
        if (!done.wait(kConnectMs))
            return false;
        // Behind the password cover the device does not enter calibration mode, so waiting for it
        // would run into the limit.
        if (item("passwordCover")->isVisible())
            return true;
        return QTest::qWaitFor([this] { return m_sim->isCalibrationMode(); }, 5000);
    }

    // Sets the password directly and waits for both the cover to go and the device to enter
    // calibration mode. A failing QVERIFY leaves this helper but not the calling test, which goes
    // on and is reported as failed.
    void unlock()
    {
        item("passwordField")->setProperty("text", QStringLiteral("kqz1357"));
        QVERIFY(click("passwordOkButton"));
        QTRY_VERIFY(!item("passwordCover")->isVisible());
        QTRY_VERIFY(m_sim->isCalibrationMode());
    }

    // Goes from the chosen file up to the confirmed question and returns without waiting for the
    // transfer; waitForResult() follows in the tests.
    void upload(const QString& path)
    {
        QObject* dialog = PageHarness::find(m_page, QStringLiteral("calibrationFileDialog"));
        QVERIFY(dialog);
        // The platform's file dialog is not driven here: the choice it reports is.
        QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(path)));
        QCOMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(path));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
        QTRY_VERIFY(dialogOpen("confirmDialog"));
        QCOMPARE(PageHarness::find(m_page, QStringLiteral("confirmDialogText"))->property("text").toString(),
                 QStringLiteral("The calibration in the file will be loaded to the\ndevice temporarily (RAM only). "
                                "Continue?"));
        QVERIFY(click("confirmOkButton"));
    }

    // In Qt Quick Controls "opened" becomes true after the enter transition, so a click sent
    // afterwards meets a dialog that has stopped moving. A dialog that is not found counts as
    // closed.
    bool dialogOpen(const char* name)
    {
        QObject* dialog = PageHarness::find(m_page, QString::fromLatin1(name));
        return dialog && dialog->property("opened").toBool();
    }

    // Returns false both when no dialog opens in time and when the dialog of another operation
    // appears.
    bool waitForResult(const QString& title)
    {
        if (!QTest::qWaitFor([this] { return dialogOpen("resultDialog"); }, kFlowMs))
            return false;
        return PageHarness::find(m_page, QStringLiteral("resultDialog"))->property("title").toString() == title;
    }

    QString resultText()
    {
        return PageHarness::find(m_page, QStringLiteral("resultDialogText"))->property("text").toString();
    }

    QTemporaryDir m_dir;
    // Declared before the harness, so it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<PageHarness> m_harness;
    // Neither this pointer nor the page's is deleted here. Both are fetched anew by init() and
    // must not be used once the harness is reset.
    QQuickWindow* m_root = nullptr;
    QQuickItem* m_page = nullptr;
};

QTEST_MAIN(TestCalibrationPage)
#include "tst_calibration_page.moc"
