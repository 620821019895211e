// The time axis rebuilt from the device's stamps and the computer's clock, as packet sequences
// without a device: each case gives every packet's device stamp and the computer's time at
// which it was sent, and the time the axis gives it.
#include "session/StreamTimeBase.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {
// Feeds sequences of device stamps and send times to a StreamTimeBase and checks where each packet
// lands. placement() builds a new time base for each row, calls place() once per packet and
// gathers the positions. A held packet gets its position only from the next call, so the
// comparison waits until the whole sequence is through. The last case ends the stream with a
// packet still held and drains it with releaseHeld(). Warnings count as results too: init() makes
// an unexpected one fail the case.
constexpr qint64 kStartMs = 1767000000000;   // the computer's clock at the first packet
// The rows are built around this limit: send times 6000 ms apart count as a silence, 3000 ms apart
// do not.
constexpr qint64 kSilenceMs = 5000;          // the link's stall threshold
// Matches no packet index, so a row with this value never reopens the port or expects a held
// packet.
constexpr int kNone = -1;
} // namespace

class TestStreamTimeBase : public QObject
{
    Q_OBJECT

private slots:
    // QtTest forgets these patterns after each test function, so they are set again before every
    // row. A warning that a row announces through ignoreMessage() is taken out before this pattern
    // can fail it.
    void init()
    {
        // Time base anomalies must show up exactly where a case expects them.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^12e ")));
    }

    void placement_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<quint32>>("stamps");
        QTest::addColumn<QList<qint64>>("sentMs");      // computer's clock, from the first packet
        QTest::addColumn<int>("reopenBefore");          // the port was reopened before this packet
        QTest::addColumn<QList<double>>("timesMs");     // each packet's place on the axis
        QTest::addColumn<int>("heldIndex");             // the packet placed only with the next one
        QTest::addColumn<QString>("logPattern");        // expected warning, empty for none

        // The device clock alone, as the stream flows.
        QTest::newRow("100 ms step at 100 Hz is clamped, the remainder caught up later")
            << 100 << QList<quint32>{1000, 1010, 1110, 1120, 1130} << QList<qint64>{0, 10, 110, 120, 130} << kNone
            << QList<double>{0, 10, 21, 32, 43} << kNone << QString();
        // 1111 - 1010 = 101 ms, one more than the clamped row above. The follower 1121 comes one
        // period after 1111 and so confirms the jump; the logged 91 ms is the step less one 10 ms
        // period.
        QTest::newRow("101 ms step at 100 Hz: the packet waits, then goes at its own stamp")
            << 100 << QList<quint32>{1000, 1010, 1111, 1121} << QList<qint64>{0, 10, 111, 121} << kNone
            << QList<double>{0, 10, 111, 121} << 2
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=91 dts1=101 toplam_olay=1$");
        // 1030 lies two periods after 1010, so the held packet fits between them at 20 and no gap
        // is logged.
        QTest::newRow("a single bad stamp takes one period")
            << 100 << QList<quint32>{1000, 1010, 9999, 1030, 1040} << QList<qint64>{0, 10, 20, 30, 40} << kNone
            << QList<double>{0, 10, 20, 30, 40} << 2 << QString();
        // The send times are only 50 ms apart, so there is no silence and the device stamps alone
        // move the axis: 50 + 5000 = 5050.
        QTest::newRow("real 5 s pause at 20 Hz: the first packet after it at its true time")
            << 20 << QList<quint32>{1000, 1050, 6050, 6100, 6150} << QList<qint64>{0, 50, 100, 150, 200} << kNone
            << QList<double>{0, 50, 5050, 5100, 5150} << 2
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=4950 dts1=5000 toplam_olay=1$");
        // The follower 1110 is 100 ms after 1010, the last good stamp. The held packet takes one
        // period (20), the follower goes to 110, and the logged 80 ms is 100 less two periods;
        // dts1 is still the wild step, 90000 - 1010.
        QTest::newRow("a wild stamp before a short pause never puts the axis back")
            << 100 << QList<quint32>{1000, 1010, 90000, 1110} << QList<qint64>{0, 10, 20, 30} << kNone
            << QList<double>{0, 10, 20, 110} << 2
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=80 dts1=88990 toplam_olay=1$");
        // The 30 ms step is placed as 11, which leaves 19 ms owed. After the reset the steps are
        // plain 10 ms again (21, 31, 41), not 11, so the debt is gone.
        QTest::newRow("device clock reset drops the drift remainder")
            << 100 << QList<quint32>{500000, 500030, 5, 15, 25} << QList<qint64>{0, 10, 20, 30, 40} << kNone
            << QList<double>{0, 11, 21, 31, 41} << 2
            << QStringLiteral("^12e DEVICE_TS_RESET: ts sicramasi \\(dts1=\\S+\\), yeniden capalandi, kayda devam$");
        // The step is 3601010 - 1010 = 3600000 ms, so exactly one hour already counts as a reset,
        // and the held packet takes one period.
        QTest::newRow("jump of over an hour is a clock reset")
            << 100 << QList<quint32>{1000, 1010, 3601010, 3601020, 3601030} << QList<qint64>{0, 10, 20, 30, 40}
            << kNone << QList<double>{0, 10, 20, 30, 40} << 2
            << QStringLiteral("^12e DEVICE_TS_RESET: ts sicramasi \\(dts1=3\\.6e\\+06\\), yeniden capalandi, kayda devam$");

        // After a silence the computer's clock has its say.
        QTest::newRow("6 s stall, device clock running on: the gap as the device says")
            << 1000 << QList<quint32>{1000, 1001, 7001, 7002, 7003} << QList<qint64>{0, 1, 6001, 6002, 6003}
            << kNone << QList<double>{0, 1, 6001, 6002, 6003} << 2
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=5999 dts1=6000 toplam_olay=1$");
        // The stamps go on by 1 ms while the send times leap by 6000, so the packet is placed at
        // 6001 at once, neither held nor logged.
        QTest::newRow("6 s stall, device clock paused: forward to the computer's clock")
            << 1000 << QList<quint32>{1000, 1001, 1002, 1003, 1004} << QList<qint64>{0, 1, 6001, 6002, 6003}
            << kNone << QList<double>{0, 1, 6001, 6002, 6003} << kNone << QString();
        QTest::newRow("6 s stall at 4 Hz, device clock paused")
            << 4 << QList<quint32>{1000, 1250, 1500, 1750} << QList<qint64>{0, 250, 6250, 6500}
            << kNone << QList<double>{0, 250, 6250, 6500} << kNone << QString();
        // The device counted 5500 ms and the computer 6000. The axis takes 10 + 5500 = 5510 and is
        // not pulled forward to 6010.
        QTest::newRow("device clock half a second behind after a stall: followed as it says")
            << 100 << QList<quint32>{1000, 1010, 6510, 6520} << QList<qint64>{0, 10, 6010, 6020} << kNone
            << QList<double>{0, 10, 5510, 5520} << 2
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=5490 dts1=5500 toplam_olay=1$");
        QTest::newRow("a 3 s pause of the device clock is no silence: the device clock decides")
            << 100 << QList<quint32>{1000, 1010, 1020, 1030} << QList<qint64>{0, 10, 3010, 3020} << kNone
            << QList<double>{0, 10, 20, 30} << kNone << QString();
        // The send times are only 2000 ms apart, below the silence limit, so it is
        // markInterruption() that lets the computer's clock place this packet. The stamp's fall
        // from 400010 to 120 must not be logged as a reset.
        QTest::newRow("port reopened, device restarted: its clock starts again, the axis goes on at the computer's")
            << 100 << QList<quint32>{400000, 400010, 120, 130} << QList<qint64>{0, 10, 2010, 2020} << 2
            << QList<double>{0, 10, 2010, 2020} << kNone << QString();
        QTest::newRow("port reopened quickly, device clock ran on: the device clock decides")
            << 100 << QList<quint32>{1000, 1010, 1810, 1820} << QList<qint64>{0, 10, 810, 820} << 2
            << QList<double>{0, 10, 810, 820} << 2
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=790 dts1=800 toplam_olay=1$");
        QTest::newRow("stall with a clock leap of over an hour: nominal steps, then forward to the computer's clock")
            << 100 << QList<quint32>{1000, 1010, 3700000, 3700010} << QList<qint64>{0, 10, 8000, 8010} << kNone
            << QList<double>{0, 10, 8000, 8010} << 2
            << QStringLiteral("^12e DEVICE_TS_RESET: ts sicramasi \\(dts1=3\\.69899e\\+06\\), yeniden capalandi, kayda devam$");
        // The first jump puts the axis at 20010 when the computer says 20. After the stall the
        // computer's 6020 is still behind, so the packet gets 20010 + 10.
        QTest::newRow("axis ahead of the computer's clock: a paused stall moves it one period, never back")
            << 100 << QList<quint32>{1000, 21000, 21010, 21020} << QList<qint64>{0, 10, 20, 6020} << kNone
            << QList<double>{0, 20000, 20010, 20020} << 1
            << QStringLiteral("^12e TS_GAP: gercek zaman boslugu uygulandi ms=19990 dts1=20000 toplam_olay=1$");
    }

    void placement()
    {
        QFETCH(int, rate);
        QFETCH(QList<quint32>, stamps);
        QFETCH(QList<qint64>, sentMs);
        QFETCH(int, reopenBefore);
        QFETCH(QList<double>, timesMs);
        QFETCH(int, heldIndex);
        QFETCH(QString, logPattern);
        QCOMPARE(sentMs.size(), stamps.size());
        QCOMPARE(timesMs.size(), stamps.size());
        // ignoreMessage() also demands the message: a row whose warning never comes fails.
        if (!logPattern.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logPattern));

        const double n = 1000.0 / rate;
        StreamTimeBase timeBase;
        // The start lies a second before the first packet, yet the rows expect that packet at 0:
        // the axis begins at the packet, not at the start call.
        timeBase.start(kStartMs - 1000, kSilenceMs);
        // No row expects a negative time, so a packet that never gets a place keeps -1 and fails
        // the comparison below.
        QList<double> placed(stamps.size(), -1.0);
        for (int i = 0; i < stamps.size(); ++i) {
            if (i == reopenBefore)
                timeBase.markInterruption();
            const StreamTimeBase::Placement p = timeBase.place(stamps[i], n, kStartMs + sentMs[i]);
            QCOMPARE(p.holdsPacket, i == heldIndex);
            // Without the kNone test, -1 + 1 would make packet 0 count as the follower of a held
            // one.
            QCOMPARE(p.placesHeld, i == heldIndex + 1 && heldIndex != kNone);
            if (p.placesHeld)
                placed[i - 1] = p.heldMs - kStartMs;
            if (!p.holdsPacket)
                placed[i] = p.timeMs - kStartMs;
        }
        // Near 1.767e12 neighbouring doubles are about 0.00024 apart, so this tolerance accepts
        // only exact milliseconds.
        for (int i = 0; i < stamps.size(); ++i)
            QVERIFY2(std::fabs(placed[i] - timesMs[i]) < 1e-6,
                     qPrintable(QStringLiteral("packet %1 at %2 ms, expected %3 ms").arg(i).arg(placed[i]).arg(timesMs[i])));
    }

    // The stream ends with a packet held: it takes one period, and the next packet, should one
    // come, is judged as its follower, as the undecided jump it was.
    void heldPacketReleasedAtTheEnd()
    {
        StreamTimeBase timeBase;
        timeBase.start(kStartMs, kSilenceMs);
        QCOMPARE(timeBase.releaseHeld(10.0), std::nullopt);
        timeBase.place(1000, 10.0, kStartMs);
        timeBase.place(1010, 10.0, kStartMs + 10);
        // The jump of 8989 ms is left undecided, which gives releaseHeld() something to release.
        QVERIFY(timeBase.place(9999, 10.0, kStartMs + 20).holdsPacket);
        QCOMPARE(timeBase.releaseHeld(10.0), std::optional<double>(double(kStartMs + 20)));
        QVERIFY(!timeBase.isHolding());
        // A held packet is handed out once; a second release finds nothing.
        QCOMPARE(timeBase.releaseHeld(10.0), std::nullopt);
        // 1030 is 20 ms after 1010, two periods for two packets, so it lands at 30. It places no
        // held packet, since that one already has its time.
        const StreamTimeBase::Placement next = timeBase.place(1030, 10.0, kStartMs + 30);
        QVERIFY(!next.placesHeld);
        QCOMPARE(next.timeMs, double(kStartMs + 30));
    }
};

QTEST_GUILESS_MAIN(TestStreamTimeBase)
#include "tst_stream_time_base.moc"
