// korvex4-record on a small disk of its own (a 3 MB memory file system mounted in the test's
// folder): it warns while the disk fills, stops at a whole row before the reserve is reached,
// cuts a write that fails half-way back to its last whole row, names the system's reason and
// ends with the status of a full disk.
#include "RecordCsv.h"

#include "record/RecordExit.h"
#include "sim/DeviceSimulator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 kKilobyte = 1024;

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

qint64 freeBytes(const QString& folder)
{
    QStorageInfo disk(folder);
    disk.refresh();
    return disk.bytesAvailable();
}

// Writes zeros into path until the file is aBytes long or the disk is full.
void fill(const QString& path, qint64 aBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(int(16 * kKilobyte), '\0');
    while (file.size() < aBytes) {
        const qint64 wanted = std::min<qint64>(block.size(), aBytes - file.size());
        if (file.write(block.constData(), wanted) <= 0)
            break;
    }
}

} // namespace

class TestRecordDisk : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_disk = m_dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(m_disk));
        QString why;
        if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=3m"), QStringLiteral("tmpfs"), m_disk},
                 &why))
            QSKIP(qPrintable(QStringLiteral("a 3 MB tmpfs cannot be mounted here (this needs root): ") + why));
        m_mounted = true;
        m_out = m_disk + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(m_out));
    }

    void cleanup()
    {
        if (m_mounted)
            QVERIFY(run(QStringLiteral("umount"), {m_disk}));
        m_mounted = false;
    }

    // Reserve 256 KB with about 200 KB above it: a few seconds at 1000/s.
    void fillingDiskWarnsThenStopsAtAWholeRow()
    {
        constexpr qint64 kReserve = 256 * kKilobyte;
        fill(m_disk + QStringLiteral("/filler"), freeBytes(m_disk) - kReserve - 200 * kKilobyte);

        QString err;
        const int status = record({QStringLiteral("--disk-reserve"), QStringLiteral("0.25")}, {}, &err);
        QCOMPARE(status, int(RecordExit::DiskFull));

        QVERIFY2(err.contains(QRegularExpression(
                     QStringLiteral("korvex4-record: The disk holding %1 is filling up: about \\d+ seconds of "
                                    "recording fit on it at the current rate")
                         .arg(QRegularExpression::escape(m_out)))),
                 qPrintable(err));
        const RecordCsv csv = onlyFile();
        QVERIFY(csv.valid);
        QVERIFY(csv.rows.size() > 1000);
        QVERIFY(csv.endsWithLineFeed);
        QCOMPARE(csv.firstBrokenRow(1), -1);
        QVERIFY2(err.contains(QStringLiteral("korvex4-record: The disk holding %1 is full: the recording was "
                                             "stopped; %2 rows are saved.")
                                  .arg(m_out)
                                  .arg(csv.rows.size())),
                 qPrintable(err));
        // It stopped before the reserve: nothing failed.
        QVERIFY2(!err.contains(QStringLiteral("No space left")), qPrintable(err));
        QVERIFY(freeBytes(m_disk) >= kReserve);
    }

    // Something else fills the disk while it records: the write fails half-way.
    void writeThatFailsHalfWayIsCutBackToTheLastWholeRow()
    {
        const QString filler = m_disk + QStringLiteral("/filler");
        const QString gap = m_disk + QStringLiteral("/gap");
        QString err;
        const int status = record({QStringLiteral("--disk-reserve"), QStringLiteral("0")}, [&] {
            // A few KB that the next write of about 60 KB overruns.
            fill(gap, 10 * kKilobyte);
            fill(filler, freeBytes(m_disk) + 4 * kKilobyte);
            QFile::remove(gap);
        }, &err);
        QCOMPARE(status, int(RecordExit::DiskFull));

        const RecordCsv csv = onlyFile();
        QVERIFY(csv.valid);
        QVERIFY(!csv.rows.isEmpty());
        QVERIFY(csv.endsWithLineFeed);
        QCOMPARE(csv.firstBrokenRow(1), -1);
        QVERIFY2(err.contains(QStringLiteral("korvex4-record: The disk holding %1 is full: the recording was "
                                             "stopped; %2 rows are saved. No space left on device.")
                                  .arg(m_out)
                                  .arg(csv.rows.size())),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("Unknown error")), qPrintable(err));
    }

private:
    // Runs the recorder at 1000/s on the simulator until it ends by itself; aWhileRecording
    // runs once the first rows are in.
    int record(const QStringList& extra, const std::function<void()>& aWhileRecording, QString* aErr)
    {
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = m_dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        if (!sim.start())
            return -1;
        QProcess recorder;
        QString err;
        connect(&recorder, &QProcess::readyReadStandardError, this,
                [&] { err += QString::fromLocal8Bit(recorder.readAllStandardError()); });
        recorder.start(QStringLiteral(KORVEX4_RECORD), QStringList{QStringLiteral("--port"), sim.portPath(),
                                                                   QStringLiteral("--rate"), QStringLiteral("1000"),
                                                                   QStringLiteral("--seconds"), QStringLiteral("60"),
                                                                   QStringLiteral("--output"), m_out}
                                                           + extra);
        if (!recorder.waitForStarted(5000))
            return -1;
        if (aWhileRecording) {
            const QRegularExpression rows(QStringLiteral(" [1-9]\\d* samples "));
            if (!QTest::qWaitFor([&] { return err.contains(rows) || recorder.state() != QProcess::Running; }, 20000))
                return -1;
            aWhileRecording();
        }
        // 60 s is the limit of a recorder that never noticed the disk.
        if (!recorder.waitForFinished(70000)) {
            recorder.kill();
            recorder.waitForFinished();
            return -1;
        }
        err += QString::fromLocal8Bit(recorder.readAllStandardError());
        *aErr = err;
        sim.stop();
        return recorder.exitStatus() == QProcess::NormalExit ? recorder.exitCode() : -1;
    }

    RecordCsv onlyFile() const
    {
        const QStringList files = RecordCsv::files(m_out);
        if (files.size() != 1)
            return {};
        return RecordCsv::read(m_out + QLatin1Char('/') + files.first());
    }

    QTemporaryDir m_dir;
    QString m_disk;
    QString m_out;
    bool m_mounted = false;
};

QTEST_GUILESS_MAIN(TestRecordDisk)
#include "tst_record_disk.moc"
