/*
 * Checks the figures that SystemMonitor derives from kernel text and counters. Fixed /proc/stat
 * and /proc/meminfo samples go through the static parsers, and pairs of hand-made readings go
 * through the load calculation, so those results do not depend on the machine. A last test runs a
 * real monitor on the host, where only loose statements can hold. Each table function feeds the
 * test of the same name, one run per row.
 */
#include "platform/SystemMonitor.h"

#include <QTest>

class TestSystemMonitor : public QObject
{
    Q_OBJECT

private slots:
    void procStat_data();
    void procStat();
    void loadBetween_data();
    void loadBetween();
    void memInfo_data();
    void memInfo();
    void liveReadings();
};

void TestSystemMonitor::procStat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // Idle time is the idle field plus iowait: 800 + 20 = 820 in the first row.
    QTest::addColumn<quint64>("idle");
    // The total adds the eight fields from user to steal: 100 + 5 + 50 + 800 + 20 + 3 + 2 + 0 =
    // 980. The guest value 40 stays out because user time already contains it.
    QTest::addColumn<quint64>("total");

    // user nice system idle iowait irq softirq steal guest guest_nice
    QTest::newRow("full line, guest not counted twice")
        << QByteArray("cpu  100 5 50 800 20 3 2 0 40 0\ncpu0 50 2 25 400 10 1 1 0 20 0\n") << true
        << quint64(820) << quint64(980);
    // Five fields are enough: idle is 70 + 10 and the total is 10 + 0 + 10 + 70 + 10.
    QTest::newRow("older kernel with fewer fields")
        << QByteArray("cpu 10 0 10 70 10\n") << true << quint64(80) << quint64(100);
    QTest::newRow("aggregate line after other lines")
        << QByteArray("intr 5\ncpu 1 1 1 1 1 1 1 1\n") << true << quint64(2) << quint64(8);
    QTest::newRow("per-core lines only") << QByteArray("cpu0 1 2 3 4 5\n") << false << quint64(0) << quint64(0);
    QTest::newRow("too short") << QByteArray("cpu 1 2 3\n") << false << quint64(0) << quint64(0);
    QTest::newRow("not a number") << QByteArray("cpu 1 2 x 4 5\n") << false << quint64(0) << quint64(0);
    QTest::newRow("empty") << QByteArray() << false << quint64(0) << quint64(0);
}

void TestSystemMonitor::procStat()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(quint64, idle);
    QFETCH(quint64, total);
    const SystemMonitor::CpuTimes times = SystemMonitor::parseProcStat(text);
    QCOMPARE(times.valid, valid);
    // For rejected text only the flag counts; the zeros in those rows are never compared.
    if (valid) {
        QCOMPARE(times.idle, idle);
        QCOMPARE(times.total, total);
    }
}

void TestSystemMonitor::loadBetween_data()
{
    QTest::addColumn<quint64>("idle0");
    QTest::addColumn<quint64>("total0");
    QTest::addColumn<quint64>("idle1");
    QTest::addColumn<quint64>("total1");
    QTest::addColumn<double>("load");

    // Load is the share of elapsed time that was not idle: the total grows by 400 and idle by 300,
    // so 100 of 400 is 25 percent.
    QTest::newRow("quarter busy") << quint64(800) << quint64(1000) << quint64(1100) << quint64(1400) << 25.0;
    QTest::newRow("all idle") << quint64(800) << quint64(1000) << quint64(900) << quint64(1100) << 0.0;
    QTest::newRow("all busy") << quint64(800) << quint64(1000) << quint64(800) << quint64(1200) << 100.0;
    QTest::newRow("no time passed") << quint64(800) << quint64(1000) << quint64(800) << quint64(1000) << 0.0;
    // The counters are unsigned, so a plain subtraction would wrap to a huge number here; the
    // expected result is 0 instead.
    QTest::newRow("counters went back") << quint64(800) << quint64(1000) << quint64(10) << quint64(20) << 0.0;
}

void TestSystemMonitor::loadBetween()
{
    QFETCH(quint64, idle0);
    QFETCH(quint64, total0);
    QFETCH(quint64, idle1);
    QFETCH(quint64, total1);
    QFETCH(double, load);
    const SystemMonitor::CpuTimes before{idle0, total0, true};
    const SystemMonitor::CpuTimes after{idle1, total1, true};
    QCOMPARE(SystemMonitor::loadBetween(before, after), load);
    // Without a valid earlier reading the load is 0, not a figure measured from zero counters.
    QCOMPARE(SystemMonitor::loadBetween(SystemMonitor::CpuTimes{}, after), 0.0);
}

void TestSystemMonitor::memInfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("usedMiB");

    QTest::newRow("typical") << QByteArray("MemTotal:       16384000 kB\nMemFree:  1000 kB\nMemAvailable:   8192000 kB\n")
                             << qint64((16384000 - 8192000) / 1024);
    QTest::newRow("available first") << QByteArray("MemAvailable: 2048 kB\nMemTotal: 4096 kB\n") << qint64(2);
    // MemFree is no substitute for MemAvailable; the answer is -1, not 3.
    QTest::newRow("no MemAvailable") << QByteArray("MemTotal: 4096 kB\nMemFree: 1024 kB\n") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestSystemMonitor::memInfo()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, usedMiB);
    QCOMPARE(SystemMonitor::parseMemInfoUsedMiB(text), usedMiB);
}

// The machine's own counters: the first reading has nothing to compare with, and some memory
// is always in use.
void TestSystemMonitor::liveReadings()
{
    SystemMonitor monitor;
    QCOMPARE(monitor.cpuLoadPercent(), 0.0);
    QVERIFY(monitor.usedMemoryMiB() > 0);
}

QTEST_GUILESS_MAIN(TestSystemMonitor)
#include "tst_system_monitor.moc"
