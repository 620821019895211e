// The events file: its name beside the recording, its header and lines, what a note may hold,
// that a line is on the disk as soon as it is written, and reading it back.
#include "alarms/EventLog.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

// Writes alarm events to a semicolon-separated file named after the recording, and parses such
// lines back into events. The writing test reads the file through a second handle while the log is
// still open, which proves that each write reaches the file at once. The reading test goes through
// line() and parseLine() without opening a file, so both sides must agree on format and locale.
class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    void namedAfterTheFirstPart();
    void writesEachEventAtOnce();
    void readsBack();
};

void TestEventLog::namedAfterTheFirstPart()
{
    QCOMPARE(EventLog::pathFor(QStringLiteral("/d/04.01.2027 20.15.03_Save_part_0.csv")),
             QStringLiteral("/d/04.01.2027 20.15.03_Save_part_0_events.csv"));
}

void TestEventLog::writesEachEventAtOnce()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("r_Save_part_0.csv"));
    EventLog log;
    QVERIFY(log.open(recording, 3));
    QCOMPARE(log.filePath(), dir.filePath(QStringLiteral("r_Save_part_0_events.csv")));

    // Built from local time, and the file is expected to show the same clock time. The note, 1.5 s
    // later, therefore reads 20:15:04.625.
    const double t = QDateTime(QDate(2027, 1, 4), QTime(20, 15, 3, 125)).toMSecsSinceEpoch() / 1000.0;
    AlarmEvent raised{t, 1, AlarmEvent::Kind::AlarmRaised, 0.95, QStringLiteral("1 > 0.9 for 100ms")};
    // Channel 0 and a NaN value are written as empty fields. The semicolon and the line break in
    // the text would split the line, so they come back as a comma and a blank.
    AlarmEvent note{t + 1.5, 0, AlarmEvent::Kind::Note, std::nan(""), QStringLiteral("valve; opened\nby hand")};
    QVERIFY(log.write(raised));
    QVERIFY(log.write(note));

    // Read while the log is still open: nothing waits in a buffer.
    QFile file(log.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark takes three bytes, which mid(3) skips below.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString decimal = QLocale::system().decimalPoint();
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QLatin1Char('\n'));
    // arg() reads %10 as the place marker, not %1, so the value is 0.950 with the system's decimal
    // sign: three decimals, as passed to open().
    QCOMPARE(lines, (QStringList{QStringLiteral("Time;Channel;Event;Value;Text"),
                                 QStringLiteral("2027-01-04T20:15:03.125;1;alarm raised;0%10950;1 > 0.9 for 100ms").arg(decimal),
                                 QStringLiteral("2027-01-04T20:15:04.625;;note;;valve, opened by hand"),
                                 QString()}));

    // Never over an existing file.
    EventLog second;
    QVERIFY(!second.open(recording, 3));
}

void TestEventLog::readsBack()
{
    const QLocale locale = QLocale::system();
    EventLog log;
    // .125 and -4.25 are exact in binary, so the values can be compared for equality after the
    // trip through text.
    for (const AlarmEvent& e : {AlarmEvent{1767555303.125, 2, AlarmEvent::Kind::AlarmCleared, -4.25, QStringLiteral("2 < 0")},
                                AlarmEvent{1767555304.0, 0, AlarmEvent::Kind::DataBack, std::nan(""), QStringLiteral("no data for 5.000 s")}}) {
        AlarmEvent back;
        QVERIFY(EventLog::parseLine(QString::fromUtf8(log.line(e)), locale, &back));
        QCOMPARE(back.time, e.time);
        QCOMPARE(back.channel, e.channel);
        QCOMPARE(back.kind, e.kind);
        // NaN never equals itself, so a missing value is compared by hasValue() and the value only
        // where there is one.
        QCOMPARE(back.hasValue(), e.hasValue());
        if (e.hasValue())
            QCOMPARE(back.value, e.value);
        QCOMPARE(back.text, e.text);
    }
    AlarmEvent none;
    // The header line and an unknown event name are refused, so a reader can pass every line of
    // the file through parseLine().
    QVERIFY(!EventLog::parseLine(QStringLiteral("Time;Channel;Event;Value;Text"), locale, &none));
    QVERIFY(!EventLog::parseLine(QStringLiteral("2027-01-04T20:15:03.125;1;exploded;1;x"), locale, &none));
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_event_log.moc"
