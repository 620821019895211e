/*
 * Checks the protocol helpers by calling them directly on byte arrays and numbers. In the
 * table-driven tests a _data() function fills rows, and Qt Test runs the matching slot once per
 * row, which reads its columns with QFETCH. Packets come from LinkTestSupport and start out valid,
 * so a faulty row breaks one thing and the expected result can be traced to it.
 */
#include "link/LinkTestSupport.h"
#include "link/Protocol.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace LinkTestSupport;

class LinkProtocolTest : public QObject
{
    Q_OBJECT
private slots:
    void commandLogName_data();
    void commandLogName();
    void commandLogLineFormat();
    void crc_data();
    void crc();
    void packetStructure_data();
    void packetStructure();
    void faultLines_data();
    void faultLines();
    void rateTable_data();
    void rateTable();
    void floatFrameIsLittleEndian();
    void calibrationBlockChecksum();
    void sequenceGapWraps_data();
    void sequenceGapWraps();
};

void LinkProtocolTest::commandLogName_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("name");
    // The first byte selects the command, and for the mode and start/stop frames the last byte
    // decides between two names.
    QTest::newRow("measure mode") << QByteArray::fromHex("000000000001") << "MEASURE_MODE";
    QTest::newRow("settings mode") << QByteArray::fromHex("000000000000") << "SETTINGS_MODE";
    QTest::newRow("start") << QByteArray::fromHex("010000000001") << "START";
    QTest::newRow("stop") << QByteArray::fromHex("010000000000") << "STOP";
    QTest::newRow("range") << QByteArray::fromHex("020400000003") << "RANGE_SELECT";
    QTest::newRow("rate") << QByteArray::fromHex("040000000005") << "RATE_SELECT";
    QTest::newRow("excitation") << QByteArray::fromHex("0b0000000001") << "EXCITATION_10V";
    QTest::newRow("bridge") << QByteArray::fromHex("160100000002") << "BRIDGE_TYPE";
    QTest::newRow("calib cmd") << QByteArray::fromHex("2a0100000201") << "CALIB_CMD";
    QTest::newRow("back") << QByteArray::fromHex("2e0000000001") << "BACK";
    QTest::newRow("led") << QByteArray::fromHex("300000000000") << "LED_CTRL";
    QTest::newRow("download config") << QByteArray::fromHex("310000000002") << "DOWNLOAD_CONFIG";
    QTest::newRow("wake") << QByteArray::fromHex("340000000000") << "WAKE";
    // A six-byte frame with no name of its own falls back to its first byte as two upper-case hex
    // digits.
    QTest::newRow("status dump is unnamed") << QByteArray::fromHex("430000000055") << "CMD_0x43";
    QTest::newRow("input type keeps leading zero") << QByteArray::fromHex("050100000002") << "CMD_0x05";
    QTest::newRow("upper-case hex") << QByteArray::fromHex("1b0100000000") << "CMD_0x1B";
    // Length counts before content: sizes other than 6, 1200 and 2118 are expected as RAW_TX in
    // these rows, even five bytes of WAKE's code 0x34.
    QTest::newRow("seven bytes") << QByteArray(7, '\x01') << "RAW_TX";
    QTest::newRow("1199 bytes") << QByteArray(1199, '\x00') << "RAW_TX";
    QTest::newRow("five bytes") << QByteArray(5, '\x34') << "RAW_TX";
    QTest::newRow("configuration block") << QByteArray(1200, '\x00') << "UPLOAD_CONFIG_BLOCK";
    QTest::newRow("calibration block") << QByteArray(2118, '\x00') << "UPLOAD_CONFIG_BLOCK";
}

void LinkProtocolTest::commandLogName()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, name);
    QCOMPARE(Protocol::commandLogName(data), name);
}

void LinkProtocolTest::commandLogLineFormat()
{
    const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 2, 45));
    QCOMPARE(Protocol::commandLogLine(t, Protocol::statusDump()),
             QStringLiteral("2026-03-07 09:05:02.045 - CMD_0x43 len=6 data=43 00 00 00 00 55"));
}

void LinkProtocolTest::crc_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<bool>("matches");

    const QByteArray good = packetWithSequence(77);
    QTest::newRow("stored crc") << good << true;

    QByteArray swapped = good;
    // Bytes 29 and 30 hold the CRC, low byte first. The row needs them to differ, or swapping
    // would leave the packet valid.
    std::swap(swapped[29], swapped[30]);
    QTest::newRow("byte-swapped crc") << swapped << false;

    QByteArray changedSequence = good;
    changedSequence[27] = char(changedSequence[27] ^ 0x01);
    QTest::newRow("sequence is covered") << changedSequence << false;

    QByteArray changedTail = good;
    changedTail[31] = char(0x5A);   // bytes after the CRC are not covered
    QTest::newRow("tail not covered") << changedTail << true;
}

void LinkProtocolTest::crc()
{
    QFETCH(QByteArray, candidate);
    QFETCH(bool, matches);
    QCOMPARE(Protocol::packetCrcMatches(candidate), matches);
    // Check value of CRC-16/X-25 over "123456789".
    QCOMPARE(Protocol::crc16X25("123456789"), quint16(0x906E));
}

void LinkProtocolTest::packetStructure_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("channel");

    // Puts one value into one channel and leaves the others at their valid defaults; the CRC is
    // computed afterwards, so it matches.
    const auto with = [](int ch, float v) {
        PacketFields fields;
        fields.channels[size_t(ch)] = v;
        return packet(fields);
    };
    // The nearest float above the limit pins the comparison down: 1.0e30f itself still passes, its
    // next larger neighbour does not.
    const float above = std::nextafter(1.0e30f, std::numeric_limits<float>::infinity());
    QTest::newRow("valid") << packet() << int(Protocol::PacketFault::None) << -1;
    QTest::newRow("exactly 1e30") << with(0, 1.0e30f) << int(Protocol::PacketFault::None) << -1;
    QTest::newRow("exactly -1e30") << with(3, -1.0e30f) << int(Protocol::PacketFault::None) << -1;
    QTest::newRow("just above 1e30") << with(2, above) << int(Protocol::PacketFault::ChannelTooLarge) << 2;
    QTest::newRow("NaN in second channel") << with(1, std::numeric_limits<float>::quiet_NaN())
                                           << int(Protocol::PacketFault::ChannelNotFinite) << 1;
    // Infinity also exceeds the limit, yet must be reported as not finite, so that verdict takes
    // precedence over the size check.
    QTest::newRow("infinity") << with(3, -std::numeric_limits<float>::infinity())
                              << int(Protocol::PacketFault::ChannelNotFinite) << 3;
    PacketFields zero;
    zero.timestamp = 0;
    QTest::newRow("time stamp 0 with matching crc") << packet(zero) << int(Protocol::PacketFault::ZeroTimestamp) << -1;
    QByteArray badFooter = packet();
    badFooter[39] = 0x54;
    QTest::newRow("footer") << badFooter << int(Protocol::PacketFault::Structure) << -1;
    // Byte 39 does not exist here, so the length has to be checked before the footer is read.
    QTest::newRow("short") << packet().left(39) << int(Protocol::PacketFault::Structure) << -1;
}

void LinkProtocolTest::packetStructure()
{
    QFETCH(QByteArray, candidate);
    QFETCH(int, fault);
    QFETCH(int, channel);
    const Protocol::PacketCheck check = Protocol::checkPacketStructure(candidate);
    QCOMPARE(int(check.fault), fault);
    if (channel >= 0)
        QCOMPARE(check.channel, channel);
}

void LinkProtocolTest::faultLines_data()
{
    QTest::addColumn<QByteArray>("candidate");
    QTest::addColumn<QString>("line");
    PacketFields nan;
    nan.channels[1] = std::numeric_limits<float>::quiet_NaN();
    // Log lines count channels from 0, so the second channel appears as ch1.
    QTest::newRow("NaN in channel 2 is ch1") << packet(nan) << "SR VALIDATE_FAIL ch1=NaN/Inf packet rejected";
    PacketFields huge;
    huge.channels[0] = 2.0e30f;
    QTest::newRow("too large") << packet(huge) << "SR VALIDATE_FAIL ch0=2.00e+30 exceeds limit, packet rejected";
    PacketFields zero;
    zero.timestamp = 0;
    QTest::newRow("time stamp") << packet(zero) << "SR VALIDATE_FAIL timestamp=0, packet rejected (alignment issue)";
}

void LinkProtocolTest::faultLines()
{
    QFETCH(QByteArray, candidate);
    QFETCH(QString, line);
    QCOMPARE(Protocol::packetFaultLine(Protocol::checkPacketStructure(candidate)), line);
}

void LinkProtocolTest::rateTable_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rateBack");
    QTest::newRow("1000") << 1000 << 0 << 1000;
    QTest::newRow("500") << 500 << 1 << 500;
    QTest::newRow("200") << 200 << 2 << 200;
    QTest::newRow("100") << 100 << 3 << 100;
    QTest::newRow("50") << 50 << 4 << 50;
    QTest::newRow("20") << 20 << 5 << 20;
    QTest::newRow("4") << 4 << 6 << 4;
    // A rate outside the table falls back to code 0, which reads back as 1000, so the round trip
    // does not return 10.
    QTest::newRow("unknown rate 10") << 10 << 0 << 1000;
}

void LinkProtocolTest::rateTable()
{
    QFETCH(int, rate);
    QFETCH(int, code);
    QFETCH(int, rateBack);
    QCOMPARE(int(Protocol::rateToCode(rate)), code);
    QCOMPARE(Protocol::codeToRate(code), rateBack);
    // The code goes into the last of six bytes: rate 100 has code 3 and gives 04 00 00 00 00 03.
    QCOMPARE(Protocol::rateSelect(rate), QByteArray::fromHex("040000000000").replace(5, 1, QByteArray(1, char(code))));
    // Code 7 lies just past the highest code, 6, and yields 0 instead of a rate.
    QCOMPARE(Protocol::codeToRate(7), 0);
}

void LinkProtocolTest::floatFrameIsLittleEndian()
{
    // The float fills the last four bytes, lowest first: 2.0f is 0x40000000 and is sent as 00 00
    // 00 40.
    QCOMPARE(Protocol::gaugeFactor(0x04, 2.0f), QByteArray::fromHex("140400000040"));
    QCOMPARE(Protocol::resistor(0x08, 1.0f), QByteArray::fromHex("1b080000803f"));
}

void LinkProtocolTest::calibrationBlockChecksum()
{
    QByteArray table(Protocol::kCalibTableSize, '\0');
    // Values run from 0xFF down to 0xF9, so 264 bytes already push the sum past 65535.
    for (int i = 0; i < table.size(); ++i)
        table[i] = char(0xFF - (i % 7));
    quint32 sum = 0;
    // Without the cast a signed char of 0xFF would count as -1 instead of 255.
    for (char c : table)
        sum += quint8(c);
    const QByteArray block = Protocol::calibBlock(table);
    QCOMPARE(block.size(), Protocol::kCalibBlockSize);
    QVERIFY(sum > 0xFFFF);   // the sum must wrap
    // The last two bytes of the block carry the sum modulo 65536, low byte first.
    QCOMPARE(quint8(block[2116]), quint8(sum & 0xFF));
    QCOMPARE(quint8(block[2117]), quint8((sum >> 8) & 0xFF));
}

void LinkProtocolTest::sequenceGapWraps_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("gap");
    // Expected gaps follow (current - last - 1) modulo 65536: from 65534 to 1 the packets 65535
    // and 0 are lost, so 2; a repeat gives -1, which wraps to 65535.
    QTest::newRow("next") << 3 << 4 << 0;
    QTest::newRow("one lost") << 3 << 5 << 1;
    QTest::newRow("wrap") << 65535 << 0 << 0;
    QTest::newRow("lost across wrap") << 65534 << 1 << 2;
    QTest::newRow("repeat") << 3 << 3 << 65535;
}

void LinkProtocolTest::sequenceGapWraps()
{
    QFETCH(int, last);
    QFETCH(int, current);
    QFETCH(int, gap);
    QCOMPARE(int(Protocol::sequenceGap(quint16(last), quint16(current))), gap);
}

QTEST_GUILESS_MAIN(LinkProtocolTest)
#include "tst_link_protocol.moc"
