/*
 * Feeds byte arrays straight into PacketFramer and checks the returned batches, gaps and valid
 * counts, the leftovers in its buffers and the lines it logs. makeFramer() ties each framer to the
 * test object: messages land in m_lines and the time comes from m_now, so timeouts are tested
 * without waiting. A framer carries its buffers, last sequence and CRC streak from one feed() to
 * the next, so the order of feeds within a test matters.
 */
#include "link/LinkTestSupport.h"
#include "link/PacketFramer.h"
#include "link/Protocol.h"

#include <QtTest>

#include <limits>

using namespace LinkTestSupport;

// Framing, validation and sequence tracking on plain byte arrays, with a clock the test moves.
class PacketFramerTest : public QObject
{
    Q_OBJECT
private slots:
    void twoPacketsSplitAcrossThreeReads_data();
    void twoPacketsSplitAcrossThreeReads();
    void batchSizeForEveryRate_data();
    void batchSizeForEveryRate();
    void strayByteCostsOneSlide();
    void garbageSlidesThenSkipsWholePackets();
    void invalidPacketWithFooterIsSkipped();
    void sequence_data();
    void sequence();
    void sequenceIgnoredWithGateOff();
    void crcGateSwitchesOffAfterTwoSecondsOfFailures();
    void goodPacketBreaksTheStreak();
    void overflowClearsBuffer();

private:
    qint64 m_now = 1'000'000;
    QStringList m_lines;
    PacketFramer makeFramer()
    {
        // Keeps the messages of an earlier test out of the counts made on m_lines.
        m_lines.clear();
        return PacketFramer([this](const QString& l) { m_lines << l; }, [this] { return m_now; });
    }
};

void PacketFramerTest::twoPacketsSplitAcrossThreeReads_data()
{
    QTest::addColumn<int>("cut1");
    QTest::addColumn<int>("cut2");
    QTest::newRow("inside first, inside second") << 17 << 63;
    // Parts of 39, 40 and 1 bytes: in both packets the last footer byte arrives one read later
    // than the byte before it.
    QTest::newRow("at footer bytes") << 39 << 79;
    QTest::newRow("packet boundary") << 40 << 41;
    QTest::newRow("one byte first") << 1 << 2;
}

void PacketFramerTest::twoPacketsSplitAcrossThreeReads()
{
    QFETCH(int, cut1);
    QFETCH(int, cut2);
    PacketFramer framer = makeFramer();
    // At 100 per second a batch holds two packets, so nothing is emitted until the second one is
    // complete.
    framer.setEmissionSize(Protocol::emissionSizeForRate(100));
    const QByteArray stream = packets(2);
    QList<QByteArray> batches;
    int valid = 0;
    for (const QByteArray& part : {stream.left(cut1), stream.mid(cut1, cut2 - cut1), stream.mid(cut2)}) {
        const PacketFramer::Result r = framer.feed(part);
        batches += r.batches;
        valid += r.validPackets;
    }
    QCOMPARE(valid, 2);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.first(), stream);
    QCOMPARE(framer.receiveBufferSize(), 0);
    QCOMPARE(framer.batchBufferSize(), 0);
}

void PacketFramerTest::batchSizeForEveryRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("packetsPerBatch");
    // The sizes match rate / 50 with a minimum of one packet: 200 gives 4, while 20 and 4 would
    // give 0 and are raised to 1.
    QTest::newRow("1000") << 1000 << 20;
    QTest::newRow("500") << 500 << 10;
    QTest::newRow("200") << 200 << 4;
    QTest::newRow("100") << 100 << 2;
    QTest::newRow("50") << 50 << 1;
    QTest::newRow("20") << 20 << 1;
    QTest::newRow("4") << 4 << 1;
    QTest::newRow("unknown") << 10 << 1;
}

void PacketFramerTest::batchSizeForEveryRate()
{
    QFETCH(int, rate);
    QFETCH(int, packetsPerBatch);
    PacketFramer framer = makeFramer();
    framer.setEmissionSize(Protocol::emissionSizeForRate(quint16(rate)));
    // One batch and one packet short of the next.
    const int count = 2 * packetsPerBatch - 1;
    // For rate 1000 that is 39 packets: one batch of 20, with 19 packets or 760 bytes left behind.
    // With one packet per batch, count is 1 and nothing is left.
    const PacketFramer::Result r = framer.feed(packets(count));
    QCOMPARE(r.validPackets, count);
    QCOMPARE(r.batches.size(), count / packetsPerBatch);
    for (const QByteArray& batch : r.batches)
        QCOMPARE(batch.size(), packetsPerBatch * Protocol::kPacketSize);
    QCOMPARE(framer.batchBufferSize(), qsizetype((count % packetsPerBatch) * Protocol::kPacketSize));
}

void PacketFramerTest::strayByteCostsOneSlide()
{
    PacketFramer framer = makeFramer();
    const PacketFramer::Result r = framer.feed(QByteArray(1, char(0x7E)) + packetWithSequence(1));
    QCOMPARE(r.validPackets, 1);
    QCOMPARE(r.batches.size(), 1);
    QCOMPARE(r.batches.first(), packetWithSequence(1));
    // A slide raises this count, and the valid packet behind the stray byte sets it back to 0.
    QCOMPARE(framer.invalidCount(), 0);
}

void PacketFramerTest::garbageSlidesThenSkipsWholePackets()
{
    PacketFramer framer = makeFramer();
    // No 0xAA 0x55 pair anywhere.
    QByteArray garbage(200, '\0');
    // Values stay within 0x00 to 0x4F, so neither footer byte can occur.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i % 0x50);
    framer.feed(garbage);
    // 200: 10 slides + 40 -> 150, -> 100, -> 50; then 10 slides to 40 (not above 80: count
    // zeroed), then one more slide to 39.
    const QStringList aggressive = m_lines.filter(QStringLiteral("SR RESYNC_AGGRESSIVE"));
    QCOMPARE(aggressive, QStringList({QStringLiteral("SR RESYNC_AGGRESSIVE skip 40 bytes, rxBuf=150"),
                                      QStringLiteral("SR RESYNC_AGGRESSIVE skip 40 bytes, rxBuf=100"),
                                      QStringLiteral("SR RESYNC_AGGRESSIVE skip 40 bytes, rxBuf=50")}));
    QCOMPARE(m_lines.filter(QStringLiteral("SR RESYNC invalid=10 rxBuf=190")).size(), 1);
    // 39 bytes are too few for another check, so the framer waits for more; the last slide is the
    // one still counted.
    QCOMPARE(framer.receiveBufferSize(), 39);
    QCOMPARE(framer.invalidCount(), 1);

    // The stream recovers behind the rest of the garbage; the skips landing inside the first
    // two packets cost them.
    const PacketFramer::Result r = framer.feed(QByteArray(1, 'x') + packets(3));
    // The buffer holds 39 + 1 + 120 = 160 bytes, with one slide already counted. Nine more slides
    // and a skip lead to offset 49, past the first packet's start at 40; ten slides and a skip
    // lead to 99, past the second's start at 80. Only 61 bytes remain then, too few for another
    // skip, so single slides reach the third packet at 120.
    QCOMPARE(r.validPackets, 1);
    QCOMPARE(r.batches.value(0), packetWithSequence(2));
    QCOMPARE(framer.invalidCount(), 0);
}

void PacketFramerTest::invalidPacketWithFooterIsSkipped()
{
    PacketFramer framer = makeFramer();
    PacketFields nan;
    nan.channels[1] = std::numeric_limits<float>::quiet_NaN();
    // Footer and CRC of the first packet are right, so its NaN channel is the only reason to
    // reject it, and the packet behind it must come out intact.
    const PacketFramer::Result r = framer.feed(packet(nan) + packetWithSequence(2));
    QCOMPARE(r.validPackets, 1);
    QCOMPARE(r.batches.value(0), packetWithSequence(2));
}

void PacketFramerTest::sequence_data()
{
    QTest::addColumn<QList<int>>("sequence");
    QTest::addColumn<QList<uint>>("gaps");
    QTest::addColumn<int>("rebases");
    QTest::newRow("contiguous") << QList<int>{3, 4, 5} << QList<uint>{} << 0;
    QTest::newRow("one lost") << QList<int>{3, 5} << QList<uint>{1} << 0;
    // A repeat works out as a gap of 65535, far beyond the limit, so it rebases instead of
    // reporting a loss.
    QTest::newRow("repeat rebases") << QList<int>{3, 3} << QList<uint>{} << 1;
    QTest::newRow("wrap is normal") << QList<int>{65534, 65535, 0, 1} << QList<uint>{} << 0;
    QTest::newRow("gap across wrap") << QList<int>{65535, 2} << QList<uint>{2} << 0;
    // Up to 4096 missing packets are reported as a gap; going from 0 to 4098 would mean 4097, so
    // that packet becomes the new reference.
    QTest::newRow("largest gap") << QList<int>{0, 4097} << QList<uint>{4096} << 0;
    QTest::newRow("beyond largest gap rebases") << QList<int>{0, 4098} << QList<uint>{} << 1;
}

void PacketFramerTest::sequence()
{
    QFETCH(QList<int>, sequence);
    QFETCH(QList<uint>, gaps);
    QFETCH(int, rebases);
    PacketFramer framer = makeFramer();
    // Gaps are tracked only with the CRC gate on.
    framer.setCrcGate(true);
    QList<uint> seen;
    for (int s : sequence) {
        const PacketFramer::Result r = framer.feed(packetWithSequence(quint16(s)));
        QCOMPARE(r.validPackets, 1);
        seen += r.gaps;
    }
    QCOMPARE(seen, gaps);
    QCOMPARE(m_lines.filter(QStringLiteral("SR SEQ_REBASE")).size(), rebases);
    uint total = 0;
    for (uint g : gaps)
        total += g;
    QCOMPARE(uint(framer.packetsLost()), total);
}

void PacketFramerTest::sequenceIgnoredWithGateOff()
{
    PacketFramer framer = makeFramer();
    framer.feed(packetWithSequence(3));
    // With the gate on, going from 3 to 9 would be a gap of 5.
    const PacketFramer::Result r = framer.feed(packetWithSequence(9));
    QVERIFY(r.gaps.isEmpty());
    // Forgetting the sequence makes the next packet only a reference.
    framer.setCrcGate(true);
    framer.feed(packetWithSequence(20));
    QVERIFY(framer.feed(packetWithSequence(21)).gaps.isEmpty());
    framer.forgetSequence();
    // Without forgetSequence() the step from 21 to 40 would be reported as 18 lost packets.
    QVERIFY(framer.feed(packetWithSequence(40)).gaps.isEmpty());
}

static QByteArray badCrcPacket(quint16 seq)
{
    QByteArray p = packetWithSequence(seq);
    // Inverting byte 29 is certain to change the stored CRC, while channels, time stamp and footer
    // stay valid, so only the gate can reject the packet.
    p[29] = char(p[29] ^ 0xFF);
    return p;
}

void PacketFramerTest::crcGateSwitchesOffAfterTwoSecondsOfFailures()
{
    PacketFramer framer = makeFramer();
    framer.setCrcGate(true);
    // Eight failures within two seconds keep the gate.
    for (int i = 0; i < 8; ++i) {
        const PacketFramer::Result r = framer.feed(badCrcPacket(quint16(i)));
        QCOMPARE(r.validPackets, 0);
        QVERIFY(!r.gateAutoDisabled);
        m_now += 200;
    }
    QVERIFY(framer.crcGate());
    QCOMPARE(framer.crcStreak(), 8);
    // 1999 ms after the first failure: still on.
    m_now = m_now - 8 * 200 + 1999;
    // The failures above fell at 0, 200 and so on up to 1400 ms and left the clock at 1600 ms;
    // taking those 1600 off and adding 1999 measures from the first failure.
    QVERIFY(!framer.feed(badCrcPacket(8)).gateAutoDisabled);
    QVERIFY(framer.crcGate());
    // The first failure at two seconds switches it off; the packet itself is still rejected.
    m_now += 1;
    const PacketFramer::Result off = framer.feed(badCrcPacket(9));
    QVERIFY(off.gateAutoDisabled);
    QCOMPARE(off.validPackets, 0);
    QVERIFY(!framer.crcGate());
    QCOMPARE(m_lines.filter(QStringLiteral("SR CRC_GATE AUTO-DISABLED")).size(), 1);
    // From now on the wrong CRCs pass.
    QCOMPARE(framer.feed(badCrcPacket(10)).validPackets, 1);
}

void PacketFramerTest::goodPacketBreaksTheStreak()
{
    PacketFramer framer = makeFramer();
    framer.setCrcGate(true);
    for (int i = 0; i < 10; ++i) {
        // Ten failures from 0 to 1350 ms stay inside the two seconds, so the gate is still on for
        // the good packet at 1500 ms.
        framer.feed(badCrcPacket(quint16(i)));
        m_now += 150;
    }
    QCOMPARE(framer.feed(packetWithSequence(11)).validPackets, 1);
    QCOMPARE(framer.crcStreak(), 0);
    // A fresh streak starts its own clock: long after the first streak began, still on.
    for (int i = 0; i < 8; ++i)
        QVERIFY(!framer.feed(badCrcPacket(quint16(12 + i))).gateAutoDisabled);
    QVERIFY(framer.crcGate());
    // Ending a streak leaves the total alone: 10 failures before the good packet and 8 after it.
    QCOMPARE(framer.crcFailures(), 18);
}

void PacketFramerTest::overflowClearsBuffer()
{
    PacketFramer framer = makeFramer();
    // Garbage slides while framing, so feed more than the limit in one piece.
    const PacketFramer::Result r = framer.feed(QByteArray(PacketFramer::kMaxReceiveBuffer + 1, '\x11'));
    // The limit applies to the whole input before any sliding, and nothing is kept: one byte over
    // 1048576 empties the buffer.
    QCOMPARE(r.validPackets, 0);
    QCOMPARE(framer.receiveBufferSize(), 0);
    QCOMPARE(m_lines.filter(QStringLiteral("WARNING: Buffer overflow (1048577 bytes), clearing!")).size(), 1);
}

QTEST_GUILESS_MAIN(PacketFramerTest)
#include "tst_packet_framer.moc"
