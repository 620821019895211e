/*
 * Checks the text shown for a port that would not open, and the lookup of the group a user would
 * have to join. The message test runs once per data row with a fixed port path, while the group
 * test works on a real temporary file.
 */
#include "session/PortOpenFailure.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QTest>

// What the user reads when the device port cannot be opened.
class TestPortOpenFailure : public QObject
{
    Q_OBJECT

private slots:
    void message_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<bool>("hint");
        QTest::newRow("refused on Linux") << QStringLiteral("Permission denied") << QStringLiteral("dialout")
                                          << QStringList{QStringLiteral("Permission denied"),
                                                         QStringLiteral("\"dialout\""),
                                                         QStringLiteral("usermod -aG dialout")}
                                          << true;
        QTest::newRow("busy") << QStringLiteral("Device or resource busy") << QString()
                              << QStringList{QStringLiteral("Device or resource busy")} << false;
        // An empty reason still has to give readable text.
        QTest::newRow("no reason") << QString() << QString() << QStringList{QStringLiteral("unknown error")}
                                   << false;
    }

    void message()
    {
        QFETCH(QString, reason);
        QFETCH(QString, group);
        QFETCH(QStringList, contains);
        QFETCH(bool, hint);
        const QString text = PortOpenFailure::message(QStringLiteral("/dev/ttyUSB0"), reason, group);
        QVERIFY(text.startsWith(QStringLiteral("The device port /dev/ttyUSB0 could not be opened:\n")));
        for (const QString& part : contains)
            QVERIFY2(text.contains(part), qPrintable(text));
        // Works in both directions: the busy row fails if the word "group" turns up anywhere in
        // its text.
        QCOMPARE(text.contains(QStringLiteral("group")), hint);
    }

    void groupComesFromTheDeviceFile()
    {
        QTemporaryFile device;
        // The file gets its name on opening, so fileName() is usable only after this.
        QVERIFY(device.open());
        // With false as the second argument the result is empty although the file exists.
        QCOMPARE(PortOpenFailure::groupToJoin(device.fileName(), false), QString());
#ifdef Q_OS_LINUX
        // The expected group is read from the file itself, since it differs between machines.
        QCOMPARE(PortOpenFailure::groupToJoin(device.fileName(), true), QFileInfo(device.fileName()).group());
        QVERIFY(!PortOpenFailure::groupToJoin(device.fileName(), true).isEmpty());
#endif
        // The suffix makes a path with no file behind it.
        QCOMPARE(PortOpenFailure::groupToJoin(device.fileName() + QStringLiteral(".gone"), true), QString());
    }
};

QTEST_GUILESS_MAIN(TestPortOpenFailure)
#include "tst_port_open_failure.moc"
