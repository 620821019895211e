// The spool on its own: a record cut short by a crash is removed on the next start and the
// whole ones before it are kept in order; acknowledged files go away; sequence numbers go on
// across starts even when nothing waited.
#include "MqttSpool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const MqttSpool::Limits kLimits{1024 * 1024, 3600.0, 3};

QStringList segments(const QString& aFolder)
{
    return QDir(aFolder).entryList({QStringLiteral("*.seg")}, QDir::Files, QDir::Name);
}

} // namespace

class TestMqttSpool : public QObject
{
    Q_OBJECT

private slots:
    void tornTailIsCutAndTheRestKept()
    {
        QTemporaryDir dir;
        QString error;
        {
            MqttSpool spool(dir.path(), kLimits);
            QVERIFY2(spool.open(&error), qPrintable(error));
            for (int i = 1; i <= 5; ++i)
                QVERIFY(spool.append(100.0 + i, 50, QByteArray("message ") + QByteArray::number(i), &error));
            QCOMPARE(spool.waitingMessages(), quint64(5));
            QCOMPARE(spool.waitingSamples(), quint64(250));
            // A second program cannot take the same spool.
            MqttSpool other(dir.path(), kLimits);
            QVERIFY(!other.open(&error));
            QVERIFY2(error.contains(QStringLiteral("in use by another program")), qPrintable(error));
        }
        const QStringList files = segments(dir.path());
        QCOMPARE(files.size(), 2);   // three messages per file
        QFile last(dir.filePath(files.last()));
        QVERIFY(last.open(QIODevice::Append));
        last.write(QByteArray::fromHex("4b58533106000000"));   // a header cut short
        last.close();

        MqttSpool spool(dir.path(), kLimits);
        QVERIFY2(spool.open(&error), qPrintable(error));
        QCOMPARE(spool.waitingMessages(), quint64(5));
        QCOMPARE(spool.oldestWaitingTime(), 101.0);
        QVERIFY(spool.append(106.0, 50, "message 6", &error));
        MqttSpool::Record record;
        for (quint64 i = 1; i <= 6; ++i) {
            QVERIFY(spool.readNext(&record));
            QCOMPARE(record.sequence, i);
            QCOMPARE(record.payload, QByteArray("message ") + QByteArray::number(i));
        }
        QVERIFY(!spool.readNext(&record));

        // Acknowledged through 4: the first file goes, sending starts again at 5.
        spool.acknowledgeThrough(4);
        QCOMPARE(spool.waitingMessages(), quint64(2));
        QCOMPARE(spool.waitingSamples(), quint64(100));
        QVERIFY(!segments(dir.path()).contains(files.first()));
        spool.rewind();
        QVERIFY(spool.readNext(&record));
        QCOMPARE(record.sequence, quint64(5));
        spool.acknowledgeThrough(6);
        spool.close();
        QVERIFY(segments(dir.path()).isEmpty());

        QVERIFY2(spool.open(&error), qPrintable(error));
        QCOMPARE(spool.nextSequence(), quint64(7));
        QCOMPARE(spool.waitingMessages(), quint64(0));
    }
};

QTEST_GUILESS_MAIN(TestMqttSpool)
#include "tst_mqtt_spool.moc"
