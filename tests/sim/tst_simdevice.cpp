// The simulated device end to end over its pseudo-terminal: what the commands do to its
// configuration slots, the configuration and calibration transfers, and the boot loader.

#include "SimTestPort.h"

#include "sim/DeviceSimulator.h"
#include "sim/SimCodec.h"
#include "sim/SimConfigBlock.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Commands are six bytes long. Stop and Start differ only in the last byte, and so do Settings and
// Meas.
const QByteArray Stop = QByteArray::fromHex("010000000000");
const QByteArray Settings = QByteArray::fromHex("000000000000");
const QByteArray Meas = QByteArray::fromHex("000000000001");
const QByteArray Start = QByteArray::fromHex("010000000001");
const QByteArray Download = QByteArray::fromHex("310000000000");

} // namespace

// Each test gets a fresh folder, device and port from init(). The device lives in this process, so
// a test can compare what travelled over the line with what the device itself holds. The device
// may handle a frame after send() has returned, which is why its state is mostly polled with QTRY
// macros.
class TestSimDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandLandsInSlot_data();
    void commandLandsInSlot();
    void configurationUploadSaveAndRestart();
    void calibrationUploadChecksum_data();
    void calibrationUploadChecksum();
    void bootLoaderOverThePort();

private:
    DeviceSimulator::Options options(int firmware = 404);
    bool startDevice(const DeviceSimulator::Options &opts);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<SimTestPort> m_port;
};

// File names are fixed inside m_dir, so a second call within one test names the same flash file.
// The restart check depends on that. m_dir must exist before this is called.
DeviceSimulator::Options TestSimDevice::options(int firmware)
{
    DeviceSimulator::Options o;
    o.linkPath = m_dir->filePath(QStringLiteral("ttyKORVEX0"));
    o.flashFile = m_dir->filePath(QStringLiteral("flash.bin"));
    o.imageOutFile = m_dir->filePath(QStringLiteral("image.bin"));
    o.firmwareId = firmware;
    return o;
}

// Also serves as a restart: the client port is closed first, then the old device is replaced. It
// returns false if either the device or the port fails to open.
bool TestSimDevice::startDevice(const DeviceSimulator::Options &opts)
{
    m_port.reset();
    m_sim = std::make_unique<DeviceSimulator>(opts);
    if (!m_sim->start())
        return false;
    m_port = std::make_unique<SimTestPort>();
    return m_port->open(m_sim->portPath());
}

void TestSimDevice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(startDevice(options()));
}

// Tears down in reverse order of creation: the client, then the device, then the folder that holds
// the device's link and flash file.
void TestSimDevice::cleanup()
{
    m_port.reset();
    m_sim.reset();
    m_dir.reset();
}

// In the channel rows the second byte is a bit mask, 01, 02, 04 and 08 for channels 1 to 4, and
// the slot is a base plus the channel index. For example, range with mask 08 is index 3 and lands
// in slot 8 + 3 = 11. Integer values stand in the last four bytes, highest byte first.
void TestSimDevice::commandLandsInSlot_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("slot");
    QTest::addColumn<double>("expected");
    QTest::newRow("input type ch2") << QByteArray::fromHex("050200000003") << 1 << 3.0;
    // Mask 03 addresses channels 1 and 2 together; the row looks at the first of the two slots.
    QTest::newRow("input type ch1+ch2") << QByteArray::fromHex("050300000004") << 0 << 4.0;
    QTest::newRow("subtype ch1") << QByteArray::fromHex("0c0100000002") << 4 << 2.0;
    QTest::newRow("range ch4") << QByteArray::fromHex("020800000005") << 11 << 5.0;
    QTest::newRow("bridge ch3") << QByteArray::fromHex("160400000001") << 14 << 1.0;
    QTest::newRow("strain ch1") << QByteArray::fromHex("130100000006") << 16 << 6.0;
    QTest::newRow("filter ch2") << QByteArray::fromHex("060200000003") << 29 << 3.0;
    QTest::newRow("rate code 6") << QByteArray::fromHex("040000000006") << 33 << 6.0;
    // Code 0a is not kept as 10; the slot ends up as 0.
    QTest::newRow("unknown rate code") << QByteArray::fromHex("04000000000a") << 33 << 0.0;
    QTest::newRow("sensor voltage") << QByteArray::fromHex("090000000002") << 61 << 2.0;
    QTest::newRow("10 V excitation") << QByteArray::fromHex("0b0000000001") << 62 << 1.0;
    QTest::newRow("tare ch2 on") << QByteArray::fromHex("120200000001") << 21 << 1.0;
    // Float values travel lowest byte first: 66 66 06 40 is 0x40066666, which is 2.1f. The
    // expected value is widened from float because the double 2.1 is a different number.
    QTest::newRow("gauge factor ch3") << QByteArray::fromHex("140466660640") << 176 << double(2.1f);
    QTest::newRow("poisson ratio ch2") << QByteArray::fromHex("15029a99993e") << 179 << double(0.3f);
    QTest::newRow("resistor ch1") << QByteArray::fromHex("1b010000c842") << 182 << 100.0;
}

void TestSimDevice::commandLandsInSlot()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, slot);
    QFETCH(double, expected);
    m_port->send(Stop);
    m_port->send(Settings);
    m_port->send(frame);
    // Rebuilds the block on each call, so every retry of QTRY_COMPARE sees the current state.
    // Slots below 150 are read as integers here and the rest as floats; the rows use 0 to 62 and
    // 176 to 182.
    auto slotValue = [&] {
        const SimConfigBlock b(m_sim->configBlock());
        return slot < 150 ? double(b.intSlot(slot)) : double(b.floatSlot(slot));
    };
    QTRY_COMPARE(slotValue(), expected);

    // The block the device sends carries the same slot.
    m_port->drain();
    // The line was drained first, since leftover bytes would shift the 1200-byte block read next.
    m_port->send(Download);
    const SimConfigBlock sent(m_port->read(1200));
    QVERIFY(sent.isValid());
    QCOMPARE(sent.bytes(), m_sim->configBlock());
}

void TestSimDevice::configurationUploadSaveAndRestart()
{
    // Starting from the device's own block keeps all slots that are not edited equal, so the later
    // comparison can cover the full block.
    SimConfigBlock block(m_sim->configBlock());
    block.setIntSlot(0, 2);
    block.setIntSlot(8, 3);
    block.setIntSlot(33, 4);
    block.setFloatSlot(154, 0.002f);
    block.setText(0, QStringLiteral("Load cell"));
    block.setText(4, QStringLiteral("kN"));
    block.setIntSlot(78, 0);    // the host sends no device ID ...
    block.setIntSlot(82, 250);  // ... and only echoes the firmware slot
    const qint32 deviceId = SimConfigBlock(m_sim->configBlock()).intSlot(78);

    // Through the host's command queue: 6-byte pieces, a heartbeat queued behind the block.
    m_port->send(Stop);
    m_port->send(Settings);
    // Command, block and heartbeat make 6 + 1200 + 6 = 1212 bytes, or 202 pieces of six. The block
    // fills exactly 200 pieces, so the heartbeat is a piece of its own.
    QByteArray stream = QByteArray::fromHex("310000000001") + block.bytes() + QByteArray::fromHex("340000000000");
    for (int at = 0; at < stream.size(); at += 6) {
        m_port->send(stream.mid(at, 6));
        QTest::qWait(1);
    }
    // The device must take over the upload except for two slots, where its own ID and its firmware
    // number from options() win over the host's 0 and 250.
    SimConfigBlock expected = block;
    expected.setIntSlot(78, deviceId);
    expected.setIntSlot(82, 404);
    QTRY_COMPARE(m_sim->configBlock(), expected.bytes());
    // The heartbeat shows up as a command only if the device counted exactly 1200 block bytes and
    // then went back to reading commands.
    QTRY_COMPARE(m_sim->receivedCommands().constLast(), QByteArray::fromHex("340000000000"));
    // An upload changes the working block alone; the permanent copy follows after the separate
    // save command below.
    QVERIFY(m_sim->permanentConfigBlock() != expected.bytes());

    m_port->send(QByteArray::fromHex("310000000002"));
    QTRY_COMPARE(m_sim->permanentConfigBlock(), expected.bytes());

    // A restart comes up with the saved block and sends it on request.
    QVERIFY(startDevice(options()));
    QCOMPARE(m_sim->configBlock(), expected.bytes());
    m_port->send(Stop);
    m_port->send(Settings);
    m_port->send(Download);
    QCOMPARE(m_port->read(1200), expected.bytes());
    // Rate code 4, uploaded into slot 33 and saved, comes back after the restart as 50 Hz.
    QCOMPARE(m_sim->rateHz(), 50);
}

void TestSimDevice::calibrationUploadChecksum_data()
{
    QTest::addColumn<bool>("spoilChecksum");
    QTest::newRow("good checksum") << false;
    QTest::newRow("bad checksum") << true;
}

void TestSimDevice::calibrationUploadChecksum()
{
    QFETCH(bool, spoilChecksum);
    const QVector<float> before = m_sim->calibrationTable();
    QVector<float> table(529);
    // Neighbouring entries differ, running from 1.0 to 1.528, so a shifted or swapped entry would
    // show.
    for (int i = 0; i < 529; ++i)
        table[i] = 1.0f + float(i) / 1000.0f;
    QByteArray block = SimCodec::tableBytes(table);
    quint16 sum = SimCodec::calibrationChecksum(block.constData(), int(block.size()));
    if (spoilChecksum)
        sum = quint16(sum + 1);
    // The checksum follows the 2116 table bytes, low byte first.
    block.append(char(sum & 0xFF)).append(char(sum >> 8));

    m_port->send(Stop);
    m_port->send(Settings);
    m_port->send(QByteArray::fromHex("4100000000a5"));
    m_port->send(block);
    // Waits for the block entry in the transcript rather than for a changed table, because a
    // rejected upload changes no table and could not be waited for that way.
    QTRY_VERIFY(!m_sim->transcript().isEmpty() && m_sim->transcript().constLast().kind == DeviceSimulator::FrameKind::Block);

    const auto status = m_sim->statusCounters();
    // A rejected block leaves the old table in place, records operation 2 and counts one reject;
    // an accepted one records operation 1 and counts none.
    QCOMPARE(m_sim->calibrationTable(), spoilChecksum ? before : table);
    QCOMPARE(int(status.lastCalibrationOp), spoilChecksum ? 2 : 1);
    QCOMPARE(status.calibrationRejects, spoilChecksum ? 1u : 0u);

    // Reading the table back shows what the device holds.
    m_port->drain();
    m_port->send(QByteArray::fromHex("400000000000"));
    const QByteArray frame = m_port->read(2120);
    QCOMPARE(frame, SimCodec::calibrationFrame(spoilChecksum ? before : table));
    // Holds in both rows, since even an accepted upload must not touch the permanent table before
    // the save command. After a bad checksum both tables still equal the old one, so the final
    // comparison is then met at once.
    QVERIFY(m_sim->permanentCalibrationTable() == before);

    m_port->send(QByteArray::fromHex("4200000000a5"));
    QTRY_COMPARE(m_sim->permanentCalibrationTable(), m_sim->calibrationTable());
}

// Walks one full update: streaming, hand-over, download, one write too many, and reset back into
// measurement.
void TestSimDevice::bootLoaderOverThePort()
{
    m_port->send(Meas);
    m_port->send(Start);
    // Proves that packets are flowing before the hand-over, so the boot loader is entered from a
    // running stream.
    QVERIFY(!m_port->read(400).isEmpty());
    m_port->send(QByteArray::fromHex("2f0000000055"));
    // What the program sends while it closes the port arrives after the hand-over.
    m_port->send(Stop);
    m_port->send(Meas);
    QTRY_VERIFY(m_sim->inBootLoader());
    m_port->drain();

    // Sends one packet and returns the single answer byte, or nothing after a second of silence.
    // Stray bytes on the line would be taken for the answer, hence the drain before the first use.
    auto exchange = [&](const QByteArray &data) {
        m_port->send(SimCodec::bootLoaderPacket(data));
        return m_port->read(1, 1000);
    };
    // A status request is answered by an acknowledge byte and a three-byte packet whose last byte
    // is the code. That packet must be acknowledged in turn. Any missing part gives -1, which
    // matches no real code.
    auto status = [&] {
        if (exchange(QByteArray(1, char(0x23))) != QByteArray(1, char(0xCC)))
            return -1;
        const QByteArray p = m_port->read(3, 1000);
        m_port->send(QByteArray(1, char(0xCC)));
        return p.size() == 3 ? int(quint8(p[2])) : -1;
    };
    // Cut to 29 bytes, the 0x1d announced below. Since 29 is not a multiple of 8, the pieces are
    // 8, 8, 8 and 5 bytes, which covers a short last piece.
    const QByteArray image = QByteArray("KORVEX-4 firmware image, twenty-nine!").left(29);
    QCOMPARE(exchange(QByteArray::fromHex("21") + QByteArray::fromHex("00004000") + QByteArray::fromHex("0000001d")),
             QByteArray(1, char(0xCC)));
    QCOMPARE(status(), 0x40);
    for (int at = 0; at < image.size(); at += 8) {
        QCOMPARE(exchange(char(0x24) + image.mid(at, 8)), QByteArray(1, char(0xCC)));
        QCOMPARE(status(), 0x40);
    }
    // The packet itself is still acknowledged; only the status query tells that its data was
    // refused.
    QCOMPARE(exchange(QByteArray::fromHex("2401")), QByteArray(1, char(0xCC)));
    QCOMPARE(status(), 0x42);   // beyond the announced length

    // Sent without reading the answer, because the wait below watches the device itself; the later
    // drain removes any bytes left on the line.
    m_port->send(SimCodec::bootLoaderPacket(QByteArray(1, char(0x25))));
    QTRY_VERIFY(!m_sim->inBootLoader());
    QFile written(m_dir->filePath(QStringLiteral("image.bin")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), image);
    QCOMPARE(m_sim->bootLoaderAddress(), 0x4000u);
    QCOMPARE(m_sim->statusCounters().resetCause, 16u);

    // Back in the measurement firmware: the sequence starts again at 0.
    m_port->drain();
    m_port->send(Meas);
    m_port->send(Start);
    // The line was drained before Start, so these 40 bytes begin at a packet boundary and the
    // offsets below apply.
    const QByteArray first = m_port->read(40);
    QCOMPARE(first.size(), 40);
    QCOMPARE(first.mid(27, 2).toHex(), QByteArray("0000"));
    QCOMPARE(first.right(2).toHex(), QByteArray("aa55"));
}

QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_simdevice.moc"
