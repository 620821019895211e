/*
 * Uses a file in a temporary directory as the overridden port: creating the file plugs the device
 * in, removing it pulls it out. One SystemPortDiscovery answers before, during and after, so it
 * has to look at the file again at each query. The name comparison is tested apart, on plain
 * strings.
 */
#include "link/SystemPortDiscovery.h"

#include <QtTest>

// The KORVEX4_PORT override of the system's port list.
class PortDiscoveryTest : public QObject
{
    Q_OBJECT
private slots:
    void overrideIsTheOnlyCandidateWhilePresent();
    void namesCompareTrimmedWithoutCase_data();
    void namesCompareTrimmedWithoutCase();
};

void PortDiscoveryTest::overrideIsTheOnlyCandidateWhilePresent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ttyKORVEX0"));
    qputenv(SystemPortDiscovery::kPortVariable, path.toLocal8Bit());
    SystemPortDiscovery discovery;

    // The variable is set but its file does not exist yet: the list stays empty, even on a machine
    // with ports of its own.
    QVERIFY(discovery.candidates().isEmpty());
    QVERIFY(!discovery.isListed(path));

    QFile device(path);
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    const QList<DevicePortInfo> ports = discovery.candidates();
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.first().portName, path);
    QCOMPARE(ports.first().systemLocation, path);
    QCOMPARE(ports.first().vendorId, quint16(0x0403));
    QCOMPARE(ports.first().productId, quint16(0x6015));
    QCOMPARE(ports.first().serialNumber, QStringLiteral("SIM00001"));
    // Padding around the path must not hide a listed port.
    QVERIFY(discovery.isListed(QStringLiteral("  ") + path + QStringLiteral(" ")));

    QVERIFY(QFile::remove(path));
    QVERIFY(discovery.candidates().isEmpty());
    QVERIFY(!discovery.isListed(path));
    qunsetenv(SystemPortDiscovery::kPortVariable);
}

void PortDiscoveryTest::namesCompareTrimmedWithoutCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("case") << "COM7" << "com7" << true;
    QTest::newRow("blanks") << " COM7\t" << "COM7" << true;
    // Trimming and case folding must leave the number alone: 7 is not 17.
    QTest::newRow("other port") << "COM7" << "COM17" << false;
}

void PortDiscoveryTest::namesCompareTrimmedWithoutCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(PortDiscovery::sameName(a, b), same);
}

QTEST_GUILESS_MAIN(PortDiscoveryTest)
#include "tst_port_discovery.moc"
