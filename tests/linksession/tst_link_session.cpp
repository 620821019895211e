#include "LinkSessionRig.h"

#include "LogCapture.h"

#include "link/LinkTiming.h"
#include "link/serial_port.h"
#include "session/ConfigurationBlock.h"
#include "session/RecordingReport.h"
#include "session/SessionTiming.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {
// The link's real timings while it exists, the shortened ones again afterwards.
struct DefaultLinkTiming
{
    DefaultLinkTiming() { LinkTiming::setForTesting(LinkTiming{}); }
    ~DefaultLinkTiming() { LinkTiming::setForTesting(LinkSessionRig::fastTiming()); }
};
} // namespace

// A running recording against a link that breaks: a short cable drop leaves it in the same
// file with the gap visible, and every way of disconnecting closes it whole.
class TestLinkSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LinkTiming::setForTesting(LinkSessionRig::fastTiming());
        SessionTiming timing;
        // Shorter than the unplug: the session's watchdog sees the closed port on the way.
        timing.linkWatchdogMs = 1500;
        SessionTiming::setForTesting(timing);
    }

    // A port that cannot be opened is reported from the open failure itself: no handshake,
    // no deadline waited out.
    void unopenablePortIsReportedAtOnce()
    {
        LogCapture log;
        SimSession session;
        QVERIFY(session.start());
        session.sim().setUnopenable(true);
        MainWindow& window = session.window();
        QSignalSpy warnings(&window, &MainWindow::showWarningMessage);
        QSignalSpy blocking(&window, &MainWindow::toggleWidgetInteraction);

        window.on_connect_comboBox_currentIndexChanged(1);
        QVERIFY(warnings.wait(5000));
        const QString text = warnings.first().at(1).toString();
        QVERIFY2(text.startsWith(QStringLiteral("The device port %1 could not be opened:\n").arg(session.sim().portPath())),
                 qPrintable(text));
        QVERIFY(!text.section(QLatin1Char('\n'), 1, 1).isEmpty());
        QCOMPARE(blocking.last().at(0).toBool(), true);
        QVERIFY(!window.isHandshakeRunning());
        QVERIFY(!window.isDeviceConnected());
        QVERIFY(session.commands().isEmpty());
        QCOMPARE(log.count(QStringLiteral("SR FLUSH_QUIET")), 0);
        QCOMPARE(log.count(QStringLiteral("load_timer_timeout")), 0);
        QCOMPARE(warnings.size(), 1);
    }

    void cableDropKeepsTheRecording()
    {
        LinkSessionRig rig;
        QVERIFY(rig.start());
        MainWindow& window = rig.window();
        QVERIFY(rig.startRecording());
        const QString path = window.recordingFilePath();
        int recorded = 0;
        connect(&window, &MainWindow::newValueReceived, this, [&] {
            if (window.isRecordingInProgress())
                ++recorded;
        });
        LogCapture log;
        QSignalSpy notices(&window, &MainWindow::showWarningMessage);
        RecordingReport* report = window.recordingReport();
        QSignalSpy gapsListed(report, &RecordingReport::gapsChanged);
        QVERIFY(rig.waitForSamples(1000));

        rig.sim().unplug(3);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isDeviceConnected(), 5000);
        // The gap is listed once with its file, lasting, instead of a dialog.
        QVERIFY(gapsListed.wait(20000));
        QCOMPARE(report->gapTexts().size(), 1);
        QCOMPARE(report->gapFile(), QDir::toNativeSeparators(path));
        QVERIFY(window.isRecordingInProgress());
        QCOMPARE(window.recordingFilePath(), path);
        QVERIFY(window.isDeviceConnected());

        QVERIFY(rig.waitForSamples(1000));
        window.onStopSavePushButtonClicked();
        QCOMPARE(notices.size(), 0);
        QCOMPARE(report->gapTexts().size(), 1);
        QCOMPARE(log.count(QStringLiteral("GUI: recording gap ")), 1);
        QVERIFY2(report->savedText().startsWith(QStringLiteral("Saved to %1 (").arg(QDir::toNativeSeparators(path))),
                 qPrintable(report->savedText()));

        const QList<LinkSessionRig::Row> rows = LinkSessionRig::readRows(path);
        QCOMPARE(rows.size(), recorded);
        int gaps = 0;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const qint64 step = rows[i].timeMs - rows[i - 1].timeMs;
            // No row twice, and rows in the order of the device's clock.
            QVERIFY2(step >= 1, qPrintable(QStringLiteral("step %1 ms at row %2").arg(step).arg(i)));
            // The one long gap is the unplugged time. (A simulated device held back by a busy
            // machine may skip a few samples of its own; those are not gaps of the link.)
            if (step >= 2500) {
                ++gaps;
                QVERIFY(rows[i].elapsed.toDouble() - rows[i - 1].elapsed.toDouble() >= 2.5);
            }
        }
        QCOMPARE(gaps, 1);
    }

    // The device resumes while the link is draining: the fresh packets are kept, the recovery
    // ends there, and no packet the device sent is missing from the file.
    void stallEndingDuringRecoveryKeepsEveryPacket()
    {
        LinkTiming timing = LinkSessionRig::fastTiming();
        timing.telemetryMs = 2000;   // two soft stages, then the full procedure
        timing.drainMs = 1500;
        LinkTiming::setForTesting(timing);
        LogCapture log;
        LinkSessionRig rig;
        QVERIFY(rig.start());
        MainWindow& window = rig.window();
        QVERIFY(rig.startRecording());
        const QString path = window.recordingFilePath();
        QVERIFY(rig.waitForSamples(500));

        const quint64 droppedBefore = rig.sim().counters().packetsDropped;
        rig.sim().stall(0);
        QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("SP RECOVER step=DRAIN")).isEmpty(), 20000);
        rig.sim().clearStall();
        QVERIFY(rig.waitForSamples(1000));
        const quint64 dropped = rig.sim().counters().packetsDropped - droppedBefore;
        window.onStopSavePushButtonClicked();
        LinkTiming::setForTesting(LinkSessionRig::fastTiming());

        QCOMPARE(log.count(QStringLiteral("SP RECOVER done ok=1 mode=DATA_FLOW")), 1);
        QCOMPARE(log.count(QStringLiteral("SP RECOVER step=CLOSE")), 0);
        QCOMPARE(log.count(QStringLiteral("SP INIT step=1/9")), 0);
        QVERIFY(dropped > 1000);

        const QList<LinkSessionRig::Row> rows = LinkSessionRig::readRows(path);
        QVERIFY(!rows.isEmpty());
        QList<qint64> gaps;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const qint64 step = rows[i].timeMs - rows[i - 1].timeMs;
            if (step != 1)
                gaps.append(step);
        }
        // The stall itself is the only gap: the packets the device never sent, and no more.
        QCOMPARE(gaps, QList<qint64>{qint64(dropped) + 1});
    }

    // A configuration block that has started to go out leaves whole, whatever clears the queue
    // meanwhile: a second file loaded, or a disconnect.
    void blockInFlightIsNeverCut()
    {
        // The device streams nothing while it takes blocks: the link's own stall handling
        // stays at its real pace.
        const DefaultLinkTiming realTiming;
        SimSession session;
        QVERIFY(session.start());
        QVERIFY(session.connectAndWait(1));
        MainWindow& window = session.window();
        serial_port& link = *window.serialPort();
        const QString file = QDir::home().filePath(QStringLiteral("twice.ini"));
        window.saveConfigurationToFile(file);
        session.sim().clearTranscript();

        window.loadConfigurationFromFile_newGUI(file);
        QTRY_VERIFY(link.startedBlockBytes() > 0);
        window.loadConfigurationFromFile_newGUI(file);
        QTRY_VERIFY_WITH_TIMEOUT(link.pendingTxBytes() == 0, 15000);
        window.loadConfigurationFromFile_newGUI(file);
        QTRY_VERIFY(link.startedBlockBytes() > 0);
        window.disconnectFromDevice();
        QTRY_VERIFY_WITH_TIMEOUT(!link.readerPortOpen(), 15000);

        QList<QByteArray> blocks;
        qsizetype lastBlock = -1;
        const QList<DeviceSimulator::TranscriptEntry> transcript = session.sim().transcript();
        for (qsizetype i = 0; i < transcript.size(); ++i) {
            QVERIFY(transcript[i].kind != DeviceSimulator::FrameKind::Discarded);
            if (transcript[i].kind == DeviceSimulator::FrameKind::Block) {
                blocks.append(transcript[i].bytes);
                lastBlock = i;
            }
        }
        QCOMPARE(blocks.size(), 3);
        for (const QByteArray& block : blocks)
            QCOMPARE(block, blocks.first());
        QCOMPARE(blocks.first().size(), 1200);
        // The disconnect's frames follow the last block.
        const QByteArray stop = QByteArray::fromHex("010000000000");
        bool stopAfter = false;
        for (qsizetype i = lastBlock + 1; i < transcript.size(); ++i)
            stopAfter = stopAfter || transcript[i].bytes == stop;
        QVERIFY(stopAfter);
    }

    // Loading a file uploads only over a block read from this device on this connection.
    void loadAfterFailedDownloadReadsTheDeviceFirst()
    {
        const DefaultLinkTiming realTiming;
        SimSession session;
        QVERIFY(session.start());
        MainWindow& window = session.window();
        session.sim().setConfigFault(DeviceSimulator::ConfigFault::BadFirstSlot, 4);
        QSignalSpy warnings(&window, &MainWindow::showWarningMessage);
        window.on_connect_comboBox_currentIndexChanged(1);
        QVERIFY(warnings.wait(30000));
        QVERIFY(window.isConfigurationCachePoisoned());
        QVERIFY(window.isDeviceConnected());

        const QString file = QDir::home().filePath(QStringLiteral("after-failure.ini"));
        window.saveConfigurationToFile(file);
        session.sim().clearTranscript();
        QSignalSpy done(&window, &MainWindow::configurationProcessingCompleted);
        window.loadConfigurationFromFile_newGUI(file);
        QVERIFY(done.wait(20000));

        const QList<SimSession::Command> commands = session.commands();
        const int read = SimSession::find(commands, QByteArray::fromHex("310000000000"));
        const int upload = SimSession::find(commands, QByteArray::fromHex("310000000001"));
        QVERIFY(read >= 0);
        QVERIFY(upload > read);
        QByteArray sent;
        for (const DeviceSimulator::TranscriptEntry& entry : session.sim().transcript()) {
            if (entry.kind == DeviceSimulator::FrameKind::Block)
                sent = entry.bytes;
        }
        QCOMPARE(sent.size(), 1200);
        ConfigurationBlock block;
        block.readFrom(sent);
        QCOMPARE(int(block.integer(ConfigurationBlock::kFirmwareSlot)), session.sim().firmwareId());
    }

    void disconnectClosesTheRecordingWhole()
    {
        LinkSessionRig rig;
        QVERIFY(rig.start());
        MainWindow& window = rig.window();
        QVERIFY(rig.startRecording());
        const QString path = window.recordingFilePath();
        QVERIFY(rig.waitForSamples(500));

        window.disconnectFromDevice();
        QVERIFY(!window.isRecordingInProgress());
        QVERIFY(!window.isMeasurementRunning());
        QVERIFY(window.recordingFilePath().isEmpty());
        QVERIFY(LinkSessionRig::endsWithWholeLine(path));
        const qint64 size = QFileInfo(path).size();
        QVERIFY(LinkSessionRig::readRows(path).size() >= 500);

        // A new connection and measurement never write into the old file.
        QVERIFY(rig.session().connectAndWait(1));
        window.on_start_pushbutton_clicked();
        QVERIFY(rig.waitForSamples(300));
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(!window.isRecordingInProgress());
    }
};

QTEST_MAIN(TestLinkSession)
#include "tst_link_session.moc"
