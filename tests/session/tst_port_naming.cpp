/*
 * Checks how a port name or an FTDI serial number becomes a COM number, a sysfs path or a registry
 * key, and that input which does not fit gives 0 or an empty string instead of a guess. Table rows
 * feed the number and path tests through QFETCH, while the registry key and the latency setter are
 * called directly. Each expected value is a fixed number or text, so no adapter has to be plugged
 * in.
 */
#include "platform/FtdiLatency.h"
#include "session/MainWindow.h"

#include <QTest>

// How the connection names its port: the number for the firmware tool and the FTDI latency
// setting's location, which must never point outside the driver's own entries.
class TestPortNaming : public QObject
{
    Q_OBJECT

private slots:
    void comPortNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("COM12") << "COM12" << 12;
        QTest::newRow("COM3") << "COM3" << 3;
        QTest::newRow("no number") << "COMx" << 0;
        QTest::newRow("bare COM") << "COM" << 0;
        QTest::newRow("linux name") << "ttyUSB0" << 0;
        QTest::newRow("path") << "/tmp/ttyKORVEX0" << 0;
    }

    void comPortNumber()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(int(MainWindow::comPortNumberFromName(name)), number);
    }

    void sysfsLatencyPath_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        const QString ttyUsb0 = QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
        QTest::newRow("bare") << "ttyUSB0" << ttyUsb0;
        QTest::newRow("under /dev") << "/dev/ttyUSB0" << ttyUsb0;
        QTest::newRow("two digits") << "ttyUSB12" << QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB12/latency_timer");
        QTest::newRow("ACM") << "ttyACM0" << QString();
        QTest::newRow("simulator link") << "/tmp/ttyKORVEX0" << QString();
        // This name starts like a valid one, so matching only its beginning would let the path
        // climb out of the devices folder; the whole name has to fit.
        QTest::newRow("climbing out") << "ttyUSB0/../../../../etc/passwd" << QString();
        QTest::newRow("other folder") << "/home/ttyUSB0" << QString();
        QTest::newRow("no number") << "ttyUSB" << QString();
        QTest::newRow("COM") << "COM3" << QString();
    }

    void sysfsLatencyPath()
    {
        QFETCH(QString, port);
        QFETCH(QString, path);
        QCOMPARE(FtdiLatency::sysfsLatencyPath(port), path);
    }

    void registryKey()
    {
        QCOMPARE(FtdiLatency::registryKey(QStringLiteral("FT5ABC12")),
                 QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6015+"
                                "FT5ABC12\\0000\\Device Parameters"));
        // A backslash separates the levels of a registry key, so a serial number containing one
        // would address a different key.
        QVERIFY(FtdiLatency::registryKey(QStringLiteral("A\\..\\B")).isEmpty());
        QVERIFY(FtdiLatency::registryKey(QString()).isEmpty());
    }

    void nothingWrittenForOtherPorts()
    {
        // Neither name is a ttyUSB or COM port, so the call must return false even though a serial
        // number is given.
        QVERIFY(!FtdiLatency::setLowLatency(QStringLiteral("/tmp/ttyKORVEX0"), QStringLiteral("/tmp/ttyKORVEX0"),
                                            QStringLiteral("SIM00001")));
    }
};

QTEST_GUILESS_MAIN(TestPortNaming)
#include "tst_port_naming.moc"
