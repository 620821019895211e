/*
 * Drives a SerialReader through a pty and checks what it hands on: measurement batches,
 * calibration tables, status frames, loss reports and log lines. openReader() opens the port and
 * sets the rate, and writeAndWaitForRead() sends one piece and lets the event loop run until the
 * reader has noticed it, so that pieces are not merged. The calibration and status tests first
 * switch the reader into that mode, which ends by itself with a frame or a timeout. The remaining
 * tests cover draining, a vanished port, resets and writing.
 */
#include "link/FixedPortDiscovery.h"
#include "link/LinkTestSupport.h"
#include "link/LinkTiming.h"
#include "link/Protocol.h"
#include "link/PtyPair.h"
#include "link/SerialReader.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace LinkTestSupport;

// The reader on this thread against a pty pair: the test decides exactly which bytes arrive
// and how they are split.
class SerialReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void configModeTakesExactlyOneBlock();
    void packetsSplitAcrossThreeReads();
    void streamReadOnReaderClockLosesNothing_data();
    void streamReadOnReaderClockLosesNothing();
    void modeSwitchAfterStreamSeesEveryByte();
    void calibrationFrame_data();
    void calibrationFrame();
    void calibrationTimeoutAfterFiveSeconds();
    void statusFrame_data();
    void statusFrame();
    void statusBufferCutToLast40();
    void statusTimeout();
    void drainsReadWhileTheyWait_data();
    void drainsReadWhileTheyWait();
    void lostPortIsClosedAndReportedOnce_data();
    void lostPortIsClosedAndReportedOnce();
    void closedOnRequestIsNotLost();
    void refusedModemLinesAreNotALoss();
    void writesGoToPortAndCommandLog();

private:
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<SerialReader> m_reader;
    std::shared_ptr<FixedPortDiscovery> m_discovery;
    void openReader(quint16 emission);
    void writeAndWaitForRead(const QByteArray& bytes);
};

void SerialReaderTest::initTestCase()
{
    LinkTiming timing;
    timing.telemetryMs = 100;   // port checks without the 10 s wait
    // Set once, before init() builds the first reader, so that the readers of all tests get it.
    LinkTiming::setForTesting(timing);
}

void SerialReaderTest::init()
{
    removeLinkLogs();
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    m_discovery = std::make_shared<FixedPortDiscovery>();
    m_reader = std::make_unique<SerialReader>(m_discovery);
}

void SerialReaderTest::cleanup()
{
    // The reader goes before the pty, as a line that vanished first would look like a lost port.
    m_reader.reset();
    m_pty.reset();
}

void SerialReaderTest::openReader(quint16 emission)
{
    // The signal comes during openPort(), so the spy has to exist before the call, and no wait is
    // needed after it.
    QSignalSpy state(m_reader.get(), &SerialReader::portStateChanged);
    m_reader->openPort(m_pty->slavePath(), Protocol::kBaudRate);
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    // Takes the rate in packets per second, or kConfigModeEmission for the fixed 1200-byte blocks.
    m_reader->setFrequency(emission);
}

void SerialReaderTest::writeAndWaitForRead(const QByteArray& bytes)
{
    // The count is taken before writing. Taken afterwards, it might already include the read being
    // waited for.
    const int before = m_reader->readEventCount();
    QVERIFY(m_pty->write(bytes));
    QTRY_VERIFY(m_reader->readEventCount() > before);
}

void SerialReaderTest::configModeTakesExactlyOneBlock()
{
    openReader(Protocol::kConfigModeEmission);
    QSignalSpy ready(m_reader.get(), &SerialReader::packetsReady);
    QByteArray block(Protocol::kConfigBlockSize, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    // One byte short of a block. The reader must leave the 1199 bytes in the port, where the
    // diagnostics still show them, and hand on nothing.
    QVERIFY(m_pty->write(block.left(1199)));
    QTRY_VERIFY(m_reader->getPortDiagnostics().contains(QStringLiteral("bytesAvail=1199")));
    QCOMPARE(ready.count(), 0);

    // The missing byte arrives with five more. Exactly 1200 are taken and the other 5 stay in the
    // port for the next read.
    writeAndWaitForRead(block.right(1) + QByteArray("extra"));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toULongLong(), 1200ull);
    QCOMPARE(ready.at(0).at(1).value<ushort>(), ushort(1200));
    QCOMPARE(ready.at(0).at(2).toByteArray(), block);
    QVERIFY(m_reader->getPortDiagnostics().contains(QStringLiteral("bytesAvail=5")));
}

void SerialReaderTest::packetsSplitAcrossThreeReads()
{
    openReader(100);
    QSignalSpy ready(m_reader.get(), &SerialReader::packetsReady);
    const QByteArray stream = packets(2);
    // The 80 bytes arrive as 23, 35 and 22. After the second piece there are 58, one whole packet
    // and 18 bytes of the next, but a batch at this rate is two packets, so nothing may be handed
    // on yet.
    writeAndWaitForRead(stream.left(23));
    writeAndWaitForRead(stream.mid(23, 35));
    QCOMPARE(ready.count(), 0);
    writeAndWaitForRead(stream.mid(58));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toULongLong(), 80ull);
    QCOMPARE(ready.at(0).at(1).value<ushort>(), ushort(80));
    QCOMPARE(ready.at(0).at(2).toByteArray(), stream);
}

namespace {
// Counts packets, not signals, because the same data may come out in batches of different sizes.
int packetsIn(const QSignalSpy& batches)
{
    int packets = 0;
    for (const QList<QVariant>& batch : batches)
        packets += int(batch.at(2).toByteArray().size() / Protocol::kPacketSize);
    return packets;
}
} // namespace

void SerialReaderTest::streamReadOnReaderClockLosesNothing_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("tailPackets");
    QTest::newRow("1000/s, 3 packets after a batch") << 1000 << 3;
    QTest::newRow("1000/s, 1 packet after a batch") << 1000 << 1;
    QTest::newRow("500/s, 4 packets after a batch") << 500 << 4;
}

// A flowing stream is read on the reader's clock; what arrives after the first batch, up to
// the stream's end, is handed on complete and in order, and a quiet port reads every byte
// as it comes again.
void SerialReaderTest::streamReadOnReaderClockLosesNothing()
{
    QFETCH(int, rate);
    QFETCH(int, tailPackets);
    openReader(quint16(rate));
    QSignalSpy ready(m_reader.get(), &SerialReader::packetsReady);
    const int batchPackets = Protocol::emissionSizeForRate(quint16(rate)) / Protocol::kPacketSize;
    // One full batch, one packet more, then the tail. At 1000 per second a batch is 20 packets, so
    // the first row sends 20 + 1 + 3 = 24.
    const QByteArray stream = packets(batchPackets + 1 + tailPackets);
    const QByteArray head = stream.left((batchPackets + 1) * Protocol::kPacketSize);
    writeAndWaitForRead(head);
    // Only the full batch is out at this point; the packet after it is still held back.
    QTRY_COMPARE(packetsIn(ready), batchPackets);
    QVERIFY(m_pty->write(stream.mid(head.size())));
    // In the first row the held packet and the tail make 4, far short of a batch of 20. They must
    // come out all the same once the stream stops.
    QTRY_COMPARE(packetsIn(ready), batchPackets + 1 + tailPackets);
    QByteArray received;
    for (const QList<QVariant>& batch : std::as_const(ready))
        received += batch.at(2).toByteArray();
    QCOMPARE(received, stream);

    // Once quiet, a single packet is read as it arrives again.
    const int before = packetsIn(ready);
    QVERIFY(m_pty->write(packetWithSequence(quint16(stream.size() / Protocol::kPacketSize))));
    QTRY_COMPARE(packetsIn(ready), before + 1);
}

// Declared ahead because the definition stands with the status tests further down.
static QByteArray statusFrameBytes();

void SerialReaderTest::modeSwitchAfterStreamSeesEveryByte()
{
    openReader(1000);
    QSignalSpy packetsSpy(m_reader.get(), &SerialReader::packetsReady);
    // 30 packets are one batch of 20 and half of another, so the mode is switched while a stream
    // is being read.
    writeAndWaitForRead(packets(30));
    QTRY_VERIFY(packetsIn(packetsSpy) >= 20);
    QSignalSpy ready(m_reader.get(), &SerialReader::statusDumpReady);
    m_reader->setStatusDumpMode(true);
    // The frame must reach the status reader, not the measurement framing of the stream.
    QVERIFY(m_pty->write(statusFrameBytes()));
    QVERIFY(ready.wait());
    QCOMPARE(ready.at(0).at(0).toByteArray(), statusFrameBytes());
}

static QByteArray calibTable()
{
    QByteArray table(Protocol::kCalibTableSize, '\0');
    for (int i = 0; i < table.size(); ++i)
        table[i] = char((i * 13) & 0x7F);   // never 0xAA, so the header search is unambiguous
    return table;
}

void SerialReaderTest::calibrationFrame_data()
{
    QTest::addColumn<QByteArray>("stray");
    QTest::addColumn<QByteArray>("footer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("line");
    QTest::newRow("clean") << QByteArray() << QByteArray("\x55\x55") << true << "SUCCESS: CALIB_DOWNLOAD - Complete packet received";
    // The header is searched for: the five bytes before it are dropped and their number is logged.
    QTest::newRow("five stray bytes slide") << QByteArray("\x01\x02\x03\x04\x05") << QByteArray("\x55\x55") << true
                                            << "CALIB_DOWNLOAD - Header slide: dropped 5 residual byte(s)";
    // Only the last byte is wrong. The table is not handed on, and the timeout signal reports the
    // failure without waiting for the time to run out.
    QTest::newRow("wrong footer at once") << QByteArray() << QByteArray("\x55\x54") << false
                                          << "ERROR: CALIB_DOWNLOAD - Footer mismatch, signalling timeout";
}

void SerialReaderTest::calibrationFrame()
{
    QFETCH(QByteArray, stray);
    QFETCH(QByteArray, footer);
    QFETCH(bool, accepted);
    QFETCH(QString, line);
    openReader(20);
    QSignalSpy data(m_reader.get(), &SerialReader::calibrationDataReady);
    QSignalSpy timeout(m_reader.get(), &SerialReader::calibrationDownloadTimeout);
    m_reader->setCalibrationDownloadMode(true);
    const QByteArray frame = stray + QByteArray("\xAA\xAA") + calibTable() + footer;
    // In pieces, the way a busy line delivers 2 kB.
    writeAndWaitForRead(frame.left(700));
    writeAndWaitForRead(frame.mid(700, 1000));
    writeAndWaitForRead(frame.mid(1700));
    // Both outcomes come with the read that completes the frame, well before the timeout.
    QCOMPARE(data.count(), accepted ? 1 : 0);
    QCOMPARE(timeout.count(), accepted ? 0 : 1);
    if (accepted)
        QCOMPARE(data.at(0).at(0).toByteArray(), calibTable());
    // No call switched the mode off; it ends by itself on success and on failure.
    QVERIFY(!m_reader->calibrationDownloadMode());
    QCOMPARE(logMessages(QStringLiteral("KORVEX-4_SerialReader.log")).count(line), 1);
}

void SerialReaderTest::calibrationTimeoutAfterFiveSeconds()
{
    openReader(20);
    QSignalSpy timeout(m_reader.get(), &SerialReader::calibrationDownloadTimeout);
    m_reader->setCalibrationDownloadMode(true);
    // Silent for 4 seconds, then due within the next 3: the two waits put the timeout between 4
    // and 7 seconds, around the 5 named in the log line.
    QVERIFY(!timeout.wait(4000));
    QVERIFY(timeout.wait(3000));
    QVERIFY(!m_reader->calibrationDownloadMode());
    QVERIFY(logMessages(QStringLiteral("KORVEX-4_SerialReader.log"))
                .contains(QStringLiteral("ERROR: CALIB_DOWNLOAD - Timeout! No response from device within 5 seconds.")));
}

static QByteArray statusFrameBytes()
{
    QByteArray f("\xAA\xAA\x43", 3);
    // The payload runs from 1 to 29, so neither 0xAA nor 0x55 occurs between header and footer.
    for (int i = 0; i < 29; ++i)
        f.append(char(i + 1));
    f.append("\x55\x55", 2);
    return f;
}

void SerialReaderTest::statusFrame_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("split");
    // The stream is 34 + 2 = 36 bytes. A split at 34 makes the first read exactly the frame, and
    // the two trailing bytes arrive when the mode is already over.
    QTest::newRow("alone") << QByteArray() << 34;
    // Three bytes of junk, one of them a lone 0xAA, and then a cut after the header's second byte:
    // 3 + 2 = 5. The header has to be recognised across two reads.
    QTest::newRow("after junk, split in the header") << QByteArray("\x10\xAA\x20", 3) << 5;
}

void SerialReaderTest::statusFrame()
{
    QFETCH(QByteArray, before);
    QFETCH(int, split);
    openReader(20);
    QSignalSpy ready(m_reader.get(), &SerialReader::statusDumpReady);
    m_reader->setStatusDumpMode(true);
    const QByteArray stream = before + statusFrameBytes() + QByteArray("\x01\x02");
    writeAndWaitForRead(stream.left(split));
    if (split < stream.size())
        writeAndWaitForRead(stream.mid(split));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toByteArray(), statusFrameBytes());
    QVERIFY(!m_reader->statusDumpMode());
}

void SerialReaderTest::statusBufferCutToLast40()
{
    openReader(20);
    QSignalSpy ready(m_reader.get(), &SerialReader::statusDumpReady);
    m_reader->setStatusDumpMode(true);
    // 600 bytes without the header; the last 10 are the frame's first bytes.
    const QByteArray frame = statusFrameBytes();
    const QByteArray junk = QByteArray(590, '\x11') + frame.left(10);
    writeAndWaitForRead(junk);
    // Of the 590 + 10 bytes only the last 40 stay: 30 of junk and the 10 that begin the frame.
    // Cutting deeper than 10 would lose the frame.
    QTRY_COMPARE(m_reader->statusBufferSize(), 40);
    // The other 24 bytes complete the 34-byte frame.
    writeAndWaitForRead(frame.mid(10));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toByteArray(), frame);
}

void SerialReaderTest::statusTimeout()
{
    openReader(20);
    QSignalSpy timeout(m_reader.get(), &SerialReader::statusDumpTimeout);
    m_reader->setStatusDumpMode(true);
    // Nothing for 1.5 seconds, then the signal within 2 more, which places the timeout between 1.5
    // and 3.5 seconds.
    QVERIFY(!timeout.wait(1500));
    QVERIFY(timeout.wait(2000));
    QVERIFY(!m_reader->statusDumpMode());
}

void SerialReaderTest::drainsReadWhileTheyWait_data()
{
    QTest::addColumn<bool>("untilQuiet");
    QTest::newRow("drainBuffer") << false;
    QTest::newRow("flushUntilQuiet") << true;
}

// Both calls block this thread for a time, so the device writes from a thread of its own. Six
// packets 40 ms apart take about 240 ms, well inside both limits, 600 and 3000 ms.
void SerialReaderTest::drainsReadWhileTheyWait()
{
    QFETCH(bool, untilQuiet);
    openReader(20);
    QSignalSpy ready(m_reader.get(), &SerialReader::packetsReady);
    // The device keeps streaming for a while after the drain has begun.
    constexpr int kPackets = 6;
    std::atomic<int> written{0};
    PtyPair* pty = m_pty.get();
    std::thread device([pty, &written] {
        for (int i = 0; i < kPackets; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            pty->write(packetWithSequence(quint16(i)));
            ++written;
        }
    });
    if (untilQuiet)
        m_reader->flushUntilQuiet(200, 3000);
    else
        m_reader->drainBuffer(600);
    // Joined before the results are looked at: the count is then final, and the thread no longer
    // uses the pty.
    device.join();
    if (!untilQuiet) {
        // A recovery's drain keeps packets that flow again and stops there: every packet the
        // device sent is handed on, none is drained away.
        QTRY_COMPARE(packetsIn(ready), kPackets);
        QCOMPARE(logMessages(QStringLiteral("KORVEX-4_SerialReader.log"))
                     .filter(QStringLiteral("SR DRAIN stopped - data flows again"))
                     .size(),
                 1);
        return;
    }
    // Six packets of 40 bytes are 240. The space after the number in the prefix keeps a longer
    // number from matching.
    const int total = written * Protocol::kPacketSize;
    const QString prefix = QStringLiteral("SR FLUSH_QUIET drained=%1 ");
    const QStringList lines = logMessages(QStringLiteral("KORVEX-4_SerialReader.log")).filter(prefix.arg(total));
    QCOMPARE(lines.size(), 1);
    // Nothing drained may surface as data afterwards.
    QTest::qWait(50);
    QCOMPARE(ready.count(), 0);
    // The flush must leave the reader working: the next packet is handed on as usual.
    writeAndWaitForRead(packetWithSequence(9));
    QCOMPARE(ready.count(), 1);
}

void SerialReaderTest::lostPortIsClosedAndReportedOnce_data()
{
    QTest::addColumn<bool>("stillListed");
    QTest::addColumn<bool>("streaming");
    QTest::newRow("gone from the port list") << false << false;
    // A hung-up pty keeps failing every read while its name stays.
    QTest::newRow("still listed") << true << false;
    // A flowing stream is read on the reader's clock, not on the port's notification.
    QTest::newRow("gone while streaming") << false << true;
    QTest::newRow("still listed, while streaming") << true << true;
}

void SerialReaderTest::lostPortIsClosedAndReportedOnce()
{
    QFETCH(bool, stillListed);
    QFETCH(bool, streaming);
    // Decides what the port checks will find. While the name stays listed, the loss can only be
    // noticed by the failing reads.
    m_discovery->setListed(m_pty->slavePath(), stillListed);
    openReader(streaming ? 1000 : 20);
    if (streaming) {
        QSignalSpy ready(m_reader.get(), &SerialReader::packetsReady);
        // More than one batch, so that the reader is in a flowing stream when the line goes.
        writeAndWaitForRead(packets(30));
        QTRY_VERIFY(!ready.isEmpty());
    }
    QSignalSpy state(m_reader.get(), &SerialReader::portStateChanged);
    QSignalSpy lost(m_reader.get(), &SerialReader::portLost);
    m_pty->closeMaster();
    QTRY_COMPARE(lost.count(), 1);
    // The state change is not waited for: it must be out by the time the loss has been seen.
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
    QVERIFY(!m_reader->isPortOpen());
    QCOMPARE(lost.at(0).at(0).toString(), m_pty->slavePath());
    // Later port checks do not report it again.
    QTest::qWait(350);
    QCOMPARE(lost.count(), 1);
    const QStringList log = logMessages(QStringLiteral("KORVEX-4_SerialReader.log"));
    QCOMPARE(log.filter(QStringLiteral("SR PORT_CLOSED port=")).size(), 1);
    QCOMPARE(log.filter(QStringLiteral("closing port immediately")).size(), 1);
}

// A requested close reports the new state at once, but the port checks that would follow in the
// next 350 ms must not take it for a loss, nor may the log show the line written for one.
void SerialReaderTest::closedOnRequestIsNotLost()
{
    openReader(20);
    QSignalSpy lost(m_reader.get(), &SerialReader::portLost);
    QSignalSpy state(m_reader.get(), &SerialReader::portStateChanged);
    m_reader->closePort();
    QCOMPARE(state.count(), 1);
    QVERIFY(!lost.wait(350));
    QVERIFY(logMessages(QStringLiteral("KORVEX-4_SerialReader.log")).filter(QStringLiteral("SR PORT_CLOSED")).isEmpty());
}

// A pty has no modem lines, so setting DTR and RTS fails on it. The reset must go on regardless,
// with the port open and no error left behind.
void SerialReaderTest::refusedModemLinesAreNotALoss()
{
    openReader(20);
    QSignalSpy state(m_reader.get(), &SerialReader::portStateChanged);
    QSignalSpy lost(m_reader.get(), &SerialReader::portLost);
    m_reader->hardResetPort();
    m_reader->hardResetPort();
    QVERIFY(m_reader->isPortOpen());
    QVERIFY(!lost.wait(250));
    QCOMPARE(state.count(), 0);
    const QStringList log = logMessages(QStringLiteral("KORVEX-4_SerialReader.log"));
    // Two resets, but the refusal is logged only once; the closing line appears both times, with
    // the error cleared.
    QCOMPARE(log.filter(QStringLiteral("SR HARD_RESET DTR/RTS refused")).size(), 1);
    QCOMPARE(log.filter(QStringLiteral("SR HARD_RESET done - isOpen=1 error=0")).size(), 2);
    QVERIFY(log.filter(QStringLiteral("ERROR: QSerialPort errorOccurred")).isEmpty());
    // The port still carries data.
    QSignalSpy ready(m_reader.get(), &SerialReader::packetsReady);
    writeAndWaitForRead(packetWithSequence(1));
    QCOMPARE(ready.count(), 1);
}

void SerialReaderTest::writesGoToPortAndCommandLog()
{
    m_reader->writeData(Protocol::frameWAKE());   // not open yet
    openReader(20);
    m_reader->writeData(Protocol::statusDump());
    m_reader->writeData(QByteArray(1200, '\x01'));
    QTRY_COMPARE(m_pty->received().size(), 1206);
    QVERIFY(m_pty->received().startsWith(Protocol::statusDump()));
    // 6 + 1200: the frame written before the port was open is not counted, nor does it appear in
    // the command log below.
    QCOMPARE(m_reader->totalSent(), 1206);
    const QStringList commands = logMessages(QStringLiteral("komut.log"));
    QCOMPARE(commands.size(), 2);
    QCOMPARE(commands.at(0), QStringLiteral("CMD_0x43 len=6 data=43 00 00 00 00 55"));
    // The 1200 bytes went out as one write and are logged as one block under a single name.
    QVERIFY(commands.at(1).startsWith(QStringLiteral("UPLOAD_CONFIG_BLOCK len=1200 data=01 01 ")));
    QVERIFY(logMessages(QStringLiteral("KORVEX-4_SerialReader.log"))
                .contains(QStringLiteral("ERROR: SerialReader::writeData - Port not open! isOpen: false")));
}

QTEST_GUILESS_MAIN(SerialReaderTest)
#include "tst_serial_reader.moc"
