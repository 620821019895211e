// The spool on its own: a record cut short by a crash is removed on the next start and the
// whole ones before it are kept in order; acknowledged files go away; sequence numbers go on
// across starts even when nothing waited, when a copy of the index is emptied or cut, and
// after a crash; on a full disk a message uses up its number and the reason is the system's;
// on a small disk the spool leaves the recording its reserve and drops its own oldest first.
#include "MqttConstants.h"
#include "MqttSpool.h"
#include "SmallDisk.h"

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

// Every sequence the spool still holds, in order, read from its first waiting message.
QList<quint64> heldSequences(MqttSpool& aSpool)
{
    QList<quint64> sequences;
    aSpool.rewind();
    MqttSpool::Record record;
    while (aSpool.readNext(&record))
        sequences.append(record.sequence);
    return sequences;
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

    void lostOrCutIndexKeepsTheSequence_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("keep");   // bytes left of it
        QTest::newRow("first copy emptied") << "index-a" << 0;
        QTest::newRow("second copy emptied") << "index-b" << 0;
        QTest::newRow("first copy cut") << "index-a" << 30;
        QTest::newRow("second copy cut") << "index-b" << 59;
    }

    void lostOrCutIndexKeepsTheSequence()
    {
        QFETCH(QString, file);
        QFETCH(int, keep);
        QTemporaryDir dir;
        QString error;
        {
            MqttSpool spool(dir.path(), kLimits);
            QVERIFY2(spool.open(&error), qPrintable(error));
            for (int i = 1; i <= 5; ++i)
                QVERIFY(spool.append(100.0 + i, 50, "message", &error));
            spool.acknowledgeThrough(5);
        }
        // Everything was delivered: only the index remembers how far the numbers went.
        QVERIFY(segments(dir.path()).isEmpty());
        QFile index(dir.filePath(file));
        QVERIFY(index.exists());
        QVERIFY(index.resize(keep));

        MqttSpool spool(dir.path(), kLimits);
        QVERIFY2(spool.open(&error), qPrintable(error));
        QCOMPARE(spool.nextSequence(), quint64(6));
        QCOMPARE(spool.waitingMessages(), quint64(0));
    }

    void indexOfAnEarlierVersionIsTakenOver()
    {
        QTemporaryDir dir;
        QFile legacy(dir.filePath(QStringLiteral("index")));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write("acked 41\nlast 41\ndroppedMessages 2\ndroppedSamples 100\n");
        legacy.close();
        QString error;
        for (int run = 0; run < 2; ++run) {
            MqttSpool spool(dir.path(), kLimits);
            QVERIFY2(spool.open(&error), qPrintable(error));
            QCOMPARE(spool.nextSequence(), quint64(42));
            QCOMPARE(spool.droppedSamples(), quint64(100));
        }
        QVERIFY(!legacy.exists());
    }

    // What a power cut leaves while the receiver took every message: the index as it was last
    // written, and none of the segment data the system had not written out yet.
    void crashNeverGivesANumberOutTwice()
    {
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("live"));
        const QString afterCrash = dir.filePath(QStringLiteral("after-crash"));
        QString error;
        MqttSpool spool(live, kLimits);
        QVERIFY2(spool.open(&error), qPrintable(error));
        spool.setSyncEachWrite(false);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(spool.append(100.0 + i, 50, "sent and acknowledged", &error));
        spool.acknowledgeThrough(3);
        QVERIFY(QDir().mkpath(afterCrash));
        for (const char* name : {"index-a", "index-b"})
            QVERIFY(QFile::copy(live + QLatin1Char('/') + QLatin1String(name),
                                afterCrash + QLatin1Char('/') + QLatin1String(name)));

        MqttSpool restarted(afterCrash, kLimits);
        QVERIFY2(restarted.open(&error), qPrintable(error));
        QVERIFY2(restarted.nextSequence() > 3, qPrintable(QString::number(restarted.nextSequence())));

        // While every write is synced the segments hold every number given: no jump then.
        spool.setSyncEachWrite(true);
        QVERIFY(spool.append(104.0, 50, "synced", &error));
        const QString syncedCrash = dir.filePath(QStringLiteral("synced-crash"));
        QVERIFY(QDir().mkpath(syncedCrash));
        for (const QString& name : QDir(live).entryList({QStringLiteral("index-*"), QStringLiteral("*.seg")}))
            QVERIFY(QFile::copy(live + QLatin1Char('/') + name, syncedCrash + QLatin1Char('/') + name));
        MqttSpool synced(syncedCrash, kLimits);
        QVERIFY2(synced.open(&error), qPrintable(error));
        QCOMPARE(synced.nextSequence(), quint64(5));
    }

    void fullDiskUsesUpTheNumberAndSaysWhy()
    {
        QTemporaryDir dir;
        SmallDisk disk(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a memory file system needs root (as in CI)");
        const MqttSpool::Limits limits{64 * 1024 * 1024, 3600.0, 1200, 0};
        const QByteArray payload(5000, 'p');   // more than a page of the file system
        QString error;
        {
            MqttSpool spool(disk.path(QStringLiteral("spool")), limits);
            QVERIFY2(spool.open(&error), qPrintable(error));
            QVERIFY(spool.append(101.0, 50, payload, &error));
            QVERIFY(disk.fill(0));
            QVERIFY(!spool.append(102.0, 50, payload, &error));
            QVERIFY2(error.startsWith(QStringLiteral("cannot write to ")), qPrintable(error));
            QVERIFY2(error.endsWith(QStringLiteral(": No space left on device")), qPrintable(error));
            QCOMPARE(spool.nextSequence(), quint64(3));
            QCOMPARE(spool.droppedMessages(), quint64(1));
            QCOMPARE(spool.droppedSamples(), quint64(50));
            QCOMPARE(spool.waitingMessages(), quint64(1));
            QCOMPARE(spool.waitingSamples(), quint64(50));
        }
        // The index was written on the full disk: the next run knows the lost number.
        disk.empty();
        MqttSpool spool(disk.path(QStringLiteral("spool")), limits);
        QVERIFY2(spool.open(&error), qPrintable(error));
        QCOMPARE(spool.nextSequence(), quint64(3));
        QCOMPARE(spool.droppedSamples(), quint64(50));
        QVERIFY(spool.append(103.0, 50, payload, &error));
        // Messages lost before they reached the spool use up their numbers too.
        spool.skip(2, 90);
        QVERIFY(spool.append(106.0, 50, payload, &error));
        QCOMPARE(heldSequences(spool), (QList<quint64>{1, 3, 6}));
        QCOMPARE(spool.droppedMessages(), quint64(3));
        QCOMPARE(spool.droppedSamples(), quint64(140));
    }

    void smallDiskKeepsTheRecordingsReserve()
    {
        QTemporaryDir dir;
        const qint64 reserve = MqttConstants::kSpoolDiskReserveBytes;
        SmallDisk disk(dir.filePath(QStringLiteral("disk")), reserve + 4 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a memory file system needs root (as in CI)");
        const MqttSpool::Limits limits{MqttConstants::kSpoolMaxBytes, MqttConstants::kSpoolMaxAgeS,
                                       MqttConstants::kMessagesPerSegment, reserve};
        // Pages of the file system and a record or two the spool may be behind by.
        const qint64 slack = 64 * 1024;
        const QByteArray payload(3000, 'p');
        QString error;
        MqttSpool spool(disk.path(QStringLiteral("spool")), limits);
        QVERIFY2(spool.open(&error), qPrintable(error));
        QVERIFY(disk.fill(reserve + 2 * 1024 * 1024));   // the recording so far

        const int messages = 2000;   // 6 MB: three times what the reserve leaves
        for (int i = 1; i <= messages; ++i) {
            QVERIFY2(spool.append(100.0 + i, 50, payload, &error), qPrintable(error));
            QVERIFY2(disk.freeBytes() >= reserve - slack, qPrintable(QString::number(disk.freeBytes())));
        }
        QVERIFY(spool.droppedMessages() > 0);
        QCOMPARE(spool.waitingMessages() + spool.droppedMessages(), quint64(messages));
        QCOMPARE(spool.waitingSamples() + spool.droppedSamples(), quint64(messages) * 50);
        // The oldest went: what is kept is the newest, without a gap.
        const QList<quint64> held = heldSequences(spool);
        QCOMPARE(held.first(), spool.droppedMessages() + 1);
        QCOMPARE(held.last(), quint64(messages));
        QCOMPARE(quint64(held.size()), spool.waitingMessages());

        // The recording grows into the reserve: within a second the spool gives it back.
        const quint64 droppedBefore = spool.droppedMessages();
        QVERIFY(disk.fill(reserve - 1024 * 1024));
        QTest::qWait(1100);
        QVERIFY(spool.append(100.0 + messages + 1, 50, payload, &error));
        QVERIFY2(disk.freeBytes() >= reserve - slack, qPrintable(QString::number(disk.freeBytes())));
        QVERIFY(spool.droppedMessages() > droppedBefore);

        // Nothing is left to drop but the recording took the reserve too: refused and counted.
        QVERIFY(disk.fill(reserve / 2));
        QTest::qWait(1100);
        QVERIFY(!spool.append(100.0 + messages + 2, 50, payload, &error));
        QVERIFY2(error.contains(QStringLiteral("is nearly full: its last 20 MB are kept for the recording")),
                 qPrintable(error));
        QCOMPARE(spool.waitingMessages(), quint64(0));
        QCOMPARE(spool.nextSequence(), quint64(messages + 3));
    }
};

QTEST_GUILESS_MAIN(TestMqttSpool)
#include "tst_mqtt_spool.moc"
