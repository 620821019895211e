// Calibration and service operations of the controller against the simulated device on a
// pseudo-terminal: table download and backup file, upload with backup, read-back and commit,
// the firmware gate, retries and timeouts, checksum rejection, the status query, the
// calibration runs, refusals, and the page's view model while it is locked.
#include "ShortCalibrationTimings.h"
#include "session/LogCapture.h"
#include "session/SimSession.h"
#include "calibration/CalibrationAccess.h"
#include "calibration/CalibrationBackup.h"
#include "calibration/CalibrationTiming.h"
#include "link/LinkTiming.h"
#include "link/serial_port.h"
#include "platform/AppPaths.h"
#include "session/SessionTiming.h"
#include "viewmodels/CalibrationVM.h"
#include "viewmodels/MainWindowVM.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace {

// Lets a command frame be written as separate bytes, the way the constants below are.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Complete command frames. The tests look for them in the simulator's record by comparing all
// bytes, so a frame with one different argument byte is not found.
const QByteArray kStop = hex("01 00 00 00 00 00");
const QByteArray kSettings = hex("00 00 00 00 00 00");
const QByteArray kMeas = hex("00 00 00 00 00 01");
const QByteArray kCalibDownload = hex("40 00 00 00 00 00");
const QByteArray kCalibUpload = hex("41 00 00 00 00 A5");
const QByteArray kCalibSave = hex("42 00 00 00 00 A5");
const QByteArray kStatusDump = hex("43 00 00 00 00 55");
const QByteArray kWake = hex("34 00 00 00 00 00");

// Upper limits, not pauses: the waits end with the signal, so the long values cost time only when
// a test fails.
constexpr int kConnectMs = 20000;
constexpr int kFlowMs = 20000;

// The exact texts the user sees. They are compared whole, line breaks included, so a change of
// wording in the program has to be made here too.
const QString kUploadVerified = QStringLiteral(
    "Calibration uploaded and verified by read-back (temporary - RAM only).\nVerify your measurements, then use "
    "SAVE TO DEVICE FLASH\nto make it permanent.");
const QString kNoVerifiedUpload = QStringLiteral(
    "There is no verified calibration to save.\nUpload a calibration file on this connection first;\nit is saved "
    "only after its read-back matched.");
const QString kClosedBeforeTheEnd =
    QStringLiteral("The connection to the device was closed before the operation ended.");
// Looked for only to prove that it was not sent after a wrong password.
const QByteArray kBackOn = hex("2E 00 00 00 00 01");

const QString kReadBackFailed = QStringLiteral(
    "Read-back verification FAILED: device data does not match the file.\nThe device may have rejected the block "
    "(checksum) or is in an\nunexpected state. Do NOT save to flash; reconnect and try again.");

// Gives every entry its own value, so a swapped or shifted index shows up in a comparison. With
// scale 1 entry 17 is 17.5 / 7 = 2.5. Tables with different scales differ in every entry, as none
// of the values is 0.
QVector<float> distinctTable(float scale)
{
    QVector<float> table(DeviceSimulator::CalibrationFloatCount);
    for (int i = 0; i < table.size(); ++i)
        table[i] = scale * (float(i) + 0.5f) / 7.0f;
    return table;
}

// Writes a table the way a user might leave it after editing: blanks instead of tabs, an empty
// line, comments. Each line names its own index, so the reversed order must still give the same
// table.
QString fileText(const QVector<float>& values, bool reversed)
{
    QList<int> order;
    for (int i = 0; i < values.size(); ++i)
        order.append(i);
    if (reversed)
        std::reverse(order.begin(), order.end());
    QString text = QStringLiteral("# hand-edited copy\n\n");
    for (int i : order) {
        text += QStringLiteral("%1  %2  %3\n").arg(i).arg(CalibrationBackup::label(i), CalibrationBackup::valueText(values[i]));
        // An indented comment between two values has to be skipped just like one at the start of a
        // line.
        if (i == 264)
            text += QStringLiteral("   # a note between the lines\n");
    }
    return text;
}

// Replaces an existing file. The file is closed, and so flushed, when the function returns, before
// a test hands the path on. A failed open gives an empty path.
QString writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    return path;
}

// init() empties this folder, so the list holds only backups made by the running test.
QStringList backupFiles()
{
    return QDir(AppPaths::calibrationFolder()).entryList({QStringLiteral("KORVEX-4_kalibrasyon_*.txt")}, QDir::Files);
}

// The texts shown while the page was blocked, in order. The signal's first argument is false when
// it blocks and true when it releases, and releases are left out.
QStringList busyTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const auto& args : spy) {
        if (!args.at(0).toBool())
            texts.append(args.at(1).toString());
    }
    return texts;
}

} // namespace

// Runs the real controller against a simulated device and checks both ends: the signals the page
// would get, and the commands and tables the device ends up with. Each test, and each data row,
// gets its own session from init(), then usually calls startConnected(), which leaves the device
// in calibration mode. Refusals are emitted during the call itself, so those tests read the spy at
// once; operations that talk to the device need a wait.
class TestCalibrationSim : public QObject
{
    Q_OBJECT

private slots:
    // Applies to the whole process and is set once, so a test that changes the timings has to put
    // them back.
    void initTestCase() { useShortCalibrationTimings(400); }

    // The session is only created here. Each test starts it itself, because the firmware number
    // has to be chosen before the connection.
    void init()
    {
        QDir(AppPaths::calibrationFolder()).removeRecursively();
        m_session = std::make_unique<SimSession>();
    }

    // Ends the old session before init() builds the next. Assigning over it in init() would create
    // the new one first, and for a moment two would exist.
    void cleanup()
    {
        m_session.reset();
    }

    void downloadWritesTheBackupFile()
    {
        QVERIFY(startConnected());
        const QVector<float> table = distinctTable(3.0f);
        sim().setCalibrationTable(table);
        // Drops what connecting and entering calibration mode sent, so the record holds only this
        // operation.
        sim().clearTranscript();
        QSignalSpy finished(&window(), &MainWindow::calibrationDownloadFinished);
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);

        window().on_download_calibration_pushButton_clicked();
        QVERIFY(finished.wait(kFlowMs));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Success"));
        const QStringList files = backupFiles();
        QCOMPARE(files.size(), 1);
        const QString path = AppPaths::calibrationFolder() + QLatin1Char('/') + files.first();
        QCOMPARE(finished.first().at(2).toString(),
                 QStringLiteral("Calibration data saved to:\n%1").arg(QDir::toNativeSeparators(path)));
        // The last signal must be a release; otherwise the page would stay blocked after the
        // download.
        QCOMPARE(blocking.last().at(0).toBool(), true);

        const QList<QByteArray> commands = sim().receivedCommands();
        const qsizetype request = commands.indexOf(kCalibDownload);
        QVERIFY(request >= 2);
        // The request has to come directly after STOP and SETTINGS. Any other command in between
        // would break this comparison.
        QCOMPARE(commands.mid(request - 2, 2), (QList<QByteArray>{kStop, kSettings}));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Lines end in a bare line feed on every platform, so the file is read here without text
        // translation.
        QVERIFY(!raw.contains('\r'));
        const QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
        // 14 header lines, 529 values, and the empty string that split() returns after the final
        // line feed.
        QCOMPARE(lines.size(), 14 + 529 + 1);
        QCOMPARE(lines.at(0), QStringLiteral("# KORVEX-4 Kalibrasyon Yedegi"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("# Tarih         : ")));
        QCOMPARE(lines.at(2), QStringLiteral("# Cihaz (FTDI S/N): SIM00001"));
        QCOMPARE(lines.at(3), QStringLiteral("# Cihaz ic ID    : 41017  (config'ten)"));
        // 529 floats of 4 bytes are 2116 bytes.
        QCOMPARE(lines.at(4), QStringLiteral("# Toplam         : 2116 bayt (529 float)"));
        QCOMPARE(lines.at(13), QStringLiteral("# Index\tEtiket\tDeger"));
        for (int i = 0; i < 529; ++i) {
            // The value is compared as text made by the same valueText(), so this checks index,
            // label and order. The upload tests show that the text reads back as the same number.
            const QString expected = QStringLiteral("%1\t%2\t%3")
                                         .arg(i)
                                         .arg(CalibrationBackup::label(i), CalibrationBackup::valueText(table[i]));
            QCOMPARE(lines.at(14 + i), expected);
        }
        QCOMPARE(lines.last(), QString());
    }

    // An edited file, its lines reversed and with comments, is backed up against, sent,
    // read back and committed; the device's permanent memory then holds it.
    void uploadVerifyAndCommit()
    {
        QVERIFY(startConnected());
        const QVector<float> before = distinctTable(1.0f);
        sim().setCalibrationTable(before);
        // The negative scale makes every entry differ from the table before, so no part of the
        // upload can go unnoticed.
        const QVector<float> edited = distinctTable(-2.5f);
        const QString path = writeFile(m_dir.filePath(QStringLiteral("edited.txt")), fileText(edited, true));
        sim().clearTranscript();

        LogCapture log;
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);
        window().uploadCalibrationFromFile(path);
        // The state changes during the call itself: 1 while the backup before the upload runs, 0
        // when nothing is running.
        QCOMPARE(window().calibrationFlowState(), 1);
        QVERIFY(uploaded.wait(kFlowMs));
        QCOMPARE(uploaded.first().at(1).toString(), kUploadVerified);
        QCOMPARE(uploaded.first().at(0).toBool(), true);
        QCOMPARE(window().calibrationFlowState(), 0);
        QCOMPARE(sim().calibrationTable(), edited);
        // The upload changes only the working table. The permanent one stays as it was until the
        // save.
        QCOMPARE(sim().permanentCalibrationTable() == edited, false);
        // One blocking text for each phase, in order. The page stays informed through backup,
        // upload and read-back without a separate request.
        QCOMPARE(busyTexts(blocking), (QStringList{QStringLiteral("Backing up current device calibration..."),
                                                   QStringLiteral("Uploading calibration to device. Please wait..."),
                                                   QStringLiteral("Verifying calibration (read-back)...")}));
        QCOMPARE(blocking.last().at(0).toBool(), true);
        QCOMPARE(log.count(QStringLiteral("Calibration read-back verify: MATCH (rx 2116 bytes)")), 1);
        QCOMPARE(log.count(QStringLiteral("Pre-upload calibration backup:")), 1);

        // The automatic backup holds the table the device had before.
        const QStringList files = backupFiles();
        QCOMPARE(files.size(), 1);
        QFile backup(AppPaths::calibrationFolder() + QLatin1Char('/') + files.first());
        QVERIFY(backup.open(QIODevice::ReadOnly | QIODevice::Text));
        const CalibrationBackup::ParseResult saved = CalibrationBackup::parse(QString::fromUtf8(backup.readAll()));
        QVERIFY(saved.ok);
        QCOMPARE(saved.table.size(), 2116);
        // The old table is sent through the same text form before comparing, so both sides have
        // passed the same conversion.
        QCOMPARE(CalibrationBackup::parse(fileText(before, false)).table, saved.table);

        // Backup request, upload frame and block, read-back request, in that order.
        const QList<DeviceSimulator::TranscriptEntry> transcript = sim().transcript();
        QStringList order;
        // Only these entries are kept. STOP, SETTINGS and the heartbeat also appear in the record
        // and would make the order hard to compare.
        for (const auto& entry : transcript) {
            if (entry.bytes == kCalibDownload)
                order << QStringLiteral("download");
            else if (entry.bytes == kCalibUpload)
                order << QStringLiteral("upload");
            else if (entry.kind == DeviceSimulator::FrameKind::Block)
                order << QStringLiteral("block %1").arg(entry.bytes.size());
        }
        // The block is the 2116 bytes of the table and 2 more. The first download is the backup,
        // the last one the read-back.
        QCOMPARE(order, (QStringList{"download", "upload", "block 2118", "download"}));

        QSignalSpy saved2(&window(), &MainWindow::calibrationSaveFinished);
        window().saveCalibrationToFlash();
        QVERIFY(saved2.wait(kFlowMs));
        QCOMPARE(saved2.first().at(1).toString(), QStringLiteral("Calibration saved to device permanent memory."));
        QCOMPARE(saved2.first().at(0).toBool(), true);
        // Only now does the permanent table match the file.
        QCOMPARE(sim().permanentCalibrationTable(), edited);
        const QList<QByteArray> commands = sim().receivedCommands();
        // The status is asked for after the save command, as the success message rests on the
        // device's own answer.
        QVERIFY(commands.indexOf(kStatusDump) > commands.indexOf(kCalibSave));
        // The table is read back once more just before the save.
        QVERIFY(commands.lastIndexOf(kCalibDownload) >= 0);
        // If the save had never been sent, indexOf() would give -1 and this would fail as well.
        QVERIFY(commands.lastIndexOf(kCalibDownload) < commands.indexOf(kCalibSave));
        QCOMPARE(log.count(QStringLiteral("Calibration check before save: MATCH (rx 2116 bytes)")), 1);
        QCOMPARE(blocking.last().at(0).toBool(), true);
    }

    // Refusals before anything is sent, and the parse errors of a file.
    void uploadRefusals()
    {
        QVERIFY(startConnected());
        QString missing = fileText(distinctTable(1.0f), false);
        // Cuts out exactly one line. The text must match what fileText() writes, two blanks
        // between the fields included, or nothing is removed and the file stays complete.
        missing.remove(QStringLiteral("17  ADC_Offset[17]  ") + CalibrationBackup::valueText(distinctTable(1.0f)[17])
                       + QLatin1Char('\n'));
        // A file that cannot be opened, one with a word too many on its second line, and one with
        // a single value missing. The message names the path, the line or the count.
        const struct {
            QString path;
            QString message;
        } cases[] = {
            {m_dir.filePath(QStringLiteral("absent.txt")),
             QStringLiteral("Calibration file could not be opened:\n%1").arg(m_dir.filePath(QStringLiteral("absent.txt")))},
            {writeFile(m_dir.filePath(QStringLiteral("word.txt")), QStringLiteral("# c\n0 ADC_Offset[0] 1 more\n")),
             QStringLiteral("Invalid calibration file (line 2):\n0 ADC_Offset[0] 1 more")},
            {writeFile(m_dir.filePath(QStringLiteral("missing.txt")), missing),
             QStringLiteral("Invalid calibration file: 1 of 529 values are missing.")},
        };
        sim().clearTranscript();
        for (const auto& c : cases) {
            QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
            window().uploadCalibrationFromFile(c.path);
            // The refusal arrives during the call, so no wait is needed.
            QCOMPARE(uploaded.count(), 1);
            QCOMPARE(uploaded.first().at(0).toBool(), false);
            QCOMPARE(uploaded.first().at(1).toString(), c.message);
            QCOMPARE(window().calibrationFlowState(), 0);
        }
        // Gives a command that was queued by mistake the time to reach the device before its
        // absence is checked.
        QTest::qWait(300);
        QVERIFY(!sim().receivedCommands().contains(kCalibDownload));
        QVERIFY(!sim().receivedCommands().contains(kStop));
    }

    // Changing the table needs firmware 402 or newer; reading it does not. The number 401 is shown
    // to the user as 4.01.
    void firmware401RefusesUploadAndCommitButDownloads()
    {
        QVERIFY(startConnected(401));
        const QString path = writeFile(m_dir.filePath(QStringLiteral("t.txt")), fileText(distinctTable(1.0f), false));
        const QString refusal
            = QStringLiteral("Calibration upload requires firmware 4.02 or newer.\nThis device reports version 4.01.");
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        QSignalSpy saved(&window(), &MainWindow::calibrationSaveFinished);
        // The file itself is good, so only the firmware can be the reason for the refusal.
        window().uploadCalibrationFromFile(path);
        window().saveCalibrationToFlash();
        QCOMPARE(uploaded.count(), 1);
        QCOMPARE(uploaded.first().at(1).toString(), refusal);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().at(0).toBool(), false);
        QCOMPARE(saved.first().at(1).toString(), refusal);

        QSignalSpy downloaded(&window(), &MainWindow::calibrationDownloadFinished);
        window().on_download_calibration_pushButton_clicked();
        QVERIFY(downloaded.wait(kFlowMs));
        QCOMPARE(downloaded.first().at(0).toBool(), true);
        QVERIFY(!sim().receivedCommands().contains(kCalibUpload));
        QVERIFY(!sim().receivedCommands().contains(kCalibSave));
    }

    void silentTwiceThenAnswered()
    {
        QVERIFY(startConnected());
        // The device ignores two requests and answers the third, which is the last attempt
        // allowed.
        sim().setCalibrationFault(DeviceSimulator::CalibrationFault::SilentRequests, 2);
        sim().clearTranscript();
        LogCapture log;
        QSignalSpy finished(&window(), &MainWindow::calibrationDownloadFinished);
        window().on_download_calibration_pushButton_clicked();
        QVERIFY(finished.wait(kFlowMs));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(log.count(QStringLiteral("Calibration download timeout - retry 2 / 3")), 1);
        // The log counts attempts, not repeats: the first repeat is "retry 2 / 3". Three requests
        // are therefore seen at the device.
        QCOMPARE(log.count(QStringLiteral("Calibration download timeout - retry 3 / 3")), 1);
        QCOMPARE(log.count(QStringLiteral("TIMEOUT - device did not respond")), 0);
        QCOMPARE(sim().receivedCommands().count(kCalibDownload), 3);
        QCOMPARE(backupFiles().size(), 1);
    }

    void neverAnswered_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain download") << false << "Calibration data download timed out.\nPlease try again.";
        QTest::newRow("backup before an upload")
            << true
            << "Automatic backup failed: device did not respond to the\ncalibration read command. Upload "
               "cancelled.\n(Check that firmware is 4.02 or newer.)";
    }
    // The same silence hits a plain download or the backup before an upload. Both give up after
    // three requests, but each reports through its own signal and with its own text.
    void neverAnswered()
    {
        QFETCH(bool, upload);
        QFETCH(QString, message);
        QVERIFY(startConnected());
        // With -1 the fault does not wear off, so all three attempts stay unanswered.
        sim().setCalibrationFault(DeviceSimulator::CalibrationFault::SilentRequests, -1);
        sim().clearTranscript();
        LogCapture log;
        QSignalSpy downloaded(&window(), &MainWindow::calibrationDownloadFinished);
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);
        if (upload)
            window().uploadCalibrationFromFile(
                writeFile(m_dir.filePath(QStringLiteral("t.txt")), fileText(distinctTable(1.0f), false)));
        else
            window().on_download_calibration_pushButton_clicked();
        // A reference, since a QSignalSpy cannot be copied.
        QSignalSpy& outcome = upload ? uploaded : downloaded;
        QVERIFY(outcome.wait(kFlowMs));
        QCOMPARE(outcome.first().at(0).toBool(), false);
        // The message is the last argument of both signals, although the download signal has one
        // argument more.
        QCOMPARE(outcome.last().last().toString(), message);
        if (!upload)
            QCOMPARE(downloaded.first().at(1).toString(), QStringLiteral("Timeout"));
        QCOMPARE(sim().receivedCommands().count(kCalibDownload), 3);
        // The logged flow state tells the two cases apart: 1 for the backup before an upload, 0
        // for a plain download.
        QCOMPARE(log.count(QStringLiteral("Calibration download TIMEOUT - device did not respond! flowState: %1")
                               .arg(upload ? 1 : 0)),
                 1);
        QCOMPARE(window().calibrationFlowState(), 0);
        QCOMPARE(blocking.last().at(0).toBool(), true);
        // Without a backup nothing may be written to the device.
        QVERIFY(!sim().receivedCommands().contains(kCalibUpload));
    }

    void checksumRejectionFailsTheReadBack()
    {
        QVERIFY(startConnected());
        const QVector<float> before = distinctTable(1.0f);
        sim().setCalibrationTable(before);
        // The device drops the block and keeps its old table. The program finds this out from the
        // read-back, which still shows the old values.
        sim().setCalibrationFault(DeviceSimulator::CalibrationFault::RejectChecksum, 1);
        LogCapture log;
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        window().uploadCalibrationFromFile(
            writeFile(m_dir.filePath(QStringLiteral("t.txt")), fileText(distinctTable(4.0f), true)));
        QVERIFY(uploaded.wait(kFlowMs));
        QCOMPARE(uploaded.first().at(0).toBool(), false);
        QCOMPARE(uploaded.first().at(1).toString(), kReadBackFailed);
        QCOMPARE(log.count(QStringLiteral("Calibration read-back verify: MISMATCH (rx 2116 bytes)")), 1);
        QCOMPARE(sim().calibrationTable(), before);
        // The device's own counter confirms that it refused the block, so the mismatch did not
        // come from a faulty read-back.
        QCOMPARE(sim().statusCounters().calibrationRejects, 1u);
    }

    // The commit is reported as done only when the device's status confirms it.
    void commitConfirmation_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("statusSilent");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // Firmware 403 and newer is asked for its status after the save. 402 cannot be asked, so
        // its save counts as done but the message tells the user to check.
        QTest::newRow("confirmed") << 403 << false << true << "Calibration saved to device permanent memory.";
        QTest::newRow("status not answered")
            << 404 << true << false
            << "The save command was sent, but the device did not confirm it\n(last calibration operation: no "
               "valid status answer). The permanent calibration\nmay be unchanged; check the device and save again.";
        QTest::newRow("firmware cannot confirm")
            << 402 << false << true
            << "Calibration save command sent to the device.\nThis firmware (4.02) cannot confirm the save; check "
               "the calibration after restarting the device.";
    }
    void commitConfirmation()
    {
        QFETCH(int, firmware);
        QFETCH(bool, statusSilent);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QVERIFY(startConnected(firmware));
        const QVector<float> table = distinctTable(6.0f);
        QVERIFY(uploadVerified(table));
        // Set after the upload, so that the fault meets the status query that follows the save.
        if (statusSilent)
            sim().setStatusFault(DeviceSimulator::StatusFault::Silence, 1);
        QSignalSpy saved(&window(), &MainWindow::calibrationSaveFinished);
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);
        window().saveCalibrationToFlash();
        QVERIFY(saved.wait(kFlowMs));
        QCOMPARE(saved.first().at(1).toString(), message);
        QCOMPARE(saved.first().at(0).toBool(), success);
        QCOMPARE(blocking.first().at(1).toString(),
                 QStringLiteral("Saving calibration to permanent memory. Please wait..."));
        QCOMPARE(blocking.last().at(0).toBool(), true);
        // The save is carried out in all three rows, also where its confirmation is missing. That
        // is why the message says "may be unchanged" rather than claiming a failure.
        QCOMPARE(sim().permanentCalibrationTable(), table);
        // A save reported as done has used its token; one not confirmed may be tried again.
        QCOMPARE(window().isCalibrationCommitAvailable(), !success);
        // 402 must not be asked at all, since it would not answer and the page would wait for
        // nothing.
        QCOMPARE(sim().receivedCommands().contains(kStatusDump), firmware >= 403);
    }

    void statusRows()
    {
        QVERIFY(startConnected(403));
        DeviceSimulator::StatusCounters counters = sim().statusCounters();
        // Cause 8 must appear as a hexadecimal value with the watchdog note, and a resync count of
        // 3 must be marked as a warning.
        counters.resetCause = 8;
        counters.spiResync = 3;
        sim().setStatusCounters(counters);
        sim().clearTranscript();
        LogCapture log;
        QSignalSpy rows(&window(), &MainWindow::deviceStatusRowsReady);
        QSignalSpy failed(&window(), &MainWindow::deviceStatusFailed);
        window().queryDeviceStatus();
        QVERIFY(rows.wait(kFlowMs));
        QCOMPARE(failed.count(), 0);
        const QVariantList list = rows.first().at(0).toList();
        QCOMPARE(list.size(), 9);
        QCOMPARE(list.at(0).toMap().value("value").toString(), QStringLiteral("403"));
        QCOMPARE(list.at(1).toMap().value("value").toString(), QStringLiteral("0X00000008"));
        QCOMPARE(list.at(1).toMap().value("note").toString(), QStringLiteral("WDT reset!"));
        QCOMPARE(list.at(2).toMap().value("value").toString(), QStringLiteral("3"));
        QCOMPARE(list.at(2).toMap().value("warning").toBool(), true);
        // This row's counter was not raised, so a warning here would mean that rows are marked
        // without looking at their value.
        QCOMPARE(list.at(5).toMap().value("warning").toBool(), false);
        QCOMPARE(log.count(QStringLiteral("GUI: CMD 67 durum sorgusu başlatılıyor (STOP+SETTINGS+FLUSH ritüeli)")), 1);
        QCOMPARE(log.count(QStringLiteral("GUI: CMD 67 durum sorgusu OK - FirmID 403")), 1);

        const QList<QByteArray> commands = sim().receivedCommands();
        const qsizetype dump = commands.indexOf(kStatusDump);
        QVERIFY(dump >= 2);
        // Like the download, the query must come directly after STOP and SETTINGS.
        QCOMPARE(commands.mid(dump - 2, 2), (QList<QByteArray>{kStop, kSettings}));
    }

    void statusFailures_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        // The older firmware ignores the request, so this row needs no fault. The user sees a
        // timeout together with the version required.
        QTest::newRow("firmware 4.02 does not answer")
            << 402 << int(DeviceSimulator::StatusFault::None)
            << "Cihazdan durum yanıtı alınamadı (zaman aşımı). Firmware sürümü 4.03 veya üzeri olmalı.";
        // An answer does arrive, but its end is wrong: it must be refused rather than shown as
        // rows.
        QTest::newRow("wrong footer") << 404 << int(DeviceSimulator::StatusFault::WrongFooter)
                                      << "Durum yanıtı doğrulanamadı.";
    }
    void statusFailures()
    {
        QFETCH(int, firmware);
        QFETCH(int, fault);
        QFETCH(QString, reason);
        QVERIFY(startConnected(firmware));
        sim().setStatusFault(DeviceSimulator::StatusFault(fault), 1);
        QSignalSpy rows(&window(), &MainWindow::deviceStatusRowsReady);
        QSignalSpy failed(&window(), &MainWindow::deviceStatusFailed);
        window().queryDeviceStatus();
        QVERIFY(failed.wait(kFlowMs));
        QCOMPARE(failed.first().at(0).toString(), reason);
        QCOMPARE(rows.count(), 0);
        // The link writes through its queue again.
        const int before = sim().receivedCommands().count(kStop);
        // The query sent a STOP of its own, so only a count higher than before proves that this
        // one went out.
        window().on_stop_pushbutton_clicked();
        QTRY_VERIFY(sim().receivedCommands().count(kStop) > before);
    }

    void refusedWhileRecordingOrDisconnected_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("statusReason");
        QTest::newRow("recording") << true
                                   << "Calibration is not possible while a recording is in progress.\nStop the "
                                      "recording first."
                                   << "Kayıt sürerken durum sorgulanamaz. Önce kaydı durdurun.";
        QTest::newRow("disconnected") << false << "Device is not connected." << "Cihaz bağlı değil.";
    }
    // All five operations are tried in a row in a state that forbids them. Each must report
    // exactly once through its own signal, and nothing may reach the device.
    void refusedWhileRecordingOrDisconnected()
    {
        QFETCH(bool, recording);
        QFETCH(QString, message);
        QFETCH(QString, statusReason);
        QVERIFY(startConnected());
        if (recording) {
            // Only the flag is set. No recording has to run for the refusal.
            window().setIsRecordingInProgress(true);
        } else {
            window().disconnectFromDevice();
            QTRY_VERIFY(!window().serialPort()->readerPortOpen());
            // The link's own shutdown ends with MEAS; nothing may follow it.
            QTRY_VERIFY(!sim().isClientOpen() && sim().receivedCommands().endsWith(kMeas));
        }
        sim().clearTranscript();
        const QString path = writeFile(m_dir.filePath(QStringLiteral("t.txt")), fileText(distinctTable(1.0f), false));
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        QSignalSpy saved(&window(), &MainWindow::calibrationSaveFinished);
        QSignalSpy downloaded(&window(), &MainWindow::calibrationDownloadFinished);
        QSignalSpy status(&window(), &MainWindow::deviceStatusFailed);
        QSignalSpy warning(&window(), &MainWindow::showWarningMessage);
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);

        window().uploadCalibrationFromFile(path);
        window().saveCalibrationToFlash();
        window().on_download_calibration_pushButton_clicked();
        window().queryDeviceStatus();
        // A run has no result signal of its own, so its refusal arrives as a warning message.
        window().onADCOffsetCalibrationRequest(0, 8);

        QCOMPARE(uploaded.count(), 1);
        QCOMPARE(uploaded.first().at(1).toString(), message);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().at(1).toString(), message);
        QCOMPARE(downloaded.count(), 1);
        QCOMPARE(downloaded.first().at(2).toString(), message);
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().at(0).toString(), statusReason);
        QCOMPARE(warning.count(), 1);
        QCOMPARE(warning.first().at(1).toString(), message);
        // A refused operation must not block the page, as nothing would release it afterwards.
        QCOMPARE(blocking.count(), 0);
        QTest::qWait(300);
        QCOMPARE(deviceCommands(), QList<QByteArray>());
    }

    void calibrationRuns()
    {
        QVERIFY(startConnected());
        sim().clearTranscript();
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);
        window().onCurrentSourceCalibrationRequest(2);
        // The page is blocked during the call; the wait below then catches the release.
        QCOMPARE(blocking.count(), 1);
        QCOMPARE(blocking.first().at(1).toString(),
                 QStringLiteral("Current source calibration is in progress. Please wait..."));
        // The runs last 200 ms and 400 ms under the short timings, so 5 s leaves ample room.
        QVERIFY(blocking.wait(5000));
        QCOMPARE(blocking.last().at(0).toBool(), true);

        window().onADCOffsetCalibrationRequest(0, 8);
        QCOMPARE(blocking.last().at(1).toString(),
                 QStringLiteral("ADC offset calibration is in progress. Please wait..."));
        QVERIFY(blocking.wait(5000));
        window().onADCGainCalibrationRequest(3, 1);
        QCOMPARE(blocking.last().at(1).toString(), QStringLiteral("ADC gain calibration is in progress. Please wait..."));
        QVERIFY(blocking.wait(5000));
        QCOMPARE(blocking.last().at(0).toBool(), true);

        // Each run: STOP, SETTINGS and the run frame (the device holds what comes while busy).
        const QList<QByteArray> expected{kStop, kSettings, hex("2A 04 00 00 00 02"),
                                         kStop, kSettings, hex("2A 01 00 00 08 00"),
                                         kStop, kSettings, hex("2A 08 00 00 01 01")};
        // Polled, because the last frames may still be on their way when the page is released. The
        // comparison is exact, so a repeated or additional command fails it.
        QTRY_COMPARE(deviceCommands(), expected);
    }

    // Nothing the page asks for reaches the device before the password was accepted.
    void lockedViewModelPassesNothing()
    {
        QVERIFY(startConnected(403));
        QTemporaryDir store;
        // The access object keeps its data in a temporary folder, so the test neither reads nor
        // changes a stored state.
        CalibrationVM vm(&window(), std::make_unique<CalibrationAccess>(store.filePath(QStringLiteral("a.ini"))));
        sim().clearTranscript();
        QSignalSpy anyResult(&window(), &MainWindow::toggleWidgetInteraction);
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        const QString path = writeFile(m_dir.filePath(QStringLiteral("t.txt")), fileText(distinctTable(1.0f), false));

        // Every request the page can make of the device. They run before any attempt and again
        // after two wrong ones.
        auto callEverything = [&] {
            vm.requestADCOffsetCalibration(0, 0);
            vm.requestADCGainCalibration(1, 1);
            vm.requestCurrentSourceCalibration(2);
            vm.requestCalibrationDownload();
            vm.requestCalibrationUpload(QUrl::fromLocalFile(path).toString());
            vm.requestCalibrationSaveToFlash();
            vm.queryDeviceStatus();
        };
        callEverything();
        // A trailing blank is not trimmed and an incomplete entry is not accepted.
        QVERIFY(!vm.unlock(QStringLiteral("1357KQZ ")));
        QVERIFY(!vm.unlock(QStringLiteral("kqz135")));
        callEverything();
        QTest::qWait(400);
        QCOMPARE(deviceCommands(), QList<QByteArray>());
        QCOMPARE(anyResult.count(), 0);
        QCOMPARE(uploaded.count(), 0);
        QVERIFY(!vm.isUnlocked());

        QSignalSpy unlocked(&vm, &CalibrationVM::isUnlockedChanged);
        QVERIFY(vm.unlock(QStringLiteral("1357KQZ")));
        QVERIFY(vm.isUnlocked());
        QCOMPARE(unlocked.count(), 1);
        QSignalSpy relayed(&vm, &CalibrationVM::calibrationUploadFinished);
        // The same request now goes through, which shows that the silence before came from the
        // lock and not from a broken call.
        vm.requestCalibrationUpload(QUrl::fromLocalFile(path).toString());
        // The view model passes the controller's result on under the same signal name; the page
        // listens only there.
        QVERIFY(relayed.wait(kFlowMs));
        QCOMPARE(relayed.first().at(1).toString(), kUploadVerified);
    }

    // Only the table uploaded and read back on this connection can be committed: everything
    // that may have changed the device's working table since takes the commit away.
    void commitNeedsTheVerifiedUpload_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("disconnect and connect") << "reconnect" << kNoVerifiedUpload;
        QTest::newRow("connect again") << "connect" << kNoVerifiedUpload;
        QTest::newRow("power-up seen by the status") << "power" << kNoVerifiedUpload;
        QTest::newRow("calibration run") << "run" << kNoVerifiedUpload;
        QTest::newRow("new download") << "download" << kNoVerifiedUpload;
        // The connection is checked before the verified upload, so a lost port gives the other
        // message.
        QTest::newRow("port lost") << "unplug" << "Device is not connected.";
    }
    void commitNeedsTheVerifiedUpload()
    {
        QFETCH(QString, event);
        QFETCH(QString, refusal);
        QVERIFY(startConnected());
        // Taken before the upload, to prove at the end that the refused save left permanent memory
        // alone.
        const QVector<float> permanent = sim().permanentCalibrationTable();
        QVERIFY(uploadVerified(distinctTable(-7.0f)));
        // Without this the refusal below would prove nothing, since the commit might never have
        // been available.
        QVERIFY(window().isCalibrationCommitAvailable());
        QSignalSpy available(&window(), &MainWindow::calibrationCommitAvailableChanged);

        // "connect" skips the disconnect: connecting again on an open link must take the commit
        // away too.
        if (event == QLatin1String("reconnect") || event == QLatin1String("connect")) {
            if (event == QLatin1String("reconnect")) {
                window().disconnectFromDevice();
                QTRY_VERIFY(!sim().isClientOpen());
            }
            QVERIFY(m_session->connectAndWait(1, kConnectMs));
            // A new connection starts outside calibration mode, so the page has to be entered
            // again.
            window().on_calibration_pushButton_clicked();
            QTRY_VERIFY(sim().isCalibrationMode());
        } else if (event == QLatin1String("power")) {
            // The power cycle alone tells the program nothing. The status query that follows
            // reveals it and takes the commit away.
            sim().powerCycle();
            QSignalSpy rows(&window(), &MainWindow::deviceStatusRowsReady);
            window().queryDeviceStatus();
            QVERIFY(rows.wait(kFlowMs));
        } else if (event == QLatin1String("run")) {
            QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);
            // The spy catches the blocking signal during this call, so the wait below returns on
            // the release at the end of the run.
            window().onADCOffsetCalibrationRequest(1, 2);
            QVERIFY(blocking.wait(5000));
        } else if (event == QLatin1String("download")) {
            QSignalSpy downloaded(&window(), &MainWindow::calibrationDownloadFinished);
            window().on_download_calibration_pushButton_clicked();
            QVERIFY(downloaded.wait(kFlowMs));
        } else {
            sim().unplug();
            QTRY_VERIFY(!window().serialPort()->readerPortOpen());
        }
        QVERIFY(!window().isCalibrationCommitAvailable());
        // The page's save button follows this signal, so the change must be announced and not just
        // stored.
        QVERIFY(available.count() >= 1);

        sim().clearTranscript();
        QSignalSpy saved(&window(), &MainWindow::calibrationSaveFinished);
        window().saveCalibrationToFlash();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().at(0).toBool(), false);
        QCOMPARE(saved.first().at(1).toString(), refusal);
        // Time for a save command sent by mistake to arrive.
        QTest::qWait(400);
        QVERIFY(!sim().receivedCommands().contains(kCalibSave));
        QCOMPARE(sim().permanentCalibrationTable(), permanent);
    }

    // A device that restarts without its port closing holds its permanent table again, and the
    // program is not told: the commit checks the table once more and refuses with the reason.
    void commitAfterARestartWithoutPortClose_data()
    {
        QTest::addColumn<QString>("restart");
        QTest::addColumn<QString>("refusal");
        const QString restarted = QStringLiteral(
            "The device no longer holds the verified calibration\n(it may have restarted since the upload). "
            "Nothing was saved;\nupload the calibration file again, then save.");
        // "dip" restarts the device right after it answered the read-back, "cycle" after the
        // upload was reported. Both lose the uploaded table while the port stays open.
        QTest::newRow("power dip after the read-back") << "dip" << restarted;
        QTest::newRow("power cycle") << "cycle" << restarted;
        QTest::newRow("no answer to the check")
            << "silent"
            << "The device did not answer the check before saving.\nNothing was saved; check the device and try "
               "again.";
    }
    void commitAfterARestartWithoutPortClose()
    {
        QFETCH(QString, restart);
        QFETCH(QString, refusal);
        QVERIFY(startConnected());
        const QVector<float> permanent = sim().permanentCalibrationTable();
        const QVector<float> table = distinctTable(4.5f);
        // Set before the upload, because the fault is tied to the read-back inside it. The upload
        // itself still ends as verified.
        if (restart == QLatin1String("dip"))
            sim().setCalibrationFault(DeviceSimulator::CalibrationFault::RestartAfterReadBack, 1);
        QVERIFY(uploadVerified(table));
        if (restart == QLatin1String("cycle"))
            sim().powerCycle();
        else if (restart == QLatin1String("silent"))
            sim().setCalibrationFault(DeviceSimulator::CalibrationFault::SilentRequests, -1);
        if (restart != QLatin1String("silent")) {
            // The restart takes effect some time after the call, so the working table is polled
            // until it holds the permanent values again.
            QTRY_COMPARE_WITH_TIMEOUT(sim().calibrationTable(), permanent, 5000);
            QCOMPARE(sim().statusCounters().resetCause, 1u);
        }
        QVERIFY(sim().isClientOpen());
        // The program still believes in its upload at this point. The check made by the save
        // itself has to catch the difference.
        QVERIFY(window().isCalibrationCommitAvailable());

        sim().clearTranscript();
        QSignalSpy saved(&window(), &MainWindow::calibrationSaveFinished);
        QSignalSpy blocking(&window(), &MainWindow::toggleWidgetInteraction);
        window().saveCalibrationToFlash();
        QVERIFY(saved.wait(kFlowMs));
        QCOMPARE(saved.first().at(1).toString(), refusal);
        QCOMPARE(saved.first().at(0).toBool(), false);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(blocking.last().at(0).toBool(), true);
        QVERIFY(!sim().receivedCommands().contains(kCalibSave));
        // The table was asked for, and the save command was held back because of what came, or did
        // not come, as the answer.
        QVERIFY(sim().receivedCommands().contains(kCalibDownload));
        QCOMPARE(sim().permanentCalibrationTable(), permanent);
        // A table seen to be gone takes the commit away; a check not answered leaves it to retry.
        QCOMPARE(window().isCalibrationCommitAvailable(), restart == QLatin1String("silent"));
    }

    // A status query ended by a disconnect or a new connect at any of its steps leaves nothing
    // behind: it reports once, sends nothing more, and the next query runs.
    void statusQueryCancelled_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("byConnect");
        const char* steps[] = {"at once", "STOP sent", "SETTINGS sent", "request scheduled", "answer awaited"};
        // Five steps, each ended by a disconnect and by a new connect, make ten rows.
        for (const char* step : steps) {
            QTest::addRow("disconnect, %s", step) << QString::fromLatin1(step) << false;
            QTest::addRow("connect, %s", step) << QString::fromLatin1(step) << true;
        }
    }
    void statusQueryCancelled()
    {
        QFETCH(QString, step);
        QFETCH(bool, byConnect);
        // Steps long enough to be told apart.
        struct Restore
        {
            // Copies the timings on creation and restores them in the destructor. A failed QVERIFY
            // returns from the test early, and later tests would otherwise inherit the long steps.
            CalibrationTiming calibration = CalibrationTiming::current();
            LinkTiming link = LinkTiming::current();
            ~Restore()
            {
                CalibrationTiming::setForTesting(calibration);
                LinkTiming::setForTesting(link);
            }
        } restore;
        CalibrationTiming calibration = restore.calibration;
        // With the 30 ms of the shared settings a step could be over before the test noticed it.
        calibration.statusStopMs = 300;
        calibration.statusSettingsMs = 300;
        CalibrationTiming::setForTesting(calibration);
        LinkTiming link = restore.link;
        link.settleMs = 400;
        LinkTiming::setForTesting(link);

        QVERIFY(startConnected(403));
        // The device would otherwise answer before the query could be cancelled.
        if (step == QLatin1String("answer awaited"))
            sim().setStatusFault(DeviceSimulator::StatusFault::Silence, 1);
        sim().clearTranscript();
        QSignalSpy failed(&window(), &MainWindow::deviceStatusFailed);
        QSignalSpy rows(&window(), &MainWindow::deviceStatusRowsReady);
        window().queryDeviceStatus();
        // Waits until the device has received the given frame, which marks the step that has been
        // reached. For "at once" no branch applies, and the cancel follows the call directly.
        const auto received = [this](const QByteArray& frame) {
            return QTest::qWaitFor([this, frame] { return sim().receivedCommands().contains(frame); }, 5000);
        };
        if (step == QLatin1String("STOP sent"))
            QVERIFY(received(kStop));
        else if (step == QLatin1String("SETTINGS sent"))
            QVERIFY(received(kSettings));
        else if (step == QLatin1String("request scheduled"))
            QVERIFY(QTest::qWaitFor([this] { return window().serialPort()->isServiceRequestPending(); }, 5000));
        else if (step == QLatin1String("answer awaited"))
            QVERIFY(received(kStatusDump));
        // The query must still be running here, or the cancel would come too late to test
        // anything.
        QCOMPARE(failed.count(), 0);

        if (byConnect) {
            QVERIFY(m_session->connectAndWait(1, kConnectMs));
        } else {
            window().disconnectFromDevice();
            QTRY_VERIFY(!sim().isClientOpen());
        }
        // Reported by the time the disconnect or connect is complete, not after the query's own
        // timeout.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), kClosedBeforeTheEnd);
        sim().clearTranscript();
        // Longer than the settle delay and the answer's timeout together.
        QTest::qWait(LinkTiming::current().settleMs + LinkTiming::current().statusDumpTimeoutMs + 300);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(rows.count(), 0);
        QVERIFY(!sim().receivedCommands().contains(kStatusDump));

        // In the connect case the link is already up again.
        if (!byConnect)
            QVERIFY(m_session->connectAndWait(1, kConnectMs));
        window().on_calibration_pushButton_clicked();
        QTRY_VERIFY(sim().isCalibrationMode());
        window().queryDeviceStatus();
        QVERIFY(rows.wait(kFlowMs));
        // Still the one failure from the cancel; the new query added rows only.
        QCOMPARE(failed.count(), 1);
    }

    // The device is silent in calibration mode by design: neither the link state the pages
    // show nor either watchdog calls it a fault, before or after a status query; leaving
    // calibration mode brings the flowing state back without a recovery.
    void silenceExpectedInCalibrationMode()
    {
        // The short timings hold for this test only, whichever way it ends.
        struct Restore
        {
            LinkTiming link = LinkTiming::current();
            ~Restore()
            {
                // Session timings go back to their defaults, the link's to the shortened values
                // saved above.
                SessionTiming::setForTesting(SessionTiming());
                LinkTiming::setForTesting(link);
            }
        } restore;
        SessionTiming timing;
        // Short limits, so that silence in calibration mode would be noticed within the waits
        // below if it were treated as a fault.
        timing.linkWatchdogMs = 1000;
        timing.linkWatchdogAfterCalibrationMs = 1000;
        timing.linkStateMs = 100;
        timing.linkSilentMs = 300;
        SessionTiming::setForTesting(timing);
        LinkTiming link = restore.link;
        link.watchdogWarnMs = 800;
        link.watchdogErrorMs = 1600;
        LinkTiming::setForTesting(link);
        QVERIFY(startConnected(403));
        QList<int> states;
        // Declared after the list, so it is destroyed first. That ends the connection before the
        // list its lambda writes to is gone.
        QObject listener;
        connect(&window(), &MainWindow::linkStateChanged, &listener, [this, &states] { states << window().linkState(); });
        LogCapture log;

        // Longer than the silent limit, the session watchdog and the link's warning limit, all
        // before any query.
        QTest::qWait(1500);
        QSignalSpy rows(&window(), &MainWindow::deviceStatusRowsReady);
        window().queryDeviceStatus();
        QVERIFY(rows.wait(kFlowMs));
        // Also passes the link's error limit of 1600 ms, this time after a query has exchanged
        // data.
        QTest::qWait(2500);
        QVERIFY2(!states.contains(MainWindow::LinkSilent) && !states.contains(MainWindow::LinkReconnecting),
                 qPrintable(QStringLiteral("states %1").arg(states.size())));
        // An empty text means that the pages show no complaint about the link.
        QCOMPARE(window().linkStateText(), QString());
        QCOMPARE(log.count(QStringLiteral("no data for")), 0);
        QCOMPARE(log.count(QStringLiteral("SP WATCHDOG")), 0);
        QVERIFY(window().isDeviceConnected());

        window().on_back_pushButton_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(window().linkState(), int(MainWindow::LinkFlowing), 5000);
        // A watchdog that had been counting through the quiet period would fire within this time.
        // Data must simply flow on, with no recovery started.
        QTest::qWait(2000);
        QCOMPARE(log.count(QStringLiteral("SP RECOVER start")), 0);
        QCOMPARE(log.count(QStringLiteral("SP WATCHDOG")), 0);
        QCOMPARE(window().linkState(), int(MainWindow::LinkFlowing));
    }

    // A wrong password changes nothing on the device; calibration mode follows the accepted one.
    void passwordGatesCalibrationMode()
    {
        // Not startConnected(), which would already enter calibration mode and bypass the
        // password.
        QVERIFY(m_session->start() && m_session->connectAndWait(1, kConnectMs));
        QTemporaryDir store;
        MainWindowVM windowVM(&window());
        CalibrationVM vm(&window(), std::make_unique<CalibrationAccess>(store.filePath(QStringLiteral("a.ini"))));
        sim().clearTranscript();

        // Opening the page asks for calibration mode, but the request is held until a password is
        // accepted.
        windowVM.toggleCalibrationBackend(true);
        QVERIFY(!vm.unlock(QStringLiteral("wrong")));
        QTest::qWait(500);
        QVERIFY(!sim().isCalibrationMode());
        QVERIFY(!sim().receivedCommands().contains(kBackOn));
        QVERIFY(!windowVM.isCalibrationBackendStarted());
        // A wrong password must not cost the connection either.
        QVERIFY(window().isDeviceConnected());

        // The accepted password completes the request made above; the page does not have to ask
        // again.
        QVERIFY(vm.unlock(QStringLiteral("1357kqz")));
        QTRY_VERIFY(sim().isCalibrationMode());
        QVERIFY(windowVM.isCalibrationBackendStarted());

        // Leaving and entering the page again needs no second password.
        windowVM.toggleCalibrationBackend(false);
        QTRY_VERIFY(!sim().isCalibrationMode());
        // The same view model stays unlocked, so calibration mode follows at once.
        windowVM.toggleCalibrationBackend(true);
        QTRY_VERIFY(sim().isCalibrationMode());
    }

private:
    // Uploads a table and reports whether its read-back matched, which is the state a save
    // requires. False also covers the case where no result came in time.
    bool uploadVerified(const QVector<float>& table)
    {
        const QString path = writeFile(m_dir.filePath(QStringLiteral("verified.txt")), fileText(table, false));
        QSignalSpy uploaded(&window(), &MainWindow::calibrationUploadFinished);
        window().uploadCalibrationFromFile(path);
        // wait() comes first, so the spy is read only when it holds a result.
        return uploaded.wait(kFlowMs) && uploaded.first().at(0).toBool();
    }

    // Starts a device with the given firmware, connects, and enters calibration mode. Returns
    // false at the first step that fails, so tests wrap it in QVERIFY.
    bool startConnected(int firmware = 404)
    {
        DeviceSimulator::Options options;
        options.firmwareId = firmware;
        if (!m_session->start(options) || !m_session->connectAndWait(1, kConnectMs))
            return false;
        // The calibration page is open: the device and the link are in calibration mode.
        window().on_calibration_pushButton_clicked();
        // The click only starts the change. Without the wait its commands could fall into a record
        // the test has just cleared.
        return QTest::qWaitFor([this] { return sim().isCalibrationMode(); }, 5000);
    }
    DeviceSimulator& sim() { return m_session->sim(); }
    // What the device received, without the heartbeat that may fall anywhere in between.
    QList<QByteArray> deviceCommands()
    {
        QList<QByteArray> commands = sim().receivedCommands();
        // The heartbeat is sent on a timer of its own. Tests that compare the complete list of
        // commands would fail at random if it stayed in.
        commands.removeAll(kWake);
        return commands;
    }
    MainWindow& window() { return m_session->window(); }

    // Lives as long as the test object, so files from earlier tests remain. Each test writes the
    // files it uses, and absent.txt is never created.
    QTemporaryDir m_dir;
    // Replaced for every test and data row. References from sim() and window() are valid only
    // until cleanup().
    std::unique_ptr<SimSession> m_session;
};

QTEST_MAIN(TestCalibrationSim)
#include "tst_calibration_sim.moc"
