// The simulated stream as a QSerialPort client sees it at 1000 packets per second: every
// packet valid, no sequence gap, time stamps one period apart. Runs 10 s by default;
// KORVEX4_SIM_STREAM_SECONDS changes the duration and KORVEX4_SIM_STREAM_PORT points it at
// a running korvex4-sim instead of an in-process device (see bench/sim/stream_minute.sh).

#include "SimTestPort.h"

#include "sim/DeviceSimulator.h"
#include "sim/SimConsole.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Bitwise CRC-16/X-25, written apart from the simulator's table version on purpose.
quint16 crcX25(const QByteArray &data)
{
    // Reflected form: 0x8408 is the polynomial 0x1021 with its bits reversed, so the register
    // shifts right and the low bit decides. It starts at 0xFFFF and is complemented at the end;
    // the text "123456789" gives 0x906E.
    quint16 crc = 0xFFFF;
    for (char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

// Counts faults in a stream that arrives in pieces of any size. Packets are 40 bytes; an
// incomplete tail waits in buffer for the next feed(), and the last sequence number and stamp
// carry over between calls as well.
struct StreamCheck
{
    quint64 packets = 0;
    // Such a packet counts here only: it is left out of packets and does not become the previous
    // one, so the next good packet shows a sequence gap too.
    quint64 badFooter = 0;
    quint64 badCrc = 0;
    quint64 badValue = 0;
    quint64 sequenceGaps = 0;
    quint64 stampSteps = 0;   // stamps not exactly one period after the previous one
    bool havePrevious = false;
    quint16 lastSequence = 0;
    quint32 lastStamp = 0;
    QByteArray buffer;

    void feed(const QByteArray &bytes, quint32 periodMs)
    {
        buffer.append(bytes);
        qsizetype at = 0;
        // With 100 bytes in the buffer, two packets are checked and 20 bytes stay for the next
        // call.
        while (buffer.size() - at >= 40) {
            const char *p = buffer.constData() + at;
            at += 40;
            // A missing marker still skips a whole 40 bytes instead of searching for the next
            // packet. One byte lost on the line thus turns into a run of bad footers, and feeding
            // has to begin at a packet boundary.
            if (quint8(p[38]) != 0xAA || quint8(p[39]) != 0x55) {
                ++badFooter;
                continue;
            }
            ++packets;
            for (int ch = 0; ch < 4; ++ch) {
                float v;
                // Copied rather than cast, since a place in the byte buffer need not be aligned
                // for a float.
                std::memcpy(&v, p + 4 * ch, 4);
                if (!std::isfinite(v) || std::fabs(v) > 1.0e30f)
                    ++badValue;
            }
            // The stamp is big-endian, while the sequence number and the CRC are little-endian:
            // bytes 00 00 03 E8 give stamp 1000, bytes 34 12 give sequence 0x1234.
            const quint32 stamp = (quint32(quint8(p[23])) << 24) | (quint32(quint8(p[24])) << 16)
                                  | (quint32(quint8(p[25])) << 8) | quint8(p[26]);
            const quint16 seq = quint16(quint8(p[27]) | (quint8(p[28]) << 8));
            const quint16 crc = quint16(quint8(p[29]) | (quint8(p[30]) << 8));
            // The CRC covers bytes 0 to 28, so the stamp and sequence number are protected too. A
            // packet that fails still takes part in the sequence and stamp checks.
            if (crcX25(QByteArray(p, 29)) != crc)
                ++badCrc;
            if (stamp == 0)
                ++badValue;
            // The first packet has no predecessor and only sets the starting point.
            if (havePrevious) {
                // The cast lets 65535 be followed by 0 without counting a gap. At 1000 packets per
                // second that happens about every 65 seconds, so a longer run passes it.
                if (seq != quint16(lastSequence + 1))
                    ++sequenceGaps;
                if (stamp != lastStamp + periodMs)
                    ++stampSteps;
            }
            havePrevious = true;
            lastSequence = seq;
            lastStamp = stamp;
        }
        buffer.remove(0, at);
    }
};

} // namespace

class TestSimStream : public QObject
{
    Q_OBJECT

private slots:
    void thousandPerSecondWithoutGap();
    void packetLogListsWhatReachedTheLine();
    void levelCommandSetsWhatAChannelCarries();
    void stallKinds_data();
    void stallKinds();
};

void TestSimStream::thousandPerSecondWithoutGap()
{
    const int seconds = qEnvironmentVariableIsSet("KORVEX4_SIM_STREAM_SECONDS")
                            ? qEnvironmentVariableIntValue("KORVEX4_SIM_STREAM_SECONDS") : 10;
    // Locals are destroyed in reverse order: the port closes first, then the simulator goes, and
    // the directory with its link is deleted last.
    QTemporaryDir dir;
    std::unique_ptr<DeviceSimulator> sim;
    QString path = qEnvironmentVariable("KORVEX4_SIM_STREAM_PORT");
    // With an outside port sim stays null, and the check of its drop counter at the end is left
    // out.
    if (path.isEmpty()) {
        DeviceSimulator::Options o;
        o.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        sim = std::make_unique<DeviceSimulator>(o);
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        path = sim->portPath();
    }
    SimTestPort port;
    QVERIFY2(port.open(path), qPrintable(port.port().errorString()));
    // An outside simulator may still be streaming for an earlier client. The stream is stopped and
    // the line drained until it is quiet, so that the check starts on a packet boundary.
    port.send(QByteArray::fromHex("010000000000"));
    port.send(QByteArray::fromHex("000000000000"));
    port.drain();
    port.send(QByteArray::fromHex("040000000000"));
    port.send(QByteArray::fromHex("000000000001"));
    port.send(QByteArray::fromHex("010000000001"));

    StreamCheck check;
    QElapsedTimer clock;
    // The clock starts with the first data, not with the command, so the start-up delay does not
    // lower the printed rate.
    QObject::connect(&port.port(), &QSerialPort::readyRead, &port.port(), [&] {
        if (!clock.isValid())
            clock.start();
        check.feed(port.port().readAll(), 1);
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    port.send(QByteArray::fromHex("010000000000"));

    // For information only, no check uses it: 10000 packets in 10000 ms give 1000.0. The lower
    // bound of 1 ms avoids a division by zero.
    const double rate = clock.isValid() ? check.packets * 1000.0 / qMax<qint64>(1, clock.elapsed()) : 0.0;
    qInfo("%llu packets in %d s (%.1f per second); footer %llu crc %llu value %llu gaps %llu stamp steps %llu",
          check.packets, seconds, rate, check.badFooter, check.badCrc, check.badValue, check.sequenceGaps,
          check.stampSteps);
    // These counts would be zero for a silent stream as well; the floor on the packet count below
    // rules that out.
    QCOMPARE(check.badFooter, 0ull);
    QCOMPARE(check.badCrc, 0ull);
    QCOMPARE(check.badValue, 0ull);
    QCOMPARE(check.sequenceGaps, 0ull);
    QCOMPARE(check.stampSteps, 0ull);
    // A loose floor only: it catches a stream running at the wrong rate, not a slow machine.
    QVERIFY2(check.packets > quint64(seconds) * 800, qPrintable(QString::number(check.packets)));
    if (sim)
        QCOMPARE(sim->counters().packetsDropped, 0ull);
}

// The packet log names exactly the packets a client read, in order, and marks the spoiled ones.
void TestSimStream::packetLogListsWhatReachedTheLine()
{
    QTemporaryDir dir;
    DeviceSimulator::Options o;
    o.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
    o.packetLogFile = dir.filePath(QStringLiteral("sent.log"));
    auto sim = std::make_unique<DeviceSimulator>(o);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    SimTestPort port;
    QVERIFY2(port.open(sim->portPath()), qPrintable(port.port().errorString()));
    port.send(QByteArray::fromHex("040000000000"));
    port.send(QByteArray::fromHex("010000000001"));

    QByteArray received;
    QObject::connect(&port.port(), &QSerialPort::readyRead, &port.port(), [&] { received.append(port.port().readAll()); });
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 200 * 40, 5000);
    // Injected between two runs of 200 packets, so the spoiled ones lie inside the stream and have
    // passed before it is stopped.
    sim->injectCrcErrors(3);
    const qsizetype before = received.size();
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= before + 200 * 40, 5000);
    port.send(QByteArray::fromHex("010000000000"));
    // From here the loop below is the only reader. It goes on until the line has been silent for
    // 300 ms, because packets sent before the stop command took effect are in the log and must be
    // in received too.
    QObject::disconnect(&port.port(), nullptr, nullptr, nullptr);
    received.append(port.port().readAll());
    while (port.port().waitForReadyRead(300))
        received.append(port.port().readAll());
    sim->stop();

    QStringList expected;
    // An incomplete packet at the end is skipped here and found by the remainder check below.
    for (qsizetype at = 0; at + 40 <= received.size(); at += 40) {
        const char *p = received.constData() + at;
        const quint32 stamp = (quint32(quint8(p[23])) << 24) | (quint32(quint8(p[24])) << 16)
                              | (quint32(quint8(p[25])) << 8) | quint8(p[26]);
        const quint16 seq = quint16(quint8(p[27]) | (quint8(p[28]) << 8));
        const quint16 crc = quint16(quint8(p[29]) | (quint8(p[30]) << 8));
        // Rebuilds a log line from the bytes read: sequence 7 with stamp 1007 gives "7 1007 k" if
        // the CRC matches and "7 1007 c" if not.
        expected << QStringLiteral("%1 %2 %3").arg(seq).arg(stamp).arg(crcX25(QByteArray(p, 29)) == crc ? 'k' : 'c');
    }
    QFile log(o.packetLogFile);
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList logged;
    // Leaves out the "boot" lines, which name no packet, and the empty piece after the last
    // newline.
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith("boot"))
            logged << QString::fromLatin1(line);
    QCOMPARE(received.size() % 40, 0);
    // Comparing the whole lists finds a packet that is missing, extra or out of order on either
    // side.
    QCOMPARE(logged, expected);
    QCOMPARE(logged.filter(QStringLiteral(" c")).size(), 3);
}

// "level CH V" makes the channel carry exactly V from the next packet; "off" gives its signal back.
void TestSimStream::levelCommandSetsWhatAChannelCarries()
{
    QTemporaryDir dir;
    DeviceSimulator::Options o;
    o.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
    auto sim = std::make_unique<DeviceSimulator>(o);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    SimConsole console(*sim);
    // A packet has four channels, so 5 is refused, as is a level that is not a number.
    QVERIFY(console.execute(QStringLiteral("level 5 1")).startsWith(QLatin1String("error")));
    QVERIFY(console.execute(QStringLiteral("level 2 high")).startsWith(QLatin1String("error")));
    // Set before the stream starts, so the very first packet must carry it. -2.5 is exact in
    // binary, which makes the comparisons for equality below sound.
    QCOMPARE(console.execute(QStringLiteral("level 2 -2.5")), QStringLiteral("ok"));

    SimTestPort port;
    QVERIFY2(port.open(sim->portPath()), qPrintable(port.port().errorString()));
    port.send(QByteArray::fromHex("040000000000"));
    port.send(QByteArray::fromHex("010000000001"));
    QByteArray received;
    QObject::connect(&port.port(), &QSerialPort::readyRead, &port.port(), [&] { received.append(port.port().readAll()); });
    // The console counts channels from 1, so channel 2 is the second float, at byte 4 of its
    // packet: for packet 3 that is byte 124.
    auto channel2 = [&](qsizetype packet) {
        float v;
        std::memcpy(&v, received.constData() + packet * 40 + 4, 4);
        return v;
    };
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 20 * 40, 5000);
    for (qsizetype i = 0; i < 20; ++i)
        QCOMPARE(channel2(i), -2.5f);

    QCOMPARE(console.execute(QStringLiteral("level 2 off")), QStringLiteral("ok"));
    const qsizetype before = received.size() / 40;
    // Packets already on their way keep the level; those generated later carry the signal.
    QTRY_VERIFY_WITH_TIMEOUT(received.size() / 40 >= before + 100, 5000);
    int others = 0;
    // The first 50 packets after the switch are leeway for those already on their way; each of the
    // next 50 must differ from the level.
    for (qsizetype i = before + 50; i < before + 100; ++i)
        others += channel2(i) != -2.5f;
    QCOMPARE(others, 50);
    port.send(QByteArray::fromHex("010000000000"));
    sim->stop();
}

// The three ways a stream stops for a second, as the client sees them at the packet after the
// gap: how far the sequence numbers and the device's stamps moved.
void TestSimStream::stallKinds_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("sequenceGap");   // packets were taken and lost
    QTest::addColumn<bool>("stampsJump");    // the device clock ran on

    QTest::newRow("stall: packets lost, clock runs on") << QStringLiteral("stall") << true << true;
    QTest::newRow("pause: sampling halts, clock runs on") << QStringLiteral("pause") << false << true;
    // Here neither the sequence nor the stamps give the stop away, only the arrival times do.
    // stallKinds() therefore looks for the gap by arrival time in all three cases.
    QTest::newRow("freeze: sampling and clock halt") << QStringLiteral("freeze") << false << false;
}

void TestSimStream::stallKinds()
{
    QFETCH(QString, fault);
    QFETCH(bool, sequenceGap);
    QFETCH(bool, stampsJump);

    QTemporaryDir dir;
    DeviceSimulator::Options o;
    o.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
    auto sim = std::make_unique<DeviceSimulator>(o);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    SimTestPort port;
    QVERIFY2(port.open(sim->portPath()), qPrintable(port.port().errorString()));
    port.send(QByteArray::fromHex("040000000003"));   // 100 per second
    port.send(QByteArray::fromHex("010000000001"));

    // atMs is read from the test's own clock when the bytes are taken in, stamp comes from the
    // device; comparing the two tells whether the device clock ran on.
    struct Arrival
    {
        qint64 atMs;
        quint32 stamp;
        quint16 sequence;
    };
    QList<Arrival> arrivals;
    QByteArray buffer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&port.port(), &QSerialPort::readyRead, &port.port(), [&] {
        buffer.append(port.port().readAll());
        qsizetype at = 0;
        for (; buffer.size() - at >= 40; at += 40) {
            const char *p = buffer.constData() + at;
            arrivals.append({clock.elapsed(),
                             (quint32(quint8(p[23])) << 24) | (quint32(quint8(p[24])) << 16)
                                 | (quint32(quint8(p[25])) << 8) | quint8(p[26]),
                             quint16(quint8(p[27]) | (quint8(p[28]) << 8))});
        }
        buffer.remove(0, at);
    });
    // Half a second of normal stream before the fault, so that the gap has ordinary packets in
    // front of it.
    QTRY_VERIFY_WITH_TIMEOUT(arrivals.size() >= 50, 5000);
    if (fault == QLatin1String("stall"))
        sim->stall(1);
    else if (fault == QLatin1String("pause"))
        sim->pauseStream(1);
    else
        sim->freezeStream(1);
    const qsizetype before = arrivals.size();
    // 150 packets take 1.5 s at this rate, plus the second of standstill, which fits well within
    // the limit.
    QTRY_VERIFY_WITH_TIMEOUT(arrivals.size() >= before + 150, 5000);
    port.send(QByteArray::fromHex("010000000000"));

    // The gap: the longest wait between two packets.
    qsizetype gap = 1;
    // On equal waits the earlier one is kept. The waits above guarantee at least 200 arrivals, so
    // index 1 exists.
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        if (arrivals[i].atMs - arrivals[i - 1].atMs > arrivals[gap].atMs - arrivals[gap - 1].atMs)
            gap = i;
    const Arrival &last = arrivals[gap - 1];
    const Arrival &next = arrivals[gap];
    // The bound is below the full second because packets may arrive late or in bunches, which
    // shortens the wait as measured here.
    QVERIFY2(next.atMs - last.atMs > 800, qPrintable(QString::number(next.atMs - last.atMs)));
    // Taken in 16 bits, so that the step from 65535 to 0 is 1. A step of 1 means nothing was lost;
    // a stall of one second at 100 per second skips about 100 numbers.
    QCOMPARE(quint16(next.sequence - last.sequence) > 1, sequenceGap);
    const quint32 stampStep = next.stamp - last.stamp;
    // With the clock running on, stamps 5000 and 6010 around the gap differ by 1010, within the
    // range. With the clock halted the step stays near one period of 10 ms.
    if (stampsJump)
        QVERIFY2(stampStep > 800 && stampStep < 1500, qPrintable(QString::number(stampStep)));
    else
        QVERIFY2(stampStep >= 10 && stampStep < 60, qPrintable(QString::number(stampStep)));
}

QTEST_GUILESS_MAIN(TestSimStream)
#include "tst_simstream.moc"
