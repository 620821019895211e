// The simulated device's own encoders and its boot loader, without a port.

#include "sim/SimBootLoader.h"
#include "sim/SimCodec.h"
#include "sim/SimConfigBlock.h"

#include <QtTest>

// Works on bytes in memory only. The encoders are compared with fixed byte strings, and the boot
// loader is fed directly, with the time passed in as an argument, so staleness can be tested
// without waiting.
class TestSimProtocol : public QObject
{
    Q_OBJECT

private slots:
    void crcKnownVectors_data();
    void crcKnownVectors();
    void packetLayout();
    void oldFirmwarePacketCarriesNoCrc();
    void calibrationChecksum_data();
    void calibrationChecksum();
    void calibrationBlockChecked();
    void statusFrameLayout();
    void configTextFields();
    void bootLoaderSkipsNoise();
    void bootLoaderDownload();
    void bootLoaderRefusesBeyondLength();
    void bootLoaderNaksBadChecksum();
    void bootLoaderAnswersNakWithResend();
};

void TestSimProtocol::crcKnownVectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // 0x906E is the published check value of CRC-16/X-25 for this string. The empty row follows
    // from the start value: 0xFFFF inverted is 0.
    QTest::newRow("check string") << QByteArray("123456789") << 0x906E;
    QTest::newRow("empty") << QByteArray() << 0x0000;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xF078;
    QTest::newRow("A") << QByteArray("A") << 0xA3F5;
    QByteArray ramp;
    for (int i = 0; i < 29; ++i)
        ramp.append(char(i));
    QTest::newRow("29-byte ramp") << ramp << 0xE5DE;
}

void TestSimProtocol::crcKnownVectors()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(SimCodec::crc16X25(data)), crc);
}

void TestSimProtocol::packetLayout()
{
    // The packet mixes byte orders, which the reference bytes pin down: floats, sequence and CRC
    // go lowest byte first, while the 8.8 value and the stamp go highest first. So 0xBEEF appears
    // as ef be, but 0x01020304 as 01 02 03 04.
    SimCodec::Packet p;
    p.values[0] = 1.5f;
    p.values[1] = -2.25f;
    p.values[2] = 0.0f;
    p.values[3] = 1000.0f;
    p.auxFixed = 8064;   // 31.5 in 8.8
    p.auxFloat = 24.0f;
    p.status = 1;
    p.stamp = 0x01020304;
    p.sequence = 0xBEEF;
    // Reference bytes computed outside this code base.
    const QByteArray expected = QByteArray::fromHex(
        "0000c03f000010c00000000000007a441f800000c0410101020304efbe500700000000000000aa55");
    QCOMPARE(SimCodec::encodePacket(p).toHex(), expected.toHex());

    // The XOR must alter only the CRC at bytes 29 and 30. The 29 bytes it covers stay the same, so
    // a receiver sees intact data with a wrong checksum.
    p.crcXor = 0x5A5A;
    const QByteArray spoiled = SimCodec::encodePacket(p);
    QCOMPARE(spoiled.left(29), expected.left(29));
    QVERIFY(spoiled.mid(29, 2) != expected.mid(29, 2));
}

void TestSimProtocol::oldFirmwarePacketCarriesNoCrc()
{
    SimCodec::Packet p;
    p.stamp = 5;
    p.withCrc = false;
    // Without a CRC the filler takes bytes 27 to 30, where sequence and CRC otherwise stand,
    // lowest byte first. The stamp before it and the footer keep their places.
    p.filler = 0xDEADBEEF;
    const QByteArray bytes = SimCodec::encodePacket(p);
    QCOMPARE(bytes.mid(27, 4).toHex(), QByteArray("efbeadde"));
    QCOMPARE(bytes.mid(23, 4).toHex(), QByteArray("00000005"));
    QCOMPARE(bytes.right(2).toHex(), QByteArray("aa55"));
}

void TestSimProtocol::calibrationChecksum_data()
{
    QTest::addColumn<QVector<float>>("table");
    QTest::addColumn<int>("checksum");
    QVector<float> zeros(529, 0.0f);
    QTest::newRow("all zero") << zeros << 0;
    QVector<float> one = zeros;
    // The checksum adds up bytes, so 0x80 + 0x3F gives 0xBF wherever in the table the value
    // stands.
    one[17] = 1.0f;   // bytes 00 00 80 3F
    QTest::newRow("a single 1.0") << one << 0x00BF;
    // 2116 * 255 is 539580, which leaves 15292 after wrapping at 65536. All bits set is a NaN
    // pattern, so the row also needs the conversions to and from floats to keep the bits
    // unchanged.
    const QVector<float> allOnes = SimCodec::tableFromBytes(QByteArray(2116, char(0xFF)));
    QTest::newRow("wraps at 65536") << allOnes << int((2116 * 255) % 65536);
}

void TestSimProtocol::calibrationChecksum()
{
    QFETCH(QVector<float>, table);
    QFETCH(int, checksum);
    const QByteArray bytes = SimCodec::tableBytes(table);
    QCOMPARE(bytes.size(), 2116);
    QCOMPARE(int(SimCodec::calibrationChecksum(bytes.constData(), int(bytes.size()))), checksum);
}

void TestSimProtocol::calibrationBlockChecked()
{
    QVector<float> table(529);
    for (int i = 0; i < 529; ++i)
        table[i] = float(i) * 0.5f;
    QByteArray block = SimCodec::tableBytes(table);
    const quint16 sum = SimCodec::calibrationChecksum(block.constData(), int(block.size()));
    block.append(char(sum & 0xFF)).append(char(sum >> 8));

    QVector<float> decoded;
    QVERIFY(SimCodec::decodeCalibrationBlock(block, &decoded));
    QCOMPARE(decoded, table);

    QByteArray swapped = block;
    // Swapping the two checksum bytes spoils the block only while they differ; keep that in mind
    // when changing the table values.
    std::swap(swapped[2116], swapped[2117]);
    QVERIFY(!SimCodec::decodeCalibrationBlock(swapped, &decoded));
    // One byte short of the full 2118, so the length has to be checked as well as the sum.
    QVERIFY(!SimCodec::decodeCalibrationBlock(block.left(2117), &decoded));

    // The frame sent by the device wraps the 2116 table bytes in two marker bytes on each side,
    // 2120 in all, and carries no checksum.
    const QByteArray frame = SimCodec::calibrationFrame(table);
    QCOMPARE(frame.size(), 2120);
    QCOMPARE(frame.left(2).toHex(), QByteArray("aaaa"));
    QCOMPARE(frame.right(2).toHex(), QByteArray("5555"));
    QCOMPARE(frame.mid(2, 2116), block.left(2116));
}

void TestSimProtocol::statusFrameLayout()
{
    SimCodec::StatusFields f;
    // The fields hold distinct values so that a swapped pair would show. 403 is 0x0193, and
    // multi-byte fields go highest byte first, including the frame sequence, unlike the sequence
    // in a measurement packet.
    f.firmwareId = 403;
    f.resetCause = 16;
    f.spiResync = 3;
    f.calibrationRejects = 0x01020304;
    f.lastCalibrationOp = 2;
    f.frameSequence = 0x1234;
    const QByteArray frame = SimCodec::statusFrame(f);
    QCOMPARE(frame.size(), 34);
    QCOMPARE(frame.left(3).toHex(), QByteArray("aaaa43"));
    QCOMPARE(frame.mid(3, 2).toHex(), QByteArray("0193"));
    QCOMPARE(frame.mid(5, 4).toHex(), QByteArray("00000010"));
    QCOMPARE(frame.mid(9, 4).toHex(), QByteArray("00000003"));
    QCOMPARE(frame.mid(25, 4).toHex(), QByteArray("01020304"));
    QCOMPARE(int(quint8(frame[29])), 2);
    QCOMPARE(frame.mid(30, 2).toHex(), QByteArray("1234"));
    QCOMPARE(frame.right(2).toHex(), QByteArray("5555"));
}

void TestSimProtocol::configTextFields()
{
    // Text fields are 20 bytes each, ten UTF-16 units, starting at byte 860: field n begins at 860
    // + 20 * n, so field 2 is at 900.
    SimConfigBlock b;
    b.setText(0, QStringLiteral("ABCDEFGHIJ"));   // exactly 10 units: no terminating zero
    b.setText(4, QStringLiteral("m\u00B2"));
    // Fourteen characters go into a field of ten. Field 2 lies directly behind, so the check on it
    // below would catch an overrun.
    b.setText(1, QStringLiteral("ABCDEFGHIJKLMN"));
    QCOMPARE(b.bytes().mid(860, 20).toHex(), QByteArray("4100420043004400450046004700480049004a00"));
    QCOMPARE(b.text(0), QStringLiteral("ABCDEFGHIJ"));
    QCOMPARE(b.text(4), QStringLiteral("m\u00B2"));
    QCOMPARE(b.text(1), QStringLiteral("ABCDEFGHIJ"));   // cut to the field
    QCOMPARE(b.bytes().mid(900, 20), QByteArray(20, '\0'));   // field 2 untouched
}

namespace {

QByteArray packet(const QByteArray &data)
{
    return SimCodec::bootLoaderPacket(data);
}

// Nine data bytes: the command, then address and length, both highest byte first. Address 0x4000
// becomes 00 00 40 00.
QByteArray downloadCommand(quint32 address, quint32 length)
{
    QByteArray d(1, char(0x21));
    for (int i = 3; i >= 0; --i)
        d.append(char((address >> (8 * i)) & 0xFF));
    for (int i = 3; i >= 0; --i)
        d.append(char((length >> (8 * i)) & 0xFF));
    return packet(d);
}

const QByteArray Ack(1, char(0xCC));
const QByteArray Nak(1, char(0x33));
// Length 03, then the checksum, then the code. With a single data byte the checksum equals that
// byte, hence the code twice.
QByteArray statusPacket(quint8 code) { return QByteArray::fromHex("03") + char(code) + char(code); }

} // namespace

void TestSimProtocol::bootLoaderSkipsNoise()
{
    SimBootLoader bl;
    bl.reset();
    // The program's port-closing STOP and MEAS frames, then zeros: nothing is answered.
    const auto r = bl.feed(QByteArray::fromHex("010000000000" "000000000001" "0000"), 0);
    QVERIFY(r.reply.isEmpty());
    QVERIFY(!r.exit);
    // The noise must leave no half-read packet behind, or this request would be swallowed as its
    // remainder.
    QCOMPARE(bl.feed(packet(QByteArray(1, char(0x23))), 1).reply, Ack + statusPacket(0x40));
}

void TestSimProtocol::bootLoaderDownload()
{
    SimBootLoader bl;
    bl.reset();
    QCOMPARE(bl.feed(downloadCommand(0x4000, 20), 0).reply, Ack);
    QCOMPARE(bl.feed(packet(QByteArray(1, char(0x23))), 0).reply, Ack + statusPacket(0x40));
    bl.feed(Ack, 0);   // the host acknowledges the status packet

    QByteArray image;
    for (int i = 0; i < 20; ++i)
        image.append(char(0x80 + i));
    bool complete = false;
    // Twenty bytes go out as 8, 8 and 4, as mid() shortens the last piece. The flag is overwritten
    // on every pass, so the check after the loop sees the result of the final piece.
    for (int at = 0; at < 20; at += 8) {
        const auto r = bl.feed(packet(char(0x24) + image.mid(at, 8)), 0);
        QCOMPARE(r.reply, Ack);
        complete = r.imageComplete;
        // The zero byte in front must be skipped without disturbing the packet behind it.
        QCOMPARE(bl.feed(QByteArray(1, '\0') + packet(QByteArray(1, char(0x23))), 0).reply, Ack + statusPacket(0x40));
        bl.feed(Ack, 0);
    }
    QVERIFY(complete);
    QCOMPARE(bl.image(), image);
    QCOMPARE(bl.address(), 0x4000u);

    const auto r = bl.feed(packet(QByteArray(1, char(0x25))), 0);
    QCOMPARE(r.reply, Ack);
    QVERIFY(r.exit);
}

void TestSimProtocol::bootLoaderRefusesBeyondLength()
{
    SimBootLoader bl;
    bl.reset();
    bl.feed(downloadCommand(0x4000, 4), 0);
    // Seven bytes against an announced four. The packet arrived intact and is acknowledged, the
    // status turns to 0x42, and none of the data is kept, not even the four bytes that would have
    // fitted.
    QCOMPARE(bl.feed(packet(QByteArray::fromHex("2401020304050607")), 0).reply, Ack);
    QCOMPARE(bl.feed(packet(QByteArray(1, char(0x23))), 0).reply, Ack + statusPacket(0x42));
    QVERIFY(bl.image().isEmpty());
}

void TestSimProtocol::bootLoaderNaksBadChecksum()
{
    SimBootLoader bl;
    bl.reset();
    QByteArray bad = downloadCommand(0, 8);
    // Byte 1 is the packet's checksum, so length and data stay valid and only the sum is wrong.
    // The refused command must not set an expected length either.
    bad[1] = char(bad[1] + 1);
    QCOMPARE(bl.feed(bad, 0).reply, Nak);
    QCOMPARE(bl.expectedLength(), 0u);

    // A packet cut short is dropped once it goes stale, and the next one is understood.
    bl.feed(downloadCommand(0, 8).left(4), 0);
    // The four pending bytes are handed back as they are dropped. If they stayed, the next command
    // would be read as the rest of the cut packet.
    QCOMPARE(bl.dropStale(1000).size(), 4);
    QCOMPARE(bl.feed(downloadCommand(0, 8), 1000).reply, Ack);
}

void TestSimProtocol::bootLoaderAnswersNakWithResend()
{
    SimBootLoader bl;
    bl.reset();
    QCOMPARE(bl.feed(packet(QByteArray(1, char(0x23))), 0).reply, Ack + statusPacket(0x40));
    // A refusal from the host repeats the status packet alone, without the leading acknowledge
    // byte; the acknowledgement after it draws no further reply.
    QCOMPARE(bl.feed(Nak, 0).reply, statusPacket(0x40));
    QVERIFY(bl.feed(Ack, 0).reply.isEmpty());
}

QTEST_GUILESS_MAIN(TestSimProtocol)
#include "tst_simprotocol.moc"
