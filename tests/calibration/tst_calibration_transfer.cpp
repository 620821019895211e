// The calibration transfer state, the firmware hand-over and the firmware image check as pure
// code: the commit token and what takes it away, what a cancel ends, the hand-over's order
// (queue empty, then release, then the tool only once the port is closed), a close request
// during an update, and the images refused before the device is touched.
#include "calibration/CalibrationTiming.h"
#include "calibration/CalibrationTransfer.h"
#include "calibration/FirmwareHandOver.h"
#include "calibration/FirmwareImageCheck.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// The same bytes serve as the expected table and as the read-back, so a match is certain; tests
// that need a mismatch change one byte of a copy.
const QByteArray kTable(2116, '\x11');

// Brings a transfer to a verified upload: the token holds.
void verifiedUpload(CalibrationTransfer& transfer)
{
    // The read-back is compared with the second argument, not with the payload: the payload is two
    // bytes longer (2118 against 2116) and filled with another value, yet reading back kTable
    // still earns the token.
    transfer.beginUpload(QByteArray(2118, '\x01'), kTable);
    transfer.beginVerify();
    transfer.finishVerify(kTable);
}

// The link as the hand-over sees it: a queue that drains on request and a port that closes
// when released (or never).
struct FakeLink
{
    // The queue never drains by itself: it stays at 6 until a test sets it to 0, so each test
    // decides when the request has left.
    int pending = 6;
    bool open = true;
    bool closesOnRelease = true;
    int releases = 0;
    QStringList events;

    FirmwareHandOver::Link link()
    {
        // The callbacks capture this object, so a FakeLink must outlive the hand-over that uses it
        // and must not be moved. The tests declare it first, which means it is destroyed last.
        FirmwareHandOver::Link l;
        l.pendingTxBytes = [this] { return pending; };
        l.portOpen = [this] { return open; };
        l.releasePort = [this] {
            ++releases;
            // The queue length is recorded at the moment of release, so the order can still be
            // checked afterwards: a release after draining reads "release pending=0", an early one
            // would read "release pending=6".
            events << QStringLiteral("release pending=%1").arg(pending);
            if (closesOnRelease)
                open = false;
        };
        return l;
    }
};

} // namespace

// Each test builds its own transfer or hand-over, so no state passes between tests except the
// shortened time limits. The transfer tests call the state changes directly, while the hand-over
// tests need the event loop to run, because the hand-over polls its link.
class TestCalibrationTransfer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so every hand-over below is built
    // after the short limits are in place.
    void initTestCase()
    {
        CalibrationTiming timing;
        timing.handOverPollMs = 5;
        timing.handOverSendLimitMs = 300;
        // The 60 ms waits in handOverOrder are longer than this settling time and well below the
        // 300 ms limits, so they leave room for a premature step without running into a failure.
        timing.handOverSettleMs = 50;
        timing.portReleaseLimitMs = 300;
        timing.toolSilenceLimitMs = 300;
        CalibrationTiming::setForTesting(timing);
    }

    void tokenOnlyFromAMatchingReadBack()
    {
        CalibrationTransfer transfer;
        // The spy is attached before the upload starts, so it would also catch a token granted too
        // early or a signal from the failed comparison.
        QSignalSpy changed(&transfer, &CalibrationTransfer::commitTokenChanged);
        transfer.beginUpload(QByteArray(2118, '\x01'), kTable);
        QVERIFY(transfer.isBusy());
        transfer.beginVerify();
        QByteArray other = kTable;
        // One differing byte out of 2116 is enough to refuse the token.
        other[100] = '\x12';
        QVERIFY(!transfer.finishVerify(other));
        QVERIFY(!transfer.hasCommitToken());
        QVERIFY(!transfer.isBusy());
        QCOMPARE(changed.count(), 0);

        // The same object is used again: a failed comparison leaves the transfer at rest, and a
        // new upload can still earn the token.
        verifiedUpload(transfer);
        QVERIFY(transfer.hasCommitToken());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toBool(), true);
    }

    // An event is one word or a word and an argument separated by a space. The kept column is the
    // expected state of the token afterwards; of the status codes tried, 1 keeps it and 0, 2 and 3
    // end it.
    void tokenTakenAway_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("kept");
        QTest::newRow("connection ends") << "cancel" << false;
        QTest::newRow("new plain download") << "download" << false;
        QTest::newRow("new upload") << "upload" << false;
        QTest::newRow("status after power-up") << "status 0" << false;
        QTest::newRow("status after rejected block") << "status 2" << false;
        QTest::newRow("status after calibration run") << "status 3" << false;
        QTest::newRow("status still RAM") << "status 1" << true;
        QTest::newRow("confirmed save") << "save ok" << false;
        QTest::newRow("unconfirmed save") << "save failed" << true;
        // "drop" matches none of the named branches in the test and reaches the last else, which
        // calls dropCommitToken directly.
        QTest::newRow("named reason") << "drop" << false;
        QTest::newRow("device holds the table before the save") << "check same" << true;
        QTest::newRow("device lost the table before the save") << "check other" << false;
    }
    void tokenTakenAway()
    {
        QFETCH(QString, event);
        QFETCH(bool, kept);
        CalibrationTransfer transfer;
        verifiedUpload(transfer);
        // The spy starts after the verified upload, so gaining the token is not counted. A count
        // of 1 at the end therefore proves both that the token was held and that it was lost
        // exactly once.
        QSignalSpy changed(&transfer, &CalibrationTransfer::commitTokenChanged);
        const QStringList parts = event.split(QLatin1Char(' '));
        if (event == QLatin1String("cancel"))
            transfer.cancel(QStringLiteral("disconnect"));
        else if (event == QLatin1String("download"))
            transfer.beginPlainDownload();
        else if (event == QLatin1String("upload"))
            transfer.beginUpload(QByteArray(2118, '\x02'), kTable);
        else if (parts.first() == QLatin1String("status"))
            transfer.noteLastCalibrationOperation(quint8(parts.last().toInt()));
        else if (parts.first() == QLatin1String("save")) {
            // beginSave alone must not cost the token. Its fate depends on the result given to
            // endSave: true takes it away, false leaves it, and the save is over in both cases.
            transfer.beginSave();
            transfer.endSave(parts.last() == QLatin1String("ok"));
            QVERIFY(!transfer.isSaveRunning());
        } else if (parts.first() == QLatin1String("check")) {
            // Between beginSave and finishSaveCheck the transfer waits for a table read from the
            // device, which is compared with the one that was uploaded.
            transfer.beginSave();
            QVERIFY(transfer.awaitsTable());
            QByteArray readBack = kTable;
            if (parts.last() == QLatin1String("other"))
                readBack[7] = '\x00';
            QCOMPARE(transfer.finishSaveCheck(readBack), kept);
            QVERIFY(!transfer.awaitsTable());
            // The check does not end the save, whether or not the tables match; in the other
            // branch it is endSave that does so.
            QCOMPARE(transfer.isSaveRunning(), true);
        } else
            transfer.dropCommitToken(QStringLiteral("link recovery"));
        QCOMPARE(transfer.hasCommitToken(), kept);
        QCOMPARE(changed.count(), kept ? 0 : 1);
    }

    // Whatever ran is reported once and the transfer is at rest afterwards.
    void cancelEndsEverything_data()
    {
        QTest::addColumn<QString>("running");
        QTest::newRow("backup") << "backup";
        QTest::newRow("read-back") << "verify";
        QTest::newRow("plain download") << "download";
        QTest::newRow("save") << "save";
        QTest::newRow("status query") << "status";
        QTest::newRow("save confirmation") << "confirm";
    }
    void cancelEndsEverything()
    {
        QFETCH(QString, running);
        CalibrationTransfer transfer;
        // An upload has two phases here: until beginVerify it counts as "backup", after it as
        // "verify". Both rows start the same way and differ only in that one call.
        if (running == QLatin1String("backup") || running == QLatin1String("verify")) {
            transfer.beginUpload(QByteArray(2118, '\x01'), kTable);
            if (running == QLatin1String("verify"))
                transfer.beginVerify();
        } else if (running == QLatin1String("download")) {
            transfer.beginPlainDownload();
        } else if (running == QLatin1String("save")) {
            transfer.beginSave();
        } else {
            transfer.beginStatusQuery(running == QLatin1String("status") ? CalibrationTransfer::StatusPurpose::Show
                                                                        : CalibrationTransfer::StatusPurpose::ConfirmSave);
        }
        QVERIFY(transfer.isBusy());

        const CalibrationTransfer::Cancelled cancelled = transfer.cancel(QStringLiteral("disconnect"));
        QVERIFY(cancelled.any());
        // Both upload phases are reported through the same flag, so a caller cannot tell from it
        // whether the verification had begun.
        QCOMPARE(cancelled.upload, running == QLatin1String("backup") || running == QLatin1String("verify"));
        QCOMPARE(cancelled.download, running == QLatin1String("download"));
        QCOMPARE(cancelled.save, running == QLatin1String("save"));
        // The "confirm" row sets none of the four values compared here, yet any() must be true: a
        // running save confirmation is reported through a status purpose other than Show.
        QCOMPARE(cancelled.status == CalibrationTransfer::StatusPurpose::Show, running == QLatin1String("status"));
        QVERIFY(!transfer.isBusy());
        QVERIFY(!transfer.awaitsTable());
        QCOMPARE(int(transfer.flowState()), 0);
        // A second cancel finds nothing running and reports nothing, so what was interrupted
        // cannot be reported twice.
        QVERIFY(!transfer.cancel(QStringLiteral("again")).any());
    }

    void downloadAttemptsAreCounted()
    {
        CalibrationTransfer transfer;
        transfer.beginPlainDownload();
        transfer.restartDownloadAttempts();
        QVERIFY(transfer.takeRetry());
        QVERIFY(transfer.takeRetry());
        // Two granted retries bring the count to 3, so the first download is attempt 1; the next
        // request for a retry is refused.
        QCOMPARE(transfer.downloadAttempt(), 3);
        QVERIFY(!transfer.takeRetry());
    }

    // The port is released only after the request left the queue, and the tool may start only
    // once the port is closed.
    void handOverOrder()
    {
        FakeLink fake;
        FirmwareHandOver handOver(fake.link());
        QSignalSpy released(&handOver, &FirmwareHandOver::portReleased);
        QSignalSpy failed(&handOver, &FirmwareHandOver::handOverFailed);
        handOver.begin();
        QVERIFY(handOver.isRunning());
        // At one poll every 5 ms this leaves time for about twelve looks at the queue, all of
        // which find 6 bytes pending and must not release the port.
        QTest::qWait(60);
        QCOMPARE(fake.releases, 0);
        fake.pending = 0;
        // Both values change before the event loop runs again, so the hand-over cannot see the
        // empty queue while the port would still close on release.
        fake.closesOnRelease = false;
        QTRY_COMPARE(fake.releases, 1);
        QCOMPARE(fake.events, QStringList{QStringLiteral("release pending=0")});
        QCOMPARE(handOver.stage(), FirmwareHandOver::Stage::ReleasingPort);
        // The release was asked for but the port still reports open, so portReleased must wait;
        // the call to releasePort is not taken as proof that the port is closed.
        QTest::qWait(60);
        QCOMPARE(released.count(), 0);
        fake.open = false;
        QVERIFY(released.wait(1000));
        QCOMPARE(failed.count(), 0);
        // The hand-over does not start the tool itself. The owner starts it after portReleased and
        // reports its start and its end through toolStarted and finish.
        handOver.toolStarted();
        QCOMPARE(handOver.stage(), FirmwareHandOver::Stage::ToolRunning);
        handOver.finish();
        QVERIFY(!handOver.isRunning());
    }

    void handOverFailures_data()
    {
        QTest::addColumn<bool>("queueDrains");
        QTest::addColumn<QString>("reason");
        QTest::newRow("request never leaves") << false << "could not be sent";
        QTest::newRow("port never closes") << true << "could not be released";
    }
    void handOverFailures()
    {
        QFETCH(bool, queueDrains);
        QFETCH(QString, reason);
        FakeLink fake;
        // With 6 bytes left pending the send limit ends the hand-over; with an empty queue it gets
        // as far as the release, and the port that stays open ends it.
        fake.pending = queueDrains ? 0 : 6;
        fake.closesOnRelease = false;
        FirmwareHandOver handOver(fake.link());
        QSignalSpy released(&handOver, &FirmwareHandOver::portReleased);
        QSignalSpy failed(&handOver, &FirmwareHandOver::handOverFailed);
        int closes = 0;
        handOver.begin();
        // The close is registered before the event loop runs, so the hand-over has not failed yet;
        // true means that the close was deferred and not run on the spot.
        QVERIFY(handOver.closeWhenEnded([&closes] { ++closes; }));
        QVERIFY(failed.wait(2000));
        QVERIFY2(failed.first().at(0).toString().contains(reason), qPrintable(failed.first().at(0).toString()));
        QCOMPARE(released.count(), 0);
        // The port is released once even when the request never left the queue, so a failed send
        // does not leave the port held.
        QCOMPARE(fake.releases, 1);
        QVERIFY(!handOver.isRunning());
        QCOMPARE(closes, 1);
    }

    // A close waits for the tool; it runs when the tool ends, or when the tool has been
    // silent past the limit.
    void closeWaitsForTheTool()
    {
        FakeLink fake;
        fake.pending = 0;
        FirmwareHandOver handOver(fake.link());
        int closes = 0;
        // With no update running the close runs at once, inside the call, and the answer is false
        // because nothing was deferred.
        QVERIFY(!handOver.closeWhenEnded([&closes] { ++closes; }));
        QCOMPARE(closes, 1);

        QSignalSpy released(&handOver, &FirmwareHandOver::portReleased);
        handOver.begin();
        QVERIFY(released.wait(1000));
        handOver.toolStarted();
        QVERIFY(handOver.closeWhenEnded([&closes] { ++closes; }));
        QVERIFY(handOver.isCloseDeferred());
        // Five waits of 100 ms add up to 500 ms, more than the 300 ms silence limit, but no single
        // gap reaches it. Each noteToolOutput starts the silence anew, so the close stays
        // deferred.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(100);
            handOver.noteToolOutput();
        }
        QCOMPARE(closes, 1);
        handOver.finish();
        QCOMPARE(closes, 2);
        QVERIFY(!handOver.isCloseDeferred());

        // A finished hand-over can be begun again. This time the tool neither writes anything nor
        // is reported as ended, so only the silence limit can run the third close.
        handOver.begin();
        QVERIFY(released.wait(1000));
        handOver.toolStarted();
        QVERIFY(handOver.closeWhenEnded([&closes] { ++closes; }));
        QTRY_COMPARE_WITH_TIMEOUT(closes, 3, 3000);
    }

    // A size of -1 stands for a file that is never created. The limit is inclusive: an image of
    // exactly maximumImageBytes() is accepted and one byte more is refused.
    void imageCheck_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << qint64(-1) << "does not exist";
        QTest::newRow("empty") << qint64(0) << "is empty";
        QTest::newRow("one byte") << qint64(1) << "";
        QTest::newRow("fills the flash") << FirmwareImageCheck::maximumImageBytes() << "";
        QTest::newRow("one byte too many") << FirmwareImageCheck::maximumImageBytes() + 1 << "larger than the device can hold";
    }
    void imageCheck()
    {
        QFETCH(qint64, size);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("image.bin"));
        if (size >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray(int(size), '\x5A')) == size);
        }
        const QString text = FirmwareImageCheck::problem(path);
        if (problem.isEmpty())
            QCOMPARE(text, QString());
        else
            QVERIFY2(text.contains(problem) && text.contains(QStringLiteral("image.bin")), qPrintable(text));
        // A folder is refused as an image too, whatever the size in the current row.
        QCOMPARE(FirmwareImageCheck::problem(dir.path()).isEmpty(), false);
    }
};

// Timers and signals need only a core application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCalibrationTransfer)
#include "tst_calibration_transfer.moc"
