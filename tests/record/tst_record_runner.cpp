// The console recorder's runner on the real session controller against the simulated device:
// what it records, what it uploads, how it ends, and a pulled cable.
#include "RecordCsv.h"
#include "RecorderBench.h"

#include "link/DeviceSeeker.h"
#include "link/LinkTiming.h"
#include "link/serial_port.h"
#include "platform/AppPaths.h"
#include "record/RecordRunner.h"
#include "session/MainWindow.h"
#include "session/SessionTiming.h"
#include "settings/SettingsManager.h"
#include "sim/DeviceSimulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The cases of the exitStatus table. They travel through the table as int and are cast back in the
// test, so the type needs no registration with Qt's meta-type system.
enum class Setup {
    NoDevice,
    Unopenable,
    RefusedBlock,
    SilentDevice,
    OutputIsAFile,
    MissingConfig,
    CsvAsConfig,
    EmptyConfig,
    ConfigValueOutOfRange,
    ConfigNumberNotANumber,
    ConfigNameTooLong,
};

// The wrong configuration files and their contents.
QByteArray wrongConfigContent(Setup setup)
{
    // Each non-empty content is wrong in one way only, so the message expected for it can name a
    // single cause.
    switch (setup) {
    case Setup::CsvAsConfig:
        // The start of a recording, an easy file to pick by mistake: readable text, but without
        // any settings key.
        return "Time;Sample;Channel 1 [V]\n2026-01-01T00:00:00.000;1;0.5\n";
    case Setup::ConfigValueOutOfRange:
        // Only the first value is wrong; the valid second key makes sure the file is recognised as
        // a configuration and refused for its value.
        return "[integer]\nain_type_1=9\nain_enable_1=true\n";
    case Setup::ConfigNumberNotANumber:
        return "[integer]\nain_enable_1=true\n[float]\nxmin_range_1=zero\n";
    case Setup::ConfigNameTooLong:
        // The name has 33 characters where 10 are allowed.
        return "[float]\nan_in1_name=A name far too long for a channel\n";
    default:
        // Empty on purpose for EmptyConfig. The setups that write no file also end here, which is
        // why exitStatus() has to test for EmptyConfig by name.
        return QByteArray();
    }
}

using Bench = RecorderBench;

// The text of channel name field n (1..4) of a configuration block.
QString blockName(const QByteArray& block, int channel)
{
    // The fields start at byte 860 and take 20 bytes each, which is 10 UTF-16 units. Channel 3,
    // for example, begins at 860 + 2 * 20 = 900.
    const QByteArray field = block.mid(860 + (channel - 1) * 20, 20);
    // The explicit length, 20 / 2 = 10 units, keeps the conversion inside the field even when a
    // name fills it and no terminating zero follows. The price is that the padding zeros become
    // part of the text and are removed below.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(field.constData()), field.size() / 2);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// The window's settings file as it is now: its bytes, or a null array when there is none.
QByteArray settingsFileNow()
{
    QFile file(AppPaths::settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRecordRunner : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test and each table row. Some tests shorten the timings for the whole
    // process, and without this reset their values would carry over to the tests after them.
    void init()
    {
        SessionTiming::setForTesting(SessionTiming());
        LinkTiming::setForTesting(LinkTiming());
    }

    void fiveSecondsAtFullRateAreOneFileWithOneRowPerSample()
    {
        Bench bench;
        QVERIFY(bench.started());
        // Taken before the run for the comparison at the end: recording must not write into the
        // window's own settings.
        const QByteArray settingsBefore = settingsFileNow();
        RecordOptions options;
        options.rateHz = 1000;
        options.seconds = 5;
        options.notes = QStringLiteral("five seconds");
        QVERIFY(bench.run(options, 60000));
        QCOMPARE(bench.runner().exitStatus(), RecordExit::Done);

        const QString out = bench.folder(QStringLiteral("out"));
        const QStringList files = RecordCsv::files(out);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().endsWith(QStringLiteral("_Save_part_0.csv")));
        const QString path = out + QLatin1Char('/') + files.first();
        QCOMPARE(bench.outputs().last(), QDir::toNativeSeparators(path));

        const RecordCsv csv = RecordCsv::read(path);
        QVERIFY(csv.valid);
        QVERIFY(csv.startsWithBom);
        QVERIFY(csv.endsWithLineFeed);
        QVERIFY(csv.header[0].startsWith(QStringLiteral("Save time: ")));
        QCOMPARE(csv.header[1], QStringLiteral("Notes: five seconds"));
        QCOMPARE(csv.header[3], QStringLiteral("Time;Sample;Channel 1 [V];Channel 2 [V];Channel 3 [V];Channel 4 [V]"));
        // 1000 samples a second for 5 seconds. The count is exact, so both a lost sample and one
        // row too many at the end fail the test.
        QCOMPARE(csv.rows.size(), 5000);
        QCOMPARE(bench.runner().recordedSamples(), qint64(5000));
        QCOMPARE(csv.firstBrokenRow(1), -1);
        QCOMPARE(csv.rows.first().section(QLatin1Char(';'), 1, 1), QStringLiteral("0.000"));
        // The sample column counts seconds from 0.000, so the last of 5000 rows at 1 ms is 4.999
        // and not 5.000.
        QCOMPARE(csv.rows.last().section(QLatin1Char(';'), 1, 1), QStringLiteral("4.999"));
        // All four channels are enabled on the device, so all four are recorded.
        for (int field = 2; field < 6; ++field)
            QVERIFY(!csv.rows.last().section(QLatin1Char(';'), field, field).isEmpty());

        // One progress line a second, naming the file and its part.
        const QStringList progress = bench.errors().filter(QStringLiteral("/s  ") + QDir::toNativeSeparators(path));
        // Five seconds give about five lines; four are enough because the last one may coincide
        // with the end.
        QVERIFY2(progress.size() >= 4, qPrintable(bench.errorText()));
        QVERIFY(progress.last().endsWith(QStringLiteral("part 0")));
        QVERIFY(bench.errors().filter(QStringLiteral("korvex4-record:")).isEmpty());

        // The device is stopped and the port given back; the window's settings file is untouched.
        QTRY_VERIFY(!bench.sim().isStreaming());
        QTRY_VERIFY(!bench.sim().isClientOpen());
        QCOMPARE(settingsFileNow(), settingsBefore);
    }

    void configFileIsUploadedAndHeldByTheDevice()
    {
        Bench bench;
        QVERIFY(bench.started());
        // A settings file of the window's own, made here only when there is none.
        const bool madeSettings = !QFile::exists(AppPaths::settingsFile());
        if (madeSettings) {
            SettingsManager window(AppPaths::settingsFile());
            window.setAn_in_name(1, QStringLiteral("Window 1"));
            window.saveSettings();
        }
        const QByteArray settingsBefore = settingsFileNow();
        // Two empty arrays would compare equal at the end and hide a change, so there must be real
        // content to compare.
        QVERIFY(!settingsBefore.isEmpty());
        const QString config = bench.folder(QStringLiteral("bench.ini"));
        {
            // Works on a scratch file of its own, so the setters never touch the window's
            // settings; saveToFile() then writes the configuration under test. The block ends the
            // object's life before the recorder reads that file.
            SettingsManager file(bench.folder(QStringLiteral("scratch.ini")));
            for (int ch = 1; ch <= 4; ++ch) {
                file.setAin_enable(ch, ch != 3);
                file.setAn_in_name(ch, QStringLiteral("Probe %1").arg(ch));
                file.setAn_in_unit(ch, QStringLiteral("mV"));
            }
            file.setFreq_sel(3); // 100/s
            file.saveToFile(config, QSettings::IniFormat);
        }

        // Rate and channels are left unset on purpose, so that they have to come from the
        // configuration file.
        RecordOptions options;
        options.configFile = config;
        options.seconds = 1;
        // Quiet drops the progress lines, so that the list of console errors can be required to be
        // empty.
        options.quiet = true;
        QVERIFY(bench.run(options, 60000));
        QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errorText()));
        QVERIFY(bench.errors().isEmpty());

        const QByteArray block = bench.sim().configBlock();
        for (int ch = 1; ch <= 4; ++ch)
            QCOMPARE(blockName(block, ch), QStringLiteral("Probe %1").arg(ch));
        // One bit per channel, channel 1 lowest: 1 + 2 + 8 = 0x0B, with the bit of value 4 for
        // channel 3 clear.
        QCOMPARE(quint8(block.at(60 * 4)), quint8(0x0B)); // channels 1, 2 and 4 enabled

        // The file's rate and its enabled channels are the recording's defaults.
        const QStringList files = RecordCsv::files(bench.folder(QStringLiteral("out")));
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(bench.folder(QStringLiteral("out/")) + files.first());
        // The header names all four channels, the disabled one too. The columns keep their places
        // whatever is recorded.
        QCOMPARE(csv.header[3], QStringLiteral("Time;Sample;Probe 1 [mV];Probe 2 [mV];Probe 3 [mV];Probe 4 [mV]"));
        // 100 rows from one second show that the rate of the file was used.
        QCOMPARE(csv.rows.size(), 100);
        QCOMPARE(csv.firstBrokenRow(10), -1);
        // Channel 3 is disabled in the file, so it is not recorded.
        const QStringList fields = csv.rows.first().split(QLatin1Char(';'));
        // Fields 0 and 1 are the time and the sample, so channel n stands in field n + 1; the
        // empty field 4 is channel 3.
        QVERIFY(!fields[2].isEmpty() && !fields[3].isEmpty() && fields[4].isEmpty() && !fields[5].isEmpty());
        // What was uploaded stays in the recorder: the window's settings are as they were.
        QCOMPARE(settingsFileNow(), settingsBefore);
        // Removes only the file made above; one that was there before belongs to the user of the
        // machine.
        if (madeSettings)
            QFile::remove(AppPaths::settingsFile());
    }

    void exitStatus_data()
    {
        // Each row names a setup, the status it must end with and the beginning of its one error
        // line. Only the beginning is compared, because paths or a reason from the system may
        // follow.
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        QTest::newRow("no device") << int(Setup::NoDevice) << int(RecordExit::NoDevice)
                                   << QStringLiteral("korvex4-record: no device at ");
        QTest::newRow("port cannot be opened") << int(Setup::Unopenable) << int(RecordExit::NoDevice)
                                               << QStringLiteral("korvex4-record: cannot open the port ");
        QTest::newRow("configuration block refused")
            << int(Setup::RefusedBlock) << int(RecordExit::DeviceSilent)
            << QStringLiteral("korvex4-record: Device configuration could not be read. Displayed settings may be "
                              "incomplete");
        QTest::newRow("device does not answer")
            << int(Setup::SilentDevice) << int(RecordExit::DeviceSilent)
            << QStringLiteral("korvex4-record: Device does not respond. Please restart your device and try again.");
        QTest::newRow("output folder cannot be made") << int(Setup::OutputIsAFile) << int(RecordExit::WriteFailed)
                                                      << QStringLiteral("korvex4-record: cannot create the output folder ");
        QTest::newRow("configuration file missing") << int(Setup::MissingConfig) << int(RecordExit::Usage)
                                                    << QStringLiteral("korvex4-record: cannot read the configuration file ");
        // The %1 stays open here, since the folder of the file is known only once exitStatus() has
        // made its bench.
        const QString notConfig = QStringLiteral("korvex4-record: %1 is not a configuration file: ");
        QTest::newRow("recording given as configuration")
            << int(Setup::CsvAsConfig) << int(RecordExit::Usage) << notConfig + "it holds none of the settings";
        QTest::newRow("empty configuration file")
            << int(Setup::EmptyConfig) << int(RecordExit::Usage) << notConfig + "it holds none of the settings";
        QTest::newRow("configuration value out of range")
            << int(Setup::ConfigValueOutOfRange) << int(RecordExit::Usage)
            << notConfig + "ain_type_1=9 is not a valid value";
        QTest::newRow("configuration number that is no number")
            << int(Setup::ConfigNumberNotANumber) << int(RecordExit::Usage)
            << notConfig + "xmin_range_1=zero is not a valid value";
        QTest::newRow("configuration name too long")
            << int(Setup::ConfigNameTooLong) << int(RecordExit::Usage)
            << notConfig + "an_in1_name is longer than 10 characters";
    }

    void exitStatus()
    {
        QFETCH(int, setup);
        QFETCH(int, status);
        QFETCH(QString, error);

        SessionTiming timing;
        // Shortens the wait for the configuration to 400 ms, so the rows with a faulty device end
        // soon. It is set before the bench creates its window.
        timing.configDeadlineMs = 400;
        SessionTiming::setForTesting(timing);

        // Only the row without a device gets a bench without a simulator, and bench.sim() must not
        // be called for it. The uses of it below are all tied to setups that have one.
        Bench bench(Setup(setup) != Setup::NoDevice);
        QVERIFY(bench.started());
        RecordOptions options;
        options.seconds = 1;
        switch (Setup(setup)) {
        case Setup::Unopenable:
            bench.sim().setUnopenable(true);
            break;
        case Setup::RefusedBlock:
            bench.sim().setConfigFault(DeviceSimulator::ConfigFault::BadVersionSlot, -1);
            break;
        case Setup::SilentDevice:
            bench.sim().setConfigFault(DeviceSimulator::ConfigFault::SilentRequests, -1);
            break;
        case Setup::OutputIsAFile: {
            // A plain file stands where the parent folder would have to be, so "taken/out" cannot
            // be created. Unlike a folder without write permission, this also fails for root.
            QFile blocker(bench.folder(QStringLiteral("taken")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            options.outputFolder = blocker.fileName() + QStringLiteral("/out");
            break;
        }
        case Setup::MissingConfig:
            // The name is never created, so reading it must fail.
            options.configFile = bench.folder(QStringLiteral("missing.ini"));
            break;
        case Setup::CsvAsConfig:
        case Setup::EmptyConfig:
        case Setup::ConfigValueOutOfRange:
        case Setup::ConfigNumberNotANumber:
        case Setup::ConfigNameTooLong: {
            // The file object lives only in this case block. Its end closes the file and flushes
            // the content, before the recorder reads it further down.
            QFile config(bench.folder(QStringLiteral("wrong.ini")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(wrongConfigContent(Setup(setup)));
            options.configFile = config.fileName();
            // Fills the %1 of the expected text with the path as the recorder prints it.
            error = error.arg(QDir::toNativeSeparators(config.fileName()));
            break;
        }
        case Setup::NoDevice:
            break;
        }

        // True for the five setups that write a file. EmptyConfig is named separately because its
        // content is as empty as that of the setups without one.
        const bool wrongConfig = !wrongConfigContent(Setup(setup)).isEmpty() || Setup(setup) == Setup::EmptyConfig;
        // The spy is made only for wrong configuration files. These setups always have a
        // simulator, whereas the one without a device has nothing to watch.
        std::unique_ptr<QSignalSpy> clientOpened;
        if (wrongConfig)
            clientOpened = std::make_unique<QSignalSpy>(&bench.sim(), &DeviceSimulator::clientOpenChanged);
        QVERIFY(bench.run(options, 60000));
        QCOMPARE(int(bench.runner().exitStatus()), status);
        const QStringList lines = bench.errors().filter(QStringLiteral("korvex4-record: "));
        // Exactly one line with the program's name: a failure must not be reported a second time
        // while the recorder shuts down.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(error), qPrintable(lines.first()));
        QVERIFY(bench.outputs().isEmpty());
        // A missing file is treated as a mistake in the command line and the usage follows. A file
        // that exists but is wrong gets its single line only, as checked below.
        if (Setup(setup) == Setup::MissingConfig)
            QVERIFY(bench.errorText().contains(QStringLiteral("usage: korvex4-record")));
        if (Setup(setup) == Setup::RefusedBlock)
            QTRY_VERIFY(!bench.sim().isClientOpen());
        // A wrong configuration file is refused in one line before the port is opened.
        if (wrongConfig) {
            QCOMPARE(bench.errors().size(), 1);
            // Neither an opened port nor a received command: the device cannot have been changed
            // by a file that was refused.
            QCOMPARE(clientOpened->count(), 0);
            QCOMPARE(bench.sim().counters().commandsReceived, quint64(0));
        }
    }

    void numbersNoDeviceFieldHoldsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        for (const char* value : {"nan", "inf", "-inf", "1e300", "-1e30"}) {
            QTest::addRow("gauge factor %s", value) << QByteArray("integer") << QByteArray("gauge_1") << QByteArray(value);
            QTest::addRow("shunt resistor %s", value) << QByteArray("float") << QByteArray("resistor_4") << QByteArray(value);
        }
    }

    // Refused with status 2 and the setting's name before the port is even opened.
    void numbersNoDeviceFieldHoldsAreRefused()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        Bench bench;
        QVERIFY(bench.started());
        QFile config(bench.folder(QStringLiteral("bad-number.ini")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[integer]\nain_enable_1=true\n[" + section + "]\n" + key + "=" + value + "\n");
        config.close();
        QSignalSpy clientOpened(&bench.sim(), &DeviceSimulator::clientOpenChanged);
        RecordOptions options;
        options.configFile = config.fileName();
        options.seconds = 1;
        QVERIFY(bench.run(options, 20000));
        QCOMPARE(bench.runner().exitStatus(), RecordExit::Usage);
        QCOMPARE(bench.errors().size(), 1);
        const QString expected = QStringLiteral("korvex4-record: %1 is not a configuration file: %2=%3 is not a number "
                                                "the device can hold")
                                     .arg(QDir::toNativeSeparators(config.fileName()), QString::fromLatin1(key),
                                          QString::fromLatin1(value));
        QVERIFY2(bench.errors().first().startsWith(expected), qPrintable(bench.errors().first()));
        QCOMPARE(clientOpened.count(), 0);
        QCOMPARE(bench.sim().counters().commandsReceived, quint64(0));
    }

    // A channel the device has switched off cannot be recorded: a usage error, and no file.
    void channelOffOnTheDeviceIsAUsageError()
    {
        Bench bench;
        QVERIFY(bench.started());
        const QString config = bench.folder(QStringLiteral("three-off.ini"));
        {
            // Switches channel 3 off by way of a configuration file, which the recorder uploads
            // before it compares the channels asked for with those enabled.
            SettingsManager file(bench.folder(QStringLiteral("scratch.ini")));
            for (int ch = 1; ch <= 4; ++ch)
                file.setAin_enable(ch, ch != 3);
            file.saveToFile(config, QSettings::IniFormat);
        }
        RecordOptions options;
        options.configFile = config;
        // Channel 1 is on and channel 3 is off. One missing channel is enough to refuse the
        // recording, and the message names only that one.
        options.channels = std::array<bool, 4>{true, false, true, false};
        options.seconds = 1;
        QVERIFY(bench.run(options, 60000));
        QCOMPARE(bench.runner().exitStatus(), RecordExit::Usage);
        QCOMPARE(bench.errors(), QStringList{QStringLiteral(
                                     "korvex4-record: --channels names channel 3, which the device has switched off "
                                     "(on: 1, 2, 4)")});
        // The refusal comes before a file is made, so no empty recording is left behind.
        QVERIFY(RecordCsv::files(bench.folder(QStringLiteral("out"))).isEmpty());
        QVERIFY(bench.outputs().isEmpty());
    }

    // Stopped while connecting: nothing was recorded and the status says so; asked again while
    // closing, it ends at once.
    void stopBeforeTheRecordingAndStopWhileClosing()
    {
        Bench bench;
        QVERIFY(bench.started());
        RecordOptions options;
        options.quiet = true;
        bench.begin(options);
        QSignalSpy finished(&bench.runner(), &RecordRunner::finished);
        // Follows begin() without a return to the event loop, so no sample can have been recorded
        // yet. The end is again reported from the loop, after the spy is in place.
        bench.runner().requestStop();
        QVERIFY(finished.wait(30000));
        QCOMPARE(bench.runner().exitStatus(), RecordExit::Interrupted);
        QCOMPARE(bench.errors(), QStringList{QStringLiteral(
                                     "korvex4-record: stopped before the recording began; nothing was recorded")});

        Bench second;
        QVERIFY(second.started());
        // The options are used again, still quiet, now with a slower rate. Each bench has its own
        // folder, so the files of the two runs cannot mix.
        options.rateHz = 100;
        second.begin(options);
        QSignalSpy secondFinished(&second.runner(), &RecordRunner::finished);
        // About one second of data, so the file that the first stop closes has rows in it.
        QTRY_VERIFY_WITH_TIMEOUT(second.runner().recordedSamples() >= 100, 15000);
        second.runner().requestStop();
        // The first stop only begins the closing; the end would be reported later from the event
        // loop. No events are processed up to the second stop, so the runner is still closing when
        // it comes.
        QCOMPARE(secondFinished.count(), 0);
        second.runner().requestStop();
        // Reported at once, before the device is stopped.
        QCOMPARE(secondFinished.count(), 1);
        QCOMPARE(second.runner().exitStatus(), RecordExit::Interrupted);
        const QStringList files = RecordCsv::files(second.folder(QStringLiteral("out")));
        QCOMPARE(files.size(), 1);
        // The path is printed once, although stop was asked for twice.
        QCOMPARE(second.outputs().size(), 1);
        const RecordCsv csv = RecordCsv::read(second.folder(QStringLiteral("out/")) + files.first());
        QVERIFY(csv.endsWithLineFeed);
        // Even with the hurried end, each sample counted by the runner is in the file.
        QCOMPARE(csv.rows.size(), int(second.runner().recordedSamples()));
        QCOMPARE(csv.firstBrokenRow(10), -1);
    }

    void portThatCannotBeOpenedIsReportedWithTheSystemsReason()
    {
        Bench bench;
        QVERIFY(bench.started());
        // The port path exists but opening it fails, which separates this from the case of no
        // device: the status is the same, the message is not.
        bench.sim().setUnopenable(true);
        RecordOptions options;
        options.seconds = 1;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(bench.run(options, 30000));
        QCOMPARE(bench.runner().exitStatus(), RecordExit::NoDevice);
        const QString expected = QStringLiteral("korvex4-record: cannot open the port %1: ").arg(bench.sim().portPath());
        QVERIFY2(bench.errors().first().startsWith(expected), qPrintable(bench.errors().first()));
        // The expected text ends with a colon and a space. Something must follow it, but the
        // wording belongs to the system, so only its presence is checked.
        QVERIFY(bench.errors().first().size() > expected.size());
    }

    void threeSecondUnplugIsSurvivedInTheSameFile()
    {
        LinkTiming link;
        // Keeps the waits between reopen attempts at 300 to 600 ms, short against the 3 seconds of
        // the unplug, so the link is back well before the 10 seconds are over. Set before the
        // bench creates its window.
        link.reopenBackoffMs = 300;
        link.reopenBackoffMaxMs = 600;
        LinkTiming::setForTesting(link);

        Bench bench;
        QVERIFY(bench.started());
        RecordOptions options;
        options.rateHz = 100;
        // The time of the unplug counts for nothing: 10 s of rows, with the gap in the file.
        options.seconds = 10;
        options.quiet = true;
        bench.begin(options);
        QSignalSpy finished(&bench.runner(), &RecordRunner::finished);
        QTRY_VERIFY_WITH_TIMEOUT(bench.runner().recordedSamples() >= 100, 15000);
        // Attached while the recording already runs, so its start is not counted. A recording that
        // was stopped and started again would give more than the single change expected below.
        QSignalSpy recordingChanges(&bench.window(), &MainWindow::isRecordingInProgressChanged);

        bench.sim().unplug(3);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.window().isDeviceConnected(), 5000);
        const qint64 samplesAtUnplug = bench.runner().recordedSamples();
        // Fewer than 400 samples means under 4 of the 10 seconds have passed. That leaves time for
        // the unplug and for rows after it.
        QVERIFY(samplesAtUnplug < 400);

        // wait() returns true only for a signal that arrives during the call, so the second
        // condition covers an end that was reported before it.
        QVERIFY(finished.wait(30000) || !finished.isEmpty());
        QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errorText()));
        // The recording ran on: it was closed once, at the end.
        QCOMPARE(recordingChanges.size(), 1);
        const QStringList files = RecordCsv::files(bench.folder(QStringLiteral("out")));
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(bench.folder(QStringLiteral("out/")) + files.first());
        QCOMPARE(csv.rows.size(), int(bench.runner().recordedSamples()));
        // At least one more second of rows after the loss. Without a successful reconnect the
        // count would stay near its value at the unplug.
        QVERIFY(csv.rows.size() >= samplesAtUnplug + 100);
        QVERIFY(csv.endsWithLineFeed);
        // Five separators make the six fields of a whole row. firstBrokenRow() is not used here
        // because the unplug leaves a gap in the times.
        for (const QString& row : csv.rows)
            QCOMPARE(row.count(QLatin1Char(';')), 5);
    }

    // A stall the link recovers from, reported as critical on the way (as the link does when it
    // escalates to a hard reset): the recording runs on in the same file with one gap.
    void stallReportedAsCriticalIsSurvivedInTheSameFile()
    {
        Bench bench;
        QVERIFY(bench.started());
        RecordOptions options;
        options.rateHz = 100;
        // Long enough for some 3 seconds before the stall, 15 seconds of stall and a good stretch
        // of rows after it.
        options.seconds = 30;
        options.quiet = true;
        bench.begin(options);
        QSignalSpy finished(&bench.runner(), &RecordRunner::finished);
        // The window and its link exist only after begin(), so the spy cannot be made earlier.
        QSignalSpy recovering(bench.window().serialPort(), &serial_port::recoveryStarted);
        QTRY_VERIFY_WITH_TIMEOUT(bench.runner().recordedSamples() >= 300, 15000);

        bench.sim().stall(15);
        // The critical report has to fall into a recovery that is under way, so the test waits for
        // the link to notice the stall by itself.
        QVERIFY(recovering.wait(20000));
        // Emitted by the test in place of the link, which makes the moment certain and does not
        // depend on how far the recovery escalates.
        emit bench.window().serialPort()->criticalError(
            QStringLiteral("Data stream yok (0 byte). USB/firmware kilitlenmiş olabilir."));
        QVERIFY(finished.wait(90000));
        QVERIFY2(bench.runner().exitStatus() == RecordExit::Done, qPrintable(bench.errorText()));
        // The user is told once that the recording continues; the critical report must not end the
        // run or repeat this line.
        QVERIFY2(bench.errors().filter(QStringLiteral("the recording goes on")).size() == 1,
                 qPrintable(bench.errorText()));

        const QStringList files = RecordCsv::files(bench.folder(QStringLiteral("out")));
        QCOMPARE(files.size(), 1);
        const RecordCsv csv = RecordCsv::read(bench.folder(QStringLiteral("out/")) + files.first());
        QVERIFY(csv.endsWithLineFeed);
        QCOMPARE(csv.rows.size(), int(bench.runner().recordedSamples()));
        QList<qint64> gaps;
        for (int i = 1; i < csv.rows.size(); ++i) {
            QCOMPARE(csv.rows[i].count(QLatin1Char(';')), 5);
            // Compares neighbouring rows: at 100 samples a second the step is 10 ms, and any other
            // step is noted as a gap.
            const qint64 step = RecordCsv::rowTime(csv.rows[i]) - RecordCsv::rowTime(csv.rows[i - 1]);
            // Times must rise strictly, so rows repeated or put out of order by the recovery fail
            // here.
            QVERIFY2(step > 0, qPrintable(QString::number(i)));
            if (step != 10)
                gaps.append(step);
        }
        QCOMPARE(gaps.size(), 1);
        // The stall lasts 15 seconds; one second is allowed for the edges, so the gap must be at
        // least 14000 ms.
        QVERIFY2(gaps.first() >= 14000, qPrintable(QString::number(gaps.first())));
        // Rows on both sides of the gap: the recording went on after it.
        QVERIFY(csv.rows.size() >= 300 + 300);
    }

    // A device that never returns is looked for until the user stops: the recording is closed
    // whole then, with status 0, and the search was said once.
    void deviceLostForGoodIsLookedForUntilStopped()
    {
        LinkTiming link;
        link.reopenBackoffMs = 20;
        link.reopenBackoffMaxMs = 80;
        LinkTiming::setForTesting(link);

        Bench bench;
        QVERIFY(bench.started());
        RecordOptions options;
        options.rateHz = 200;
        options.quiet = true;
        bench.begin(options);
        QSignalSpy finished(&bench.runner(), &RecordRunner::finished);
        QTRY_VERIFY_WITH_TIMEOUT(bench.runner().recordedSamples() >= 200, 15000);

        bench.sim().unplug();
        QTRY_VERIFY_WITH_TIMEOUT(bench.window().deviceSeeker()->isSeeking(), 20000);
        QVERIFY(finished.isEmpty());
        QVERIFY(bench.window().isRecordingInProgress());
        const QStringList lines = bench.errors().filter(QStringLiteral("korvex4-record: "));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("looking for it until it returns")), qPrintable(lines.first()));

        bench.runner().requestStop();
        QVERIFY(finished.wait(10000));
        QCOMPARE(bench.runner().exitStatus(), RecordExit::Done);
        const QStringList files = RecordCsv::files(bench.folder(QStringLiteral("out")));
        QCOMPARE(files.size(), 1);
        const QString path = bench.folder(QStringLiteral("out/")) + files.first();
        QCOMPARE(bench.outputs().last(), QDir::toNativeSeparators(path));
        const RecordCsv csv = RecordCsv::read(path);
        QVERIFY(csv.endsWithLineFeed);
        QCOMPARE(csv.rows.size(), int(bench.runner().recordedSamples()));
        QCOMPARE(csv.firstBrokenRow(5), -1);
    }
};

// Runs on a QCoreApplication: timers, signals and the event loop work, and no display is needed.
QTEST_GUILESS_MAIN(TestRecordRunner)
#include "tst_record_runner.moc"
