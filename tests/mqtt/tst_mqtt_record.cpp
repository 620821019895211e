// korvex4-record --publish as a process against the simulated device and Debian's mosquitto:
// the broker gets exactly the samples of the recording with meta and status, a recorder
// killed outright leaves "offline" (its last will), and two recorders publish side by side;
// a second recorder on a spool in use stops before recording, --ca-file checks the broker,
// and a run that never reached the broker ends with a status of its own.
#include "MqttTestBroker.h"
#include "SmallDisk.h"

#include "MqttConstants.h"

#include "../record/RecordCsv.h"
#include "alarms/EventLog.h"
#include "record/RecordExit.h"
#include "sim/DeviceSimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QRegularExpression>
#include <cmath>
#include <csignal>
#include <memory>

namespace {

// Upper bound for waits that poll: a passing run goes on as soon as the condition holds, and the
// full 30 seconds pass just when messages stay away.
constexpr int kDeliveryTimeoutMs = 30000;

QString urlFor(const QString& aUser, quint16 aPort, const QString& aPrefix)
{
    // The login is joined on outside the text that arg() fills in, so a percent sign in it could
    // not be taken for a placeholder.
    const QString login = aUser.isEmpty() ? QString() : aUser + QLatin1Char('@');
    return QStringLiteral("mqtt://") + login + QStringLiteral("127.0.0.1:%1/%2").arg(aPort).arg(aPrefix);
}

// The recorders of a test keep their spools (one per prefix, below the Data folder) in the
// test's own folder, so that one left by a killed recorder never reaches another run.
QProcessEnvironment environmentIn(const QTemporaryDir& aDir)
{
    // Starts from the caller's environment so that the search path and the like still reach the
    // recorder; HOME alone is replaced. Two recorders given the same folder here share a home, and
    // with the same prefix also a spool, which the spool-in-use test relies on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), aDir.filePath(QStringLiteral("home")));
    return environment;
}

// Consecutive sequences and sample times that only grow: no message lost, nothing twice, in
// order. (A gap in the times is the link's, which the recorder reports on its own.)
void verifyUnbroken(const MqttTestSubscriber::Samples& aSamples)
{
    // The subscriber's own complaint is checked first, as it explains more than a wrong number
    // found later. A check that fails here marks the test as failed but returns from this function
    // alone, so the calling test still runs its next line.
    QVERIFY2(aSamples.problem.isEmpty(), qPrintable(aSamples.problem));
    QVERIFY(!aSamples.sequences.isEmpty());
    // Neighbours are compared: 7, 8, 9 passes, while 7, 9 (one lost) and 7, 7 (one twice) fail.
    // The first number may be anything, because a spool can count on from an earlier run.
    for (qsizetype i = 1; i < aSamples.sequences.size(); ++i)
        QCOMPARE(aSamples.sequences[i], aSamples.sequences[i - 1] + 1);
    // Equal times fail too, so a sample delivered twice under a new sequence number is still
    // noticed. The message gives the position in the list.
    for (qsizetype i = 1; i < aSamples.times.size(); ++i)
        QVERIFY2(aSamples.times[i] > aSamples.times[i - 1], qPrintable(QString::number(i)));
}

} // namespace

// Runs the recorder program named by KORVEX4_RECORD and judges it from outside, by its exit code,
// standard error, files and the messages a subscriber in this process receives. The tests share no
// fixture: each sets up its own folder, broker and simulator, in that order, before it starts a
// recorder. The folder is declared first and therefore removed last, after the objects that use
// it. Where the messages are counted, the subscription must stand before the recorder starts.
class TestMqttRecord : public QObject
{
    Q_OBJECT

private slots:
    // Compares one run from three sides: the live subscriber, a mosquitto_sub started afterwards,
    // and the CSV file. Three seconds at 1000 samples a second make about 3000 rows.
    void recordingAndBrokerHoldTheSameSamples()
    {
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Password);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        const QString prefix = QStringLiteral("lab/rec-file");
        // The test's subscriber logs in as the recorder does.
        MqttTestSubscriber subscriber(QStringLiteral("rec-file"), prefix, broker.port());
        subscriber.setLogin(QLatin1String(MqttTestBroker::kUser), QLatin1String(MqttTestBroker::kPassword));
        QVERIFY(subscriber.start());
        // The recorder must not start before this holds: samples published earlier could miss the
        // subscriber, and the comparison with the file would come up short.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);

        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString passwordFile = dir.filePath(QStringLiteral("password"));
        QFile password(passwordFile);
        QVERIFY(password.open(QIODevice::WriteOnly));
        // The file ends in a line break, as a text editor would leave it, so the login checked
        // below covers that case too.
        password.write(QByteArray(MqttTestBroker::kPassword) + '\n');
        // Closing writes out what QFile still buffers; the recorder, another process, could
        // otherwise read an empty file.
        password.close();

        const QString out = dir.filePath(QStringLiteral("out"));
        QProcess recorder;
        recorder.setProcessEnvironment(environmentIn(dir));
        recorder.start(QStringLiteral(KORVEX4_RECORD),
                       {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"), QStringLiteral("1000"),
                        QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--output"), out,
                        QStringLiteral("--publish"), urlFor(QLatin1String(MqttTestBroker::kUser), broker.port(), prefix),
                        QStringLiteral("--password-file"), passwordFile});
        QVERIFY(recorder.waitForStarted(5000));
        // Polling keeps this thread's event loop turning while the recorder works, which a
        // blocking waitForFinished would not do for the three seconds of the recording.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.state(), QProcess::NotRunning, 30000);
        const QString err = QString::fromLocal8Bit(recorder.readAllStandardError());
        QCOMPARE(recorder.exitCode(), int(RecordExit::Done));
        QVERIFY2(err.contains(QStringLiteral("MQTT: connected to mqtt://korvex@127.0.0.1:")), qPrintable(err));
        QVERIFY(!err.contains(QLatin1String(MqttTestBroker::kPassword)));

        // Retained meta and status, read by mosquitto_sub as any dashboard would.
        QProcess sub;
        // The recorder has ended by now, so whatever arrives here was retained by the broker. -v
        // puts the topic before the payload, -C 2 ends the program after two messages, and -W 10
        // makes it give up after ten seconds, well within the 15 allowed below; a missing message
        // then shows as a wrong count instead of a hang.
        sub.start(QStringLiteral("mosquitto_sub"),
                  {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
                   QStringLiteral("-u"), QLatin1String(MqttTestBroker::kUser), QStringLiteral("-P"),
                   QLatin1String(MqttTestBroker::kPassword), QStringLiteral("-v"), QStringLiteral("-t"),
                   prefix + QStringLiteral("/meta"), QStringLiteral("-t"), prefix + QStringLiteral("/status"),
                   QStringLiteral("-C"), QStringLiteral("2"), QStringLiteral("-W"), QStringLiteral("10")});
        QVERIFY(sub.waitForFinished(15000));
        // Without trimmed() the last line break would yield a third, empty entry. One line per
        // message also requires the meta JSON to hold no line break. No output at all gives one
        // empty entry, which fails the count as well.
        const QList<QByteArray> retained = sub.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(retained.size(), 2);
        QByteArray meta;
        QByteArray status;
        // The two topics may come in either order, so lines are told apart by their topic. The
        // prefix lab/rec-file has 12 characters: the meta payload starts at 12 + 6 = 18, after
        // "/meta ", and the status payload at 12 + 8 = 20, after "/status ".
        for (const QByteArray& line : retained) {
            if (line.startsWith((prefix + QStringLiteral("/meta ")).toUtf8()))
                meta = line.mid(prefix.size() + 6);
            else if (line.startsWith((prefix + QStringLiteral("/status ")).toUtf8()))
                status = line.mid(prefix.size() + 8);
        }
        // An orderly end must leave the same retained status as a crash, or a dashboard would go
        // on showing a finished recorder as online.
        QCOMPARE(status, QByteArray("offline"));
        // A missing or malformed meta becomes an empty object here, so it fails at the rate check,
        // where 0 is compared with 1000.
        const QJsonObject metaObject = QJsonDocument::fromJson(meta).object();
        QCOMPARE(metaObject.value(QStringLiteral("rate")).toInt(), 1000);
        // No --channels was given, so the four channels are the default selection. This check also
        // has to stay ahead of the next one, which takes element 0 of the array.
        QCOMPARE(metaObject.value(QStringLiteral("channels")).toArray().size(), 4);
        QVERIFY(!metaObject.value(QStringLiteral("channels")).toArray()[0].toObject().value(QStringLiteral("name")).toString().isEmpty());
        QCOMPARE(metaObject.value(QStringLiteral("firmware")).toString(), QStringLiteral("4.04"));
        QVERIFY(!metaObject.value(QStringLiteral("version")).toString().isEmpty());
        // Never a meta of a device not yet known.
        for (const MqttTestSubscriber::Message& message : subscriber.messages(prefix + QStringLiteral("/meta")))
            QVERIFY2(message.payload.contains("\"firmware\":\"4.04\""), message.payload.constData());

        // Exactly the rows of the file went to the broker.
        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(out + QLatin1Char('/') + files.first());
        QVERIFY(csv.valid);
        // The recorder's exit does not mean that the subscriber has handled the last messages,
        // hence the wait. The samples are then copied once, so that the checks below look at the
        // same list even if more arrive.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= csv.rows.size(), kDeliveryTimeoutMs);
        const MqttTestSubscriber::Samples got = subscriber.samples();
        verifyUnbroken(got);
        // Up to 100 samples more than the file has are accepted, a tenth of a second at this rate,
        // but not one fewer: with 3000 rows, 3000 to 3100 pass, 2999 and 3101 fail.
        QVERIFY2(got.times.size() >= csv.rows.size() && got.times.size() <= csv.rows.size() + 100,
                 qPrintable(QStringLiteral("%1 published, %2 recorded").arg(got.times.size()).arg(csv.rows.size())));
        sim.stop();
    }

    // Both recorders run without --seconds, so they end by signal alone: the first by SIGKILL, the
    // second later by SIGTERM. The order matters, as the second has to be seen publishing after
    // the first is gone.
    void killedRecorderLeavesOfflineWhileAnotherPublishesOn()
    {
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));

        // Owns what belongs to one device. Members are destroyed from the last to the first, so if
        // a check fails midway the recorder process goes before the subscriber and the simulator
        // it reads from.
        struct Device
        {
            std::unique_ptr<DeviceSimulator> sim;
            std::unique_ptr<MqttTestSubscriber> subscriber;
            std::unique_ptr<QProcess> recorder;
            QString prefix;
        };
        Device devices[2];
        for (int i = 0; i < 2; ++i) {
            Device& device = devices[i];
            // Prefixes count from 1 and links from 0: the first device is lab/korvex-1 on
            // ttyKORVEX0. Distinct prefixes also give the recorders separate spools, although they
            // share a home.
            device.prefix = QStringLiteral("lab/korvex-%1").arg(i + 1);
            DeviceSimulator::Options simOptions;
            simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX%1").arg(i));
            device.sim = std::make_unique<DeviceSimulator>(simOptions);
            QVERIFY(device.sim->start());
            device.subscriber = std::make_unique<MqttTestSubscriber>(device.prefix, device.prefix, broker.port());
            QVERIFY(device.subscriber->start());
            QTRY_VERIFY_WITH_TIMEOUT(device.subscriber->isSubscribed(), 5000);
            device.recorder = std::make_unique<QProcess>();
            device.recorder->setProcessEnvironment(environmentIn(dir));
            device.recorder->start(QStringLiteral(KORVEX4_RECORD),
                                   {QStringLiteral("--port"), device.sim->portPath(), QStringLiteral("--rate"),
                                    QStringLiteral("1000"), QStringLiteral("--no-file"), QStringLiteral("--quiet"),
                                    QStringLiteral("--publish"), urlFor(QString(), broker.port(), device.prefix)});
            QVERIFY(device.recorder->waitForStarted(5000));
        }
        // 2000 samples are about two seconds of recording. Waiting for both devices makes sure
        // that both are publishing before their status is read and one of them is killed.
        for (Device& device : devices)
            QTRY_VERIFY_WITH_TIMEOUT(device.subscriber->samples().times.size() >= 2000, kDeliveryTimeoutMs);
        // Looks at the newest status, since earlier ones stay in the subscriber's list. Before the
        // first message it returns an empty array, which equals neither "online" nor "offline", so
        // a polling check simply tries again.
        const auto lastStatus = [](const Device& aDevice) {
            const QList<MqttTestSubscriber::Message> status = aDevice.subscriber->messages(aDevice.prefix + "/status");
            return status.isEmpty() ? QByteArray() : status.last().payload;
        };
        QCOMPARE(lastStatus(devices[0]), QByteArray("online"));
        QCOMPARE(lastStatus(devices[1]), QByteArray("online"));

        ::kill(pid_t(devices[0].recorder->processId()), SIGKILL);
        // SIGKILL cannot be caught, so the recorder has no chance to publish this itself; the
        // broker does it once it notices the closed connection, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(lastStatus(devices[0]), QByteArray("offline"), 10000);
        // Counted after the first recorder went offline. A further 1000 samples, about a second's
        // worth, show that the second one is still sending and that these are not leftovers from
        // before the kill.
        const qsizetype before = devices[1].subscriber->samples().times.size();
        QTRY_VERIFY_WITH_TIMEOUT(devices[1].subscriber->samples().times.size() > before + 1000, 10000);
        QCOMPARE(lastStatus(devices[1]), QByteArray("online"));

        ::kill(pid_t(devices[1].recorder->processId()), SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(devices[1].recorder->state(), QProcess::NotRunning, 20000);
        // Unlike SIGKILL, SIGTERM is handled as a normal way to stop, so the exit code is that of
        // a completed recording.
        QCOMPARE(devices[1].recorder->exitCode(), int(RecordExit::Done));
        QTRY_COMPARE_WITH_TIMEOUT(lastStatus(devices[1]), QByteArray("offline"), 10000);
        // The killed recorder's stream may stop anywhere, but what did arrive must be without gaps
        // or repeats up to its last message.
        verifyUnbroken(devices[0].subscriber->samples());
        verifyUnbroken(devices[1].subscriber->samples());
        // The result of waitForFinished is ignored because it is false for a process already known
        // to have ended. The simulators stop last, when no recorder reads from them any more.
        for (Device& device : devices) {
            device.recorder->waitForFinished(5000);
            device.sim->stop();
        }
    }

    // Same home and same prefix mean the same spool. The second recorder gets an output folder,
    // unlike the first, so that a file there would betray a recording begun before the spool was
    // checked.
    void secondRecorderOnASpoolInUseStopsBeforeRecording()
    {
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString url = urlFor(QString(), broker.port(), QStringLiteral("lab/shared"));

        QProcess first;
        first.setProcessEnvironment(environmentIn(dir));
        // Runs without --seconds, to hold the spool until it is told to stop, and without --quiet,
        // because its progress lines are waited for at the end.
        first.start(QStringLiteral(KORVEX4_RECORD), {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--no-file"),
                                                     QStringLiteral("--publish"), url});
        QVERIFY(first.waitForStarted(5000));
        QByteArray firstErr;
        // Each read empties the process's buffer and the condition is evaluated many times, so the
        // text is collected: "MQTT: conn" in one read and "ected to " in the next still match. The
        // second recorder starts after this point, when the first is known to have its spool open.
        QTRY_VERIFY_WITH_TIMEOUT((firstErr += first.readAllStandardError()).contains("MQTT: connected to "), 15000);

        const QString out = dir.filePath(QStringLiteral("out"));
        QProcess second;
        second.setProcessEnvironment(environmentIn(dir));
        second.start(QStringLiteral(KORVEX4_RECORD), {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--output"),
                                                      out, QStringLiteral("--publish"), url});
        QVERIFY(second.waitForFinished(15000));
        const QString err = QString::fromLocal8Bit(second.readAllStandardError());
        QCOMPARE(second.exitCode(), int(RecordExit::SpoolInUse));
        // The message has to name the process that holds the spool. The first recorder must still
        // be running here, as processId() returns 0 once a process has ended.
        QVERIFY2(err.contains(QStringLiteral("is in use by another program (process %1)").arg(first.processId()))
                     && err.contains(QStringLiteral("nothing was recorded or kept")),
                 qPrintable(err));
        // A run that stops at the spool has no samples to keep, so the notice about samples
        // waiting there would mislead the user.
        QVERIFY2(!err.contains(QStringLiteral("kept in the spool")), qPrintable(err));
        QVERIFY(RecordCsv::files(out).isEmpty());

        // Once recording (its progress lines come), the first one ends as it should.
        QTRY_VERIFY_WITH_TIMEOUT((firstErr += first.readAllStandardError()).contains(" samples "), 15000);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        // The refused second recorder must not have disturbed the first, which still ends as a
        // normal recording.
        QCOMPARE(first.exitCode(), int(RecordExit::Done));
        sim.stop();
    }

    // Supplies the rows for the test of the same name. The expected texts stop before the parts
    // that vary: the port after "localhost:" and the TLS library's own words after "TLS: ".
    void caFileAndABrokerNeverReached_data()
    {
        QTest::addColumn<bool>("ownAuthority");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("the broker's authority") << true << int(RecordExit::Done) << "MQTT: connected to mqtts://korvex@localhost:";
        QTest::newRow("another authority") << false << int(RecordExit::NeverPublished)
                                           << "korvex4-record: the broker was never reached: Reconnecting: TLS: ";
    }

    void caFileAndABrokerNeverReached()
    {
        QFETCH(bool, ownAuthority);
        QFETCH(int, status);
        QFETCH(QString, says);
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Tls);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        const QString prefix = ownAuthority ? QStringLiteral("lab/tls-own") : QStringLiteral("lab/tls-other");
        QProcess recorder;
        QProcessEnvironment environment = environmentIn(dir);
        // The password goes through the environment here, where the first test uses a file.
        // insert() replaces a value that the developer's own shell may have set.
        environment.insert(QStringLiteral("KORVEX4_MQTT_PASSWORD"), QLatin1String(MqttTestBroker::kPassword));
        recorder.setProcessEnvironment(environment);
        recorder.start(QStringLiteral(KORVEX4_RECORD),
                       {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--seconds"), QStringLiteral("2"),
                        QStringLiteral("--no-file"), QStringLiteral("--publish"),
                        QStringLiteral("mqtts://%1@localhost:%2/%3").arg(QLatin1String(MqttTestBroker::kUser)).arg(broker.port()).arg(prefix),
                        QStringLiteral("--ca-file"), ownAuthority ? broker.caFile() : broker.otherCaFile()});
        QVERIFY(recorder.waitForStarted(5000));
        // In the second row the broker is never reached, yet the recorder has to end by itself
        // after its two seconds and not go on reconnecting for ever.
        QVERIFY(recorder.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(recorder.readAllStandardError());
        QCOMPARE(recorder.exitCode(), status);
        QVERIFY2(err.contains(says), qPrintable(err));
        // Ties the failure to the certificate: a refused connection or a timeout would leave the
        // broker unreached as well, but without this text.
        if (!ownAuthority)
            QVERIFY2(err.contains(QStringLiteral("certificate verify failed")), qPrintable(err));
        sim.stop();
    }

    // The spool's disk (here the recorder's home) has less free than the recording's reserve:
    // nothing is kept, and standard error says how many samples were lost and why.
    void recorderSaysHowManySamplesTheSpoolLost()
    {
        QTemporaryDir dir;
        // Mounted at the very folder that environmentIn() names as HOME, which is how the
        // recorder's spool comes to lie on it. It must be in place before the recorder starts.
        SmallDisk disk(dir.filePath(QStringLiteral("home")), MqttConstants::kSpoolDiskReserveBytes + 4 * 1024 * 1024);
        if (!disk.isMounted())
            QSKIP("mounting a memory file system needs root (as in CI)");
        // Leaves half the reserve free. The spool could still write there, so the loss comes from
        // its own rule and not from a disk that is really full.
        QVERIFY(disk.fill(MqttConstants::kSpoolDiskReserveBytes / 2));
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());

        QProcess recorder;
        recorder.setProcessEnvironment(environmentIn(dir));
        recorder.start(QStringLiteral(KORVEX4_RECORD),
                       {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"), QStringLiteral("1000"),
                        QStringLiteral("--seconds"), QStringLiteral("2"), QStringLiteral("--no-file"),
                        QStringLiteral("--quiet"), QStringLiteral("--publish"),
                        urlFor(QString(), broker.port(), QStringLiteral("lab/small-disk"))});
        QVERIFY(recorder.waitForStarted(5000));
        QVERIFY(recorder.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(recorder.readAllStandardError());
        // Losing samples for want of space does not count as a failed run: the status stays Done,
        // and the loss is told on standard error alone.
        QCOMPARE(recorder.exitCode(), int(RecordExit::Done));
        // The first number is the count of one report, the captured one the total: "500 samples
        // lost (...); 2000 lost in all" yields 2000. The closing line break and $ require this to
        // be the last line of the output, so a later report with a higher total cannot be
        // overlooked.
        const QRegularExpression line(QStringLiteral("korvex4-record: MQTT: \\d+ samples lost \\(the disk holding "
                                                     ".* is nearly full: its last 20 MB are kept for the recording\\); "
                                                     "(\\d+) lost in all\n$"));
        const QRegularExpressionMatch match = line.match(err);
        QVERIFY2(match.hasMatch(), qPrintable(err));
        // Two seconds at 1000/s, all of them lost.
        QVERIFY2(match.captured(1).toInt() >= 1900, qPrintable(err));
        sim.stop();
    }

    // An alarm raised and cleared on the simulated samples: the same two events in the events
    // file and on <prefix>/events, numbered one after the other (the spool keeps counting from
    // an earlier run of the prefix), and <prefix>/alarms (retained) saying what is raised now.
    void alarmEventsReachTheBroker()
    {
        QTemporaryDir dir;
        MqttTestBroker broker(dir.filePath(QStringLiteral("broker")), MqttTestBroker::Mode::Anonymous);
        QString error;
        QVERIFY2(broker.prepare(&error), qPrintable(error));
        QVERIFY2(broker.start(&error), qPrintable(error));
        const QString prefix = QStringLiteral("lab/alarms");
        MqttTestSubscriber subscriber(QStringLiteral("alarms"), prefix, broker.port());
        QVERIFY(subscriber.start());
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.isSubscribed(), 5000);

        DeviceSimulator::Options simOptions;
        simOptions.linkPath = dir.filePath(QStringLiteral("ttyKORVEX0"));
        DeviceSimulator sim(simOptions);
        QVERIFY(sim.start());
        // Set before the recorder starts and below the limit of 0.9, so that the run begins with
        // no alarm raised.
        sim.setChannelLevel(1, 0.5f);
        const QString out = dir.filePath(QStringLiteral("out"));
        QProcess recorder;
        recorder.setProcessEnvironment(environmentIn(dir));
        recorder.start(QStringLiteral(KORVEX4_RECORD),
                       {QStringLiteral("--port"), sim.portPath(), QStringLiteral("--rate"), QStringLiteral("100"),
                        QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--channels"), QStringLiteral("1"),
                        QStringLiteral("--output"), out, QStringLiteral("--quiet"), QStringLiteral("--alarm"),
                        QStringLiteral("1 > 0.9 for 50ms"), QStringLiteral("--publish"),
                        urlFor(QString(), broker.port(), prefix)});
        QVERIFY(recorder.waitForStarted(5000));
        // 50 samples are half a second at this rate. The level is changed after that, so the alarm
        // has a quiet stretch before it.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.samples().times.size() >= 50, kDeliveryTimeoutMs);
        sim.setChannelLevel(1, 1.5f);
        // Lowering the level before the event has come could end the excess within the 50 ms (five
        // samples) the rule asks for, and nothing would be raised. Raising and clearing must both
        // fit into the three seconds of the recording.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.messages(prefix + QStringLiteral("/events")).size() >= 1, kDeliveryTimeoutMs);
        sim.setChannelLevel(1, 0.5f);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.state(), QProcess::NotRunning, 30000);
        QCOMPARE(recorder.exitCode(), int(RecordExit::Done));

        // Picks the first part of the recording, from whose path the name of the events file is
        // derived.
        const QStringList files = RecordCsv::files(out).filter(QRegularExpression(QStringLiteral("_Save_part_0\\.csv$")));
        QCOMPARE(files.size(), 1);
        QFile eventsFile(EventLog::pathFor(out + QLatin1Char('/') + files.first()));
        QVERIFY(eventsFile.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(eventsFile.readAll().mid(3)).split('\n', Qt::SkipEmptyParts);
        // One heading and two events, which is why event i is compared with line i + 1 below.
        QCOMPARE(lines.size(), 3);

        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(prefix + QStringLiteral("/events")).size(), 2, kDeliveryTimeoutMs);
        const QList<MqttTestSubscriber::Message> events = subscriber.messages(prefix + QStringLiteral("/events"));
        const char* kinds[] = {"alarm raised", "alarm cleared"};
        // The starting number is read, not assumed. A missing field gives 0, which the next check
        // refuses.
        const qint64 first = QJsonDocument::fromJson(events[0].payload).object().value(QStringLiteral("sequence")).toInteger();
        QVERIFY(first >= 1);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!events[i].retained);
            const QJsonObject event = QJsonDocument::fromJson(events[i].payload).object();
            QCOMPARE(event.value(QStringLiteral("sequence")).toInteger(), first + i);
            QCOMPARE(event.value(QStringLiteral("event")).toString(), QLatin1String(kinds[i]));
            QCOMPARE(event.value(QStringLiteral("channel")).toInt(), 1);
            QCOMPARE(event.value(QStringLiteral("text")).toString(), QStringLiteral("1 > 0.9 for 50ms"));
            // Both events carry 1.5, the cleared one too, although the level is back at 0.5 by
            // then.
            QCOMPARE(event.value(QStringLiteral("value")).toDouble(), 1.5);
            // The same time as the file's line, to the millisecond.
            const QDateTime fileTime = QDateTime::fromString(lines[i + 1].section(';', 0, 0), Qt::ISODateWithMs);
            // The message has seconds with a fraction, the file milliseconds. The product may come
            // out just below the whole number, such as 122.9999 for 123, so it is rounded and not
            // cut off.
            QCOMPARE(qint64(std::llround(event.value(QStringLiteral("time")).toDouble() * 1000.0)),
                     fileTime.toMSecsSinceEpoch());
        }

        // The alarms topic went from none to the raised alarm and back to none.
        QStringList alarms;
        // Reduces each payload to the rule of its first entry, which is enough with a single
        // --alarm on the command line.
        for (const MqttTestSubscriber::Message& message : subscriber.messages(prefix + QStringLiteral("/alarms"))) {
            const QJsonArray raised = QJsonDocument::fromJson(message.payload).array();
            alarms.append(raised.isEmpty() ? QStringLiteral("none")
                                           : raised[0].toObject().value(QStringLiteral("rule")).toString());
        }
        // The whole list is compared, so a repeated or additional message fails as well as a
        // missing one.
        QCOMPARE(alarms, (QStringList{"none", "1 > 0.9 for 50ms", "none"}));

        // Retained: a dashboard that comes later learns that nothing is raised.
        QProcess sub;
        sub.start(QStringLiteral("mosquitto_sub"),
                  {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker.port()),
                   QStringLiteral("-t"), prefix + QStringLiteral("/alarms"), QStringLiteral("-C"), QStringLiteral("1"),
                   QStringLiteral("-W"), QStringLiteral("10")});
        QVERIFY(sub.waitForFinished(15000));
        // No alarm is sent as an empty JSON array and not as an empty payload, which in MQTT would
        // delete the retained message and leave a later dashboard with nothing.
        QCOMPARE(sub.readAllStandardOutput().trimmed(), QByteArray("[]"));
        sim.stop();
    }
};

// Runs without a display, but with the event loop that the polling checks need. The include after
// it brings in the generated code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TestMqttRecord)
#include "tst_mqtt_record.moc"
