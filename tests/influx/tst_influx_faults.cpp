// korvex4-record --influx against Debian's influxd 1.6 where the server is not as it should
// be: down when the recording starts, without the database named, refusing the login, or
// showing a certificate that the authority given does not vouch for.
// What a retry can mend waits and arrives; what it cannot is shown with the server's message
// and given up, counted, after one try.
#include "InfluxRecorder.h"
#include "MqttTestBroker.h"

#include "record/RecordExit.h"
#include "sim/DeviceSimulator.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the recorder as a separate process against one simulated device and sets its exit code and
// error text beside what the database holds. The simulator is started once and shared, while the
// four tests each have their own server folder and device name. Recorders within a test are given
// the same device name and database on purpose: the name is part of the spool's name, so a later
// run finds what an earlier one left waiting. Expected counts follow from the rate of 1000 rows a
// second multiplied by the seconds asked for.
constexpr int kRecordTimeoutMs = 60000;

// Gives the options the recorders here have in common; callers append duration, output and login.
// The device name serves twice, as the tag the points are queried by and as part of the spool's
// name, so changing it for one of two paired runs would separate their spools.
QStringList recorderArguments(const DeviceSimulator& aSim, const QString& aUrl, const QString& aDevice)
{
    return {QStringLiteral("--port"), aSim.portPath(), QStringLiteral("--rate"), QStringLiteral("1000"),
            QStringLiteral("--influx"), aUrl, QStringLiteral("--device"), aDevice};
}

// Returns the path written, or an empty string when the file cannot be opened or written. The
// newline is added as an editor would leave it, so the login with the right token also shows that
// the reader drops it.
QString writeTokenFile(const QString& aPath, const QByteArray& aToken, QFileDevice::Permissions aPermissions)
{
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(aToken + '\n') < 0)
        return QString();
    file.close();
    // Set explicitly, because a new file gets its mode from the process's mask: under 022 it would
    // be 0644, and the owner-only tokens would be refused for the same reason as the open one.
    QFile::setPermissions(aPath, aPermissions);
    return aPath;
}

// Mode 0600. The open token adds group and other reading to it, which makes 0644.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

class TestInfluxFaults : public QObject
{
    Q_OBJECT

private:
    // Declared before the simulator, so it is destroyed after it: the folder holding the device
    // link outlives the object that uses it.
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceSimulator> m_sim;

private slots:
    // Qt Test runs this before the first test and skips them when it fails, so no test has to
    // check for a simulator itself.
    void initTestCase()
    {
        DeviceSimulator::Options options;
        options.linkPath = m_dir.filePath(QStringLiteral("ttyKORVEX0"));
        m_sim = std::make_unique<DeviceSimulator>(options);
        QVERIFY(m_sim->start());
    }

    void cleanupTestCase() { m_sim->stop(); }

    // The server is down from before the recorder's first write until after the recorder has
    // reported the failure, so the first rows can reach the database only by waiting in the spool.
    void serverDownAtTheStartGetsEveryRowOnceUp()
    {
        InfluxTestServer server(m_dir.filePath(QStringLiteral("down")));
        QString error;
        // The server runs once just to create the database. Without it the restart would meet the
        // recorder with a missing database, which is a different fault, the one of the next test.
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        server.kill();

        const QString out = m_dir.filePath(QStringLiteral("down-out"));
        InfluxRecorder recorder;
        recorder.start(recorderArguments(*m_sim, server.writeUrl(QStringLiteral("lab")), QStringLiteral("rig-d"))
                       + QStringList{QStringLiteral("--seconds"), QStringLiteral("4"), QStringLiteral("--output"), out});
        // A failed write has to be seen before the server returns; otherwise a slow start of the
        // recorder could miss the outage and the test would pass without having tested it.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.errors().contains(QStringLiteral("cannot write to")), 20000);
        QVERIFY2(recorder.errors().contains(QStringLiteral("Connection refused")), qPrintable(recorder.errors()));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() >= 1000, 20000);
        // A second recorder of the same device and database finds the spool taken.
        InfluxRecorder second;
        // There is no --seconds here: this recorder must end by itself on finding the spool held,
        // and one that went on recording would run into the ten second limit below.
        second.start(recorderArguments(*m_sim, server.writeUrl(QStringLiteral("lab")), QStringLiteral("rig-d"))
                     + QStringList{QStringLiteral("--no-file")});
        QTRY_VERIFY_WITH_TIMEOUT(second.finished(), 10000);
        QCOMPARE(second.process().exitCode(), int(RecordExit::SpoolInUse));
        QVERIFY2(second.errors().contains(QStringLiteral("in use by another program")), qPrintable(second.errors()));
        QVERIFY2(server.start(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), kRecordTimeoutMs);
        QCOMPARE(recorder.process().exitCode(), int(RecordExit::Done));
        QVERIFY2(recorder.errors().contains(QStringLiteral("InfluxDB: writing to")), qPrintable(recorder.errors()));

        const QList<qint64> rows = rowTimes(out);
        // 4 seconds at 1000 rows a second.
        QCOMPARE(rows.size(), 4000);
        // Comparing the whole lists shows more than a count would: a lost row, a point at a time
        // the file does not have, or a time rounded differently each make them differ.
        QCOMPARE(server.points(QStringLiteral("lab"), QStringLiteral("rig-d")).times, rows);
    }

    // The server is up and reachable but "nosuch" was not created, so it answers the write with an
    // error that repeating the request cannot change.
    void wrongDatabaseIsShownAndGivenUpOnce()
    {
        InfluxTestServer server(m_dir.filePath(QStringLiteral("wrong")));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        InfluxRecorder recorder;
        recorder.start(recorderArguments(*m_sim, server.writeUrl(QStringLiteral("nosuch")), QStringLiteral("rig-w"))
                       + QStringList{QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--no-file"),
                                     QStringLiteral("--quiet")});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.finished(), kRecordTimeoutMs);
        // The run ends as done although nothing was stored, since points given up leave nothing
        // waiting. Points that still wait end a run with NeverPublished instead, as the next two
        // tests show.
        QCOMPARE(recorder.process().exitCode(), int(RecordExit::Done));
        const QString errors = recorder.errors();
        // The server's own words, even when quiet, and each point refused once: none is tried again.
        QVERIFY2(errors.contains(QStringLiteral("database not found: \"nosuch\"")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("InfluxDB: 2000 points were refused by")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("wait in the spool")), qPrintable(errors));
    }

    // Three recorders run in turn with the same device and database. The first stops at its token
    // file, the second leaves its points in the spool, and the third has to deliver those along
    // with its own, so the order of the runs matters.
    void refusedTokenKeepsThePointsForTheRightOne()
    {
        InfluxTestServer server(m_dir.filePath(QStringLiteral("login")), InfluxTestServer::Login::Required);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        const QStringList arguments = recorderArguments(*m_sim, server.writeUrl(QStringLiteral("lab")),
                                                        QStringLiteral("rig-t"));

        // A token others may read is refused before anything starts.
        const QString open = writeTokenFile(m_dir.filePath(QStringLiteral("open-token")), "korvex:x",
                                            kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        InfluxRecorder careless;
        // Again without --seconds, as the recorder has to refuse the file and end by itself.
        careless.start(arguments + QStringList{QStringLiteral("--token-file"), open, QStringLiteral("--no-file")});
        QTRY_VERIFY_WITH_TIMEOUT(careless.finished(), 10000);
        QCOMPARE(careless.process().exitCode(), int(RecordExit::Usage));
        QVERIFY2(careless.errors().contains(QStringLiteral("can be read by other users")), qPrintable(careless.errors()));

        // The user exists and only the password is wrong, so the refusal comes from the server's
        // login check and not from the check of the file's permissions.
        const QString wrong = writeTokenFile(m_dir.filePath(QStringLiteral("wrong-token")), "korvex:not-it", kOwnerOnly);
        const QString firstOut = m_dir.filePath(QStringLiteral("login-first"));
        InfluxRecorder refused;
        refused.start(arguments + QStringList{QStringLiteral("--token-file"), wrong, QStringLiteral("--seconds"),
                                              QStringLiteral("2"), QStringLiteral("--output"), firstOut});
        QTRY_VERIFY_WITH_TIMEOUT(refused.finished(), kRecordTimeoutMs);
        // A refused login counts as something that can be mended: the 2 s × 1000 = 2000 points
        // stay in the spool and the exit code says that they were not delivered.
        QCOMPARE(refused.process().exitCode(), int(RecordExit::NeverPublished));
        QVERIFY2(refused.errors().contains(QStringLiteral("the server refused the login (401")),
                 qPrintable(refused.errors()));
        QVERIFY2(refused.errors().contains(QStringLiteral("InfluxDB: 2000 points wait in the spool")),
                 qPrintable(refused.errors()));
        // The password part of the token must not turn up in the messages, even in those about the
        // refused login itself.
        QVERIFY(!refused.errors().contains(QStringLiteral("not-it")));
        QCOMPARE(server.count(QStringLiteral("lab"), QStringLiteral("rig-t")), 0);

        const QString right = writeTokenFile(m_dir.filePath(QStringLiteral("token")), InfluxTestServer::token().toUtf8(),
                                             kOwnerOnly);
        const QString secondOut = m_dir.filePath(QStringLiteral("login-second"));
        InfluxRecorder accepted;
        accepted.start(arguments + QStringList{QStringLiteral("--token-file"), right, QStringLiteral("--seconds"),
                                               QStringLiteral("2"), QStringLiteral("--output"), secondOut});
        QTRY_VERIFY_WITH_TIMEOUT(accepted.finished(), kRecordTimeoutMs);
        QCOMPARE(accepted.process().exitCode(), int(RecordExit::Done));
        QVERIFY(!accepted.errors().contains(QLatin1String(InfluxTestServer::kPassword)));
        // The list from the file of the refused run comes first because its times are earlier, and
        // the server's times are in order. Equality therefore needs all 2000 + 2000 points, the
        // first half sent from the spool by the second run.
        QCOMPARE(server.points(QStringLiteral("lab"), QStringLiteral("rig-t")).times,
                 rowTimes(firstOut) + rowTimes(secondOut));
    }

    // The broker is only prepared, not started: it serves to write the certificates. That has to
    // happen before the InfluxDB server starts, which reads its certificate and key from the same
    // folder.
    void certificateIsCheckedAgainstTheCaFile()
    {
        // The broker's helper makes an authority, a server certificate it signs, and another.
        MqttTestBroker certificates(m_dir.filePath(QStringLiteral("tls")), MqttTestBroker::Mode::Tls);
        QString error;
        QVERIFY2(certificates.prepare(&error), qPrintable(error));
        InfluxTestServer server(m_dir.filePath(QStringLiteral("https")));
        // Has to precede start(), since the certificate and key go into the configuration the
        // server is started with.
        server.useHttps(m_dir.filePath(QStringLiteral("tls/server.crt")), m_dir.filePath(QStringLiteral("tls/server.key")));
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY2(server.createDatabase(QStringLiteral("lab"), &error), qPrintable(error));
        // Makes sure that the recorders really go through TLS; over plain http the authority given
        // would play no part and the checks below would say nothing.
        QVERIFY(server.writeUrl(QStringLiteral("lab")).startsWith(QStringLiteral("https://")));
        const QStringList arguments = recorderArguments(*m_sim, server.writeUrl(QStringLiteral("lab")), QStringLiteral("rig-s"))
                                      + QStringList{QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--no-file")};

        InfluxRecorder stranger;
        // This authority did not sign the server's certificate, so the connection has to fail
        // before points are sent. The 1 s × 1000 points stay in the spool, as with a refused
        // login.
        stranger.start(arguments + QStringList{QStringLiteral("--ca-file"), certificates.otherCaFile()});
        QTRY_VERIFY_WITH_TIMEOUT(stranger.finished(), kRecordTimeoutMs);
        QCOMPARE(stranger.process().exitCode(), int(RecordExit::NeverPublished));
        QVERIFY2(stranger.errors().contains(QStringLiteral("cannot write to https://")), qPrintable(stranger.errors()));
        QVERIFY2(stranger.errors().contains(QStringLiteral("InfluxDB: 1000 points wait in the spool")),
                 qPrintable(stranger.errors()));
        QCOMPARE(server.count(QStringLiteral("lab"), QStringLiteral("rig-s")), 0);

        InfluxRecorder trusted;
        trusted.start(arguments + QStringList{QStringLiteral("--ca-file"), certificates.caFile()});
        QTRY_VERIFY_WITH_TIMEOUT(trusted.finished(), kRecordTimeoutMs);
        QCOMPARE(trusted.process().exitCode(), int(RecordExit::Done));
        QVERIFY2(!trusted.errors().contains(QStringLiteral("wait in the spool")), qPrintable(trusted.errors()));
        // 1000 points left waiting by the first recorder and 1000 of this one's own.
        QCOMPARE(server.count(QStringLiteral("lab"), QStringLiteral("rig-s")), 2000);
    }
};

// A QCoreApplication is enough: the tests need an event loop for processes and timeouts, but no
// display.
QTEST_GUILESS_MAIN(TestInfluxFaults)
#include "tst_influx_faults.moc"
