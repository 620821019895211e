// The recorder's command line: every option, its checks, and the usage text.
#include "record/RecordOptions.h"

#include <QtTest>

namespace {
// "1010" for channels 1 and 3; empty when the option was not given.
QString channelText(const std::optional<std::array<bool, 4>>& channels)
{
    // An option that was not given yields an empty text, which stays distinct from "0000", a given
    // list with every channel off.
    if (!channels)
        return {};
    QString text;
    for (bool on : *channels)
        text += on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}
} // namespace

class TestRecordArguments : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");      // part of the error text; empty: accepted
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("rate");           // -1: not given
        QTest::addColumn<double>("seconds");     // -1: not given
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<bool>("quiet");

        const QString none;
        QTest::newRow("nothing: every default") << QStringList{} << none << none << -1 << -1.0 << none << none << none
                                               << none << false;
        QTest::newRow("every option")
            << QStringList{"--port", "/dev/ttyUSB1", "--rate", "1000", "--seconds", "5", "--output", "/tmp/out",
                           "--config", "a.ini", "--notes", "bench test", "--channels", "1,3", "--quiet"}
            << none << "/dev/ttyUSB1" << 1000 << 5.0 << "/tmp/out" << "a.ini" << "bench test" << "1010" << true;
        QTest::newRow("value after =") << QStringList{"--rate=4", "--seconds=0.5", "--notes=a=b"} << none << none
                                       << 4 << 0.5 << none << none << "a=b" << none << false;
        QTest::newRow("empty notes") << QStringList{"--notes", ""} << none << none << -1 << -1.0 << none << none
                                     << none << none << false;
        QTest::newRow("channels in any order, repeated")
            << QStringList{"--channels", "4, 2,4"} << none << none << -1 << -1.0 << none << none << none << "0101"
            << false;

        const auto bad = [&](const char* name, const QStringList& arguments, const QString& error) {
            QTest::newRow(name) << arguments << error << none << -1 << -1.0 << none << none << none << none << false;
        };
        bad("rate the device lacks", {"--rate", "300"}, "--rate must be one of 1000, 500, 200, 100, 50, 20, 4");
        bad("rate not a number", {"--rate", "fast"}, "--rate must be one of");
        bad("zero seconds", {"--seconds", "0"}, "--seconds must be a number of seconds above 0");
        bad("negative seconds", {"--seconds", "-3"}, "--seconds must be");
        bad("seconds with a decimal comma", {"--seconds", "1,5"}, "--seconds must be");
        bad("infinite seconds", {"--seconds", "inf"}, "--seconds must be");
        bad("channel 0", {"--channels", "0"}, "--channels takes channel numbers 1 to 4");
        bad("channel 5", {"--channels", "1,5"}, "--channels takes");
        bad("empty channel item", {"--channels", "1,,2"}, "--channels takes");
        bad("empty port", {"--port", ""}, "--port needs a value");
        bad("value missing at the end", {"--quiet", "--output"}, "--output needs a value (--output DIR)");
        bad("switch with a value", {"--quiet=yes"}, "--quiet takes no value");
        bad("unknown option", {"--rates", "20"}, "unknown option --rates");
        bad("stray argument", {"out.csv"}, "unexpected argument \"out.csv\"");
        bad("publish without a scheme", {"--publish", "broker/lab"}, "--publish takes mqtt[s]://");
        bad("publish without a prefix", {"--publish", "mqtt://broker:1883"}, "--publish needs a host and a topic prefix");
        bad("publish with a password", {"--publish", "mqtt://u:pw@broker/lab"}, "--publish must not carry a password");
        bad("no file without publishing", {"--no-file"}, "--no-file needs --publish");
        bad("password file without publishing", {"--password-file", "pw"}, "--password-file needs --publish");
        bad("influx without a database", {"--influx", "http://db:8086/write"}, "--influx needs the database");
        bad("influx with a password", {"--influx", "http://db:8086/write?db=k&p=pw"}, "--influx must not carry a login");
        bad("token file without influx", {"--token-file", "t"}, "--token-file needs --influx");
        bad("device without influx", {"--device", "rig"}, "--device needs --influx");
        bad("device without a usable letter", {"--influx", "http://db/write?db=k", "--device", "//"},
            "--device takes letters");
        bad("CA file for a plain database", {"--influx", "http://db/write?db=k", "--ca-file", "ca.crt"},
            "--ca-file needs --publish with an mqtts:// address or --influx with an https:// one");
        bad("option twice", {"--rate", "20", "--rate", "50"}, "--rate is given more than once");
        bad("alarm that cannot be read", {"--alarm", "1 > 0.9 for 100"},
            "--alarm \"1 > 0.9 for 100\": cannot read the time \"100\"");
        bad("alarm on channel 7", {"--alarm", "7 > 1"}, "--alarm \"7 > 1\": cannot read the channel \"7\"");
        bad("crossing as an alarm", {"--alarm", "1 rises 2"}, "a crossing fires a trigger, not an alarm");
        bad("trigger that cannot be read", {"--trigger", "2 falls zero"}, "--trigger \"2 falls zero\": cannot read the level \"zero\"");
        bad("pre without trigger", {"--pre", "5"}, "--pre, --post and --retrigger need --trigger");
        bad("pre beyond the ring", {"--trigger", "1 rises 2", "--pre", "601"}, "--pre must be a number of seconds from 0 to 600");
        bad("negative post", {"--trigger", "1 rises 2", "--post", "-1"}, "--post must be");
        bad("retrigger word", {"--trigger", "1 rises 2", "--retrigger", "again"}, "--retrigger must be extend or count");
        bad("trigger without a file", {"--trigger", "1 rises 2", "--publish", "mqtt://b/p", "--no-file"},
            "--trigger writes capture files");
        bad("CA file without TLS", {"--publish", "mqtt://broker/lab", "--ca-file", "ca.crt"},
            "--ca-file needs --publish with an mqtts:// address");
        bad("catch-up without publishing", {"--catch-up", "20"}, "--catch-up needs --publish or --influx");
        bad("catch-up below twice real time", {"--publish", "mqtt://broker/lab", "--catch-up", "1"},
            "--catch-up must be a number from 2 to 1000");
        bad("catch-up not a number", {"--publish", "mqtt://broker/lab", "--catch-up", "nan"}, "--catch-up must be");
        bad("negative disk reserve", {"--disk-reserve", "-1"}, "--disk-reserve must be a number of megabytes");
        bad("disk reserve not a number", {"--disk-reserve", "nan"}, "--disk-reserve must be");
    }

    // However malformed the address, its password is never shown back.
    void malformedPublishAddressHidesItsPassword_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("space in the host") << "mqtt://lab:Pw-9x@bro ker/lab";
        QTest::newRow("no prefix") << "mqtts://lab:Pw-9x@broker.example:8883";
        QTest::newRow("other scheme") << "http://lab:Pw-9x@broker/lab";
        QTest::newRow("no scheme") << "lab:Pw-9x@broker/lab";
        QTest::newRow("'@' in the password") << "mqtt://lab:Pw-9x@@broker/+";
        QTest::newRow("'/' in the password") << "mqtt://lab:Pw/9x@broker";
    }

    void malformedPublishAddressHidesItsPassword()
    {
        QFETCH(QString, url);
        const RecordArguments::Result result = RecordArguments::parse({"--publish", url});
        QVERIFY(!result.ok());
        QVERIFY2(result.error.startsWith(QStringLiteral("--publish ")), qPrintable(result.error));
        QVERIFY2(!result.error.contains(QStringLiteral("Pw")) && !result.error.contains(QStringLiteral("9x")),
                 qPrintable(result.error));
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);

        const RecordArguments::Result result = RecordArguments::parse(arguments);
        // Without the return below, the fields of a refused command line would be compared with
        // filler cells.
        if (!error.isEmpty()) {
            QVERIFY(!result.ok());
            QVERIFY2(result.error.contains(error), qPrintable(result.error));
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.error));
        const RecordOptions& o = result.options;
        QTEST(o.port, "port");
        // value_or() turns "not given" into the -1 of the table, so the test sees whether the
        // option was set, not which default applies later.
        QTEST(o.rateHz.value_or(-1), "rate");
        QTEST(o.seconds.value_or(-1.0), "seconds");
        QTEST(o.outputFolder, "output");
        QTEST(o.configFile, "config");
        QTEST(o.notes, "notes");
        QTEST(channelText(o.channels), "channels");
        QTEST(o.quiet, "quiet");
        QVERIFY(!o.help);
    }

    void publishingOptions()
    {
        const RecordArguments::Result result = RecordArguments::parse(
            {"--publish", "mqtts://lab@broker.example:8884/site/korvex-7", "--password-file", "/run/pw", "--no-file",
             "--ca-file", "/etc/lab/ca.crt", "--catch-up", "50"});
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.options.caFile, QStringLiteral("/etc/lab/ca.crt"));
        QCOMPARE(result.options.catchUpSpeed.value_or(0.0), 50.0);
        QCOMPARE(result.options.publish, QStringLiteral("mqtts://lab@broker.example:8884/site/korvex-7"));
        QCOMPARE(result.options.passwordFile, QStringLiteral("/run/pw"));
        QVERIFY(result.options.noFile);
    }

    void rulesAndCaptures()
    {
        const RecordArguments::Result result = RecordArguments::parse(
            {"--alarm", "1 > 0.9 for 100ms hysteresis 0.05", "--alarm=3 < -20", "--trigger", "2 falls 0",
             "--pre", "2.5", "--post", "0", "--retrigger", "count"});
        QVERIFY2(result.ok(), qPrintable(result.error));
        const RecordOptions& o = result.options;
        QCOMPARE(o.alarms.size(), 2);
        QCOMPARE(o.alarms[0].text(), QStringLiteral("1 > 0.9 for 100ms hysteresis 0.05"));
        QCOMPARE(o.alarms[1].text(), QStringLiteral("3 < -20"));
        QCOMPARE(o.triggers.size(), 1);
        QCOMPARE(o.triggers[0].kind, AlarmRule::Kind::Falls);
        QCOMPARE(o.preSeconds, 2.5);
        QCOMPARE(o.postSeconds, 0.0);
        QVERIFY(o.retriggerCounts);
        // Defaults: 10 s each side, a later trigger extends the capture.
        const RecordOptions d = RecordArguments::parse({"--trigger", "1 > 2"}).options;
        QCOMPARE(d.preSeconds, 10.0);
        QCOMPARE(d.postSeconds, 10.0);
        QVERIFY(!d.retriggerCounts);
    }

    void databaseOptions()
    {
        const RecordArguments::Result result = RecordArguments::parse(
            {"--influx", "https://db.example:8086/api/v2/write?org=lab&bucket=rigs", "--token-file", "/run/token",
             "--ca-file", "/etc/lab-ca.pem", "--device", "rig 7", "--catch-up", "100", "--no-file"});
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.options.influx, QStringLiteral("https://db.example:8086/api/v2/write?org=lab&bucket=rigs"));
        QCOMPARE(result.options.tokenFile, QStringLiteral("/run/token"));
        QCOMPARE(result.options.caFile, QStringLiteral("/etc/lab-ca.pem"));
        QCOMPARE(result.options.deviceName, QStringLiteral("rig_7"));
        QCOMPARE(result.options.catchUpSpeed.value_or(0.0), 100.0);
        QVERIFY(result.options.noFile);
    }

    void diskReserveInMegabytes()
    {
        QCOMPARE(RecordArguments::parse({}).options.diskReserveBytes.has_value(), false);
        QCOMPARE(RecordArguments::parse({"--disk-reserve", "0.5"}).options.diskReserveBytes.value_or(-1), 512 * 1024);
        QCOMPARE(RecordArguments::parse({"--disk-reserve=0"}).options.diskReserveBytes.value_or(-1), 0);
    }

    void helpIsASwitch()
    {
        QVERIFY(RecordArguments::parse({"-h"}).options.help);
        QVERIFY(RecordArguments::parse({"--rate", "20", "--help"}).options.help);
    }

    void usageNamesEveryOption()
    {
        const QStringList lines = RecordArguments::usage().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("usage: korvex4-record [--port PATH] [--rate HZ] [--seconds S] "
                                               "[--output DIR] [--config FILE.ini] [--notes TEXT] "
                                               "[--channels 1,2,3,4] [--publish URL] [--password-file FILE] "
                                               "[--influx URL] [--token-file FILE] [--device NAME] [--ca-file FILE] "
                                               "[--catch-up X] [--alarm RULE]... [--trigger RULE]... [--pre S] [--post S] "
                                               "[--retrigger extend|count] [--no-file] [--quiet] [--disk-reserve MB]"));
        // One line per option, the help switch included.
        QCOMPARE(lines.size(), 1 + 23);
        QVERIFY(lines.last().trimmed().startsWith(QStringLiteral("--help")));
    }
};

QTEST_GUILESS_MAIN(TestRecordArguments)
#include "tst_record_arguments.moc"
