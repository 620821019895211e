// The pure parts of writing to InfluxDB: which write URLs are taken and why others are not,
// and the line protocol of a batch (escaping, field names, values left out, times).
#include "InfluxLines.h"
#include "InfluxTarget.h"

#include <QtTest>

#include <cmath>

// Checks the parsing of write URLs and the text of the line protocol without a server, a device or
// a file. The two data functions fill tables whose rows are run one by one through urls() and
// lines(), so a new case is a new row. The other two tests cover what the tables leave out: the
// login header and spool name made from a target, and the rounding of times.
class TestInfluxLines : public QObject
{
    Q_OBJECT

private slots:
    // An expected problem is only a part of the message, so the wording around it may change.
    // Refused rows leave the last two columns empty because urls() returns before it reads them.
    void urls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("problem");   // empty: taken
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sent");      // the URL requests go to

        // The precision is added to what the user wrote, because the lines carry milliseconds and
        // a 1.x server would otherwise read the numbers as nanoseconds.
        QTest::newRow("1.x") << "http://db.lab:8086/write?db=korvex" << "" << "korvex"
                             << "http://db.lab:8086/write?db=korvex&precision=ms";
        QTest::newRow("1.x with a retention policy")
            << "https://db.lab/write?db=k&rp=week" << "" << "k" << "https://db.lab/write?db=k&rp=week&precision=ms";
        // The parameter must not be added a second time.
        QTest::newRow("1.x asking for ms already")
            << "http://h:1/write?db=k&precision=ms" << "" << "k" << "http://h:1/write?db=k&precision=ms";
        // In a 2.x URL the bucket takes the place of the database, and database() returns it.
        QTest::newRow("2.x") << "http://h:8086/api/v2/write?org=lab&bucket=rig" << "" << "rig"
                             << "http://h:8086/api/v2/write?org=lab&bucket=rig&precision=ms";
        QTest::newRow("2.x without org") << "http://h:8086/api/v2/write?bucket=rig" << "organisation and the bucket"
                                         << "" << "";
        QTest::newRow("1.x without db") << "http://h:8086/write" << "needs the database" << "" << "";
        QTest::newRow("other path") << "http://h:8086/query?db=k" << "takes http[s]" << "" << "";
        QTest::newRow("other scheme") << "mqtt://h/write?db=k" << "takes http[s]" << "" << "";
        // The scheme is reported rather than the login, and the URL holds "secret" so that urls()
        // can check that the message leaves it out.
        QTest::newRow("other scheme with a login") << "ftp://me:secret@h/write?db=k" << "takes http[s]" << "" << "";
        QTest::newRow("wrong path with a password") << "ftp://h/write?db=k&p=secret" << "takes http[s]" << "" << "";
        QTest::newRow("login in the URL") << "http://me:secret@h/write?db=k" << "must not carry a login" << "" << "";
        QTest::newRow("password parameter") << "http://h/write?db=k&u=me&p=secret" << "must not carry a login" << "" << "";
        // Taking this as it stands would have the server read millisecond numbers as seconds, a
        // thousand times too large.
        QTest::newRow("other precision") << "http://h/write?db=k&precision=s" << "writes milliseconds" << "" << "";
    }

    void urls()
    {
        QFETCH(QString, url);
        QFETCH(QString, problem);
        InfluxTarget target;
        QString error;
        // The result and the row's problem have to agree both ways: a URL accepted by mistake
        // fails here just as one refused by mistake does.
        const bool ok = InfluxTarget::parseUrl(url, &target, &error);
        QCOMPARE(ok, problem.isEmpty());
        if (!ok) {
            QVERIFY2(error.contains(problem), qPrintable(error));
            // A refused URL is never repeated with its password.
            QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
            return;
        }
        QFETCH(QString, database);
        QFETCH(QString, sent);
        QCOMPARE(target.database(), database);
        QCOMPARE(target.writeUrl().toString(), sent);
    }

    // One target of each server generation is given a token, which goes out in a different form
    // for each.
    void loginsAndSpools()
    {
        InfluxTarget v1;
        QString error;
        QVERIFY(InfluxTarget::parseUrl(QStringLiteral("http://h:8086/write?db=k"), &v1, &error));
        // Without a token there is no header at all, as a server with authentication off needs
        // none.
        QVERIFY(v1.authorization().isEmpty());
        // 1.x takes its own user and password as basic authentication, 2.x a token.
        v1.token = QStringLiteral("korvex:pass word");
        // The space in the password has to survive, so the token is encoded as it stands, neither
        // trimmed nor split.
        QCOMPARE(v1.authorization(), "Basic " + QByteArray("korvex:pass word").toBase64());
        InfluxTarget v2;
        QVERIFY(InfluxTarget::parseUrl(QStringLiteral("http://h:8086/api/v2/write?org=o&bucket=b"), &v2, &error));
        v2.token = QStringLiteral("abc:def==");
        QCOMPARE(v2.authorization(), QByteArray("Token abc:def=="));
        QVERIFY(!v1.displayUrl().contains(QStringLiteral("pass")));

        // Two devices writing to one database keep apart on disk.
        v1.deviceName = QStringLiteral("rig-1");
        // The copy keeps URL and token, so the device name alone must make the spool names differ.
        InfluxTarget other = v1;
        other.deviceName = QStringLiteral("rig-2");
        QVERIFY(v1.spoolName() != other.spoolName());
        // A slash would turn the name into a path of several folders.
        QVERIFY(!v1.spoolName().contains(QLatin1Char('/')));
    }

    // Names, recorded flags and values are matched by position, one entry for each of the four
    // channels.
    void lines_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("recorded");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<double>("time");
        QTest::addColumn<QByteArray>("line");

        // 1e-6 and 12345.678 are not exact as floats. The expected lines hold the short form that
        // reads back as the same float, not the longer digits of its value as a double.
        const QList<float> values{1.5f, -0.25f, 1e-6f, 12345.678f};
        QTest::newRow("every channel")
            << "rig-1" << QStringList{"U", "I", "T", "F"} << QList<bool>{true, true, true, true} << values
            << 1799093658.370 << QByteArray("korvex4,device=rig-1 U=1.5,I=-0.25,T=1e-06,F=12345.678 1799093658370\n");
        // The third channel is not recorded, and the fourth must still get its own value,
        // 12345.678, not the third's. The time 1.0004999 s is 1000.4999 ms and is rounded to 1000.
        QTest::newRow("recorded channels only, names escaped")
            << "lab rig,2" << QStringList{"Load cell", "a=b", "x", "back\\slash"} << QList<bool>{true, true, false, true}
            << values << 1.0004999
            << QByteArray("korvex4,device=lab\\ rig\\,2 Load\\ cell=1.5,a\\=b=-0.25,back\\\\slash=12345.678 1000\n");
        // Field names in a line have to differ, so an empty name becomes "channel 1" and both
        // channels called T get their number, "T 2" and "T 3". The number is the channel's
        // position, not a count of the duplicates.
        QTest::newRow("empty and equal names")
            << "d" << QStringList{"", "T", "T", ""} << QList<bool>{true, true, true, false} << values << 2.0
            << QByteArray("korvex4,device=d channel\\ 1=1.5,T\\ 2=-0.25,T\\ 3=1e-06 2000\n");
        // The protocol has no notation for NaN. Only that field goes, and the rest of the point is
        // kept.
        QTest::newRow("a value the protocol cannot hold is left out")
            << "d" << QStringList{"a", "b", "c", "d"} << QList<bool>{true, true, false, false}
            << QList<float>{NAN, 2.0f, 0.0f, 0.0f} << 3.0 << QByteArray("korvex4,device=d b=2 3000\n");
        // The only recorded value is infinite, and a line without a field is not valid, so nothing
        // is appended, not even a newline.
        QTest::newRow("a point without any value is left out")
            << "d" << QStringList{"a", "b", "c", "d"} << QList<bool>{true, false, false, false}
            << QList<float>{INFINITY, 2.0f, 0.0f, 0.0f} << 3.0 << QByteArray();
    }

    void lines()
    {
        QFETCH(QString, device);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, recorded);
        QFETCH(QList<float>, values);
        QFETCH(double, time);
        QFETCH(QByteArray, line);
        InfluxLines::Fields fields;
        fields.names = names;
        // The flags are copied one by one because the table holds a list while the fields have an
        // array of fixed size.
        for (int ch = 0; ch < 4; ++ch)
            fields.recorded[size_t(ch)] = recorded[ch];
        DeviceStreamData sample;
        sample.timeOfMeasurement = time;
        sample.analogData = values;
        QByteArray out;
        InfluxLines(device, fields).append(out, {sample});
        QCOMPARE(out, line);
    }

    void timesAreTheRecordingsMilliseconds()
    {
        // Rounded as the recording file rounds them, so a row and its point share the time.
        QCOMPARE(InfluxLines::timestampMs(1799093658.3704), qint64(1799093658370));
        // Cutting the fraction off would give 370 here, and the point would lie a millisecond
        // before its row.
        QCOMPARE(InfluxLines::timestampMs(1799093658.3706), qint64(1799093658371));
        // Half a millisecond goes up, from 000.5 to 001.
        QCOMPARE(InfluxLines::timestampMs(1799093658.0005), qint64(1799093658001));
    }
};

QTEST_GUILESS_MAIN(TestInfluxLines)
#include "tst_influx_lines.moc"
