// The rule parser: rules as users write them, and the message of every part it cannot read.
#include "alarms/AlarmRule.h"

#include <QtTest>

// Checks that rule text turns into the right fields and that unreadable text is refused with a
// message naming the faulty part. Each _data slot fills a table, and the test slot of the same
// name runs once per row, fetching columns by name and type. Good rules are also written out in
// canonical form and parsed again, so text() and parse() have to change together.
class TestAlarmRule : public QObject
{
    Q_OBJECT

private slots:
    void goodRules_data();
    void goodRules();
    void badRules_data();
    void badRules();
};

// Delays are expected in seconds whatever unit the text uses. The second limit, "high", stays 0
// unless the rule is a band.
void TestAlarmRule::goodRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("channel");
    // The kind travels as an int, so the enum needs no registration with Qt's type system.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("delay");
    QTest::addColumn<double>("hysteresis");
    QTest::addColumn<QString>("canonical");

    using K = AlarmRule::Kind;
    QTest::newRow("above with delay and hysteresis") << "1 > 0.9 for 100ms hysteresis 0.05" << 1 << int(K::Above)
                                                     << 0.9 << 0.0 << 0.1 << 0.05
                                                     << "1 > 0.9 for 100ms hysteresis 0.05";
    QTest::newRow("below, negative level") << "3 < -20" << 3 << int(K::Below) << -20.0 << 0.0 << 0.0 << 0.0 << "3 < -20";
    // For a band the level holds the lower limit and high the upper one.
    QTest::newRow("band with seconds") << "2 outside 4.5..5.5 for 2s" << 2 << int(K::Outside) << 4.5 << 5.5 << 2.0
                                       << 0.0 << "2 outside 4.5..5.5 for 2s";
    QTest::newRow("no blanks around the sign") << "4>1e3" << 4 << int(K::Above) << 1000.0 << 0.0 << 0.0 << 0.0
                                               << "4 > 1000";
    // Canonical text puts the delay before the hysteresis and uses single blanks. 1.5 s is written
    // as 1500ms, while whole seconds and minutes keep their unit in the other rows.
    QTest::newRow("hysteresis before delay, extra blanks") << "  1  >  2   hysteresis 0.5 for 1.5s " << 1
                                                           << int(K::Above) << 2.0 << 0.0 << 1.5 << 0.5
                                                           << "1 > 2 for 1500ms hysteresis 0.5";
    QTest::newRow("minutes") << "2 < 10 for 2min" << 2 << int(K::Below) << 10.0 << 0.0 << 120.0 << 0.0
                             << "2 < 10 for 2min";
    QTest::newRow("rises") << "1 rises 2.5" << 1 << int(K::Rises) << 2.5 << 0.0 << 0.0 << 0.0 << "1 rises 2.5";
    QTest::newRow("falls with re-arm") << "2 falls 0 hysteresis 0.1" << 2 << int(K::Falls) << 0.0 << 0.0 << 0.0
                                       << 0.1 << "2 falls 0 hysteresis 0.1";
}

void TestAlarmRule::goodRules()
{
    QFETCH(QString, text);
    const AlarmRule::Parsed parsed = AlarmRule::parse(text);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QTEST(parsed.rule.channel, "channel");
    QTEST(int(parsed.rule.kind), "kind");
    QTEST(parsed.rule.level, "level");
    QTEST(parsed.rule.high, "high");
    QTEST(parsed.rule.delaySeconds, "delay");
    QTEST(parsed.rule.hysteresis, "hysteresis");
    QTEST(parsed.rule.text(), "canonical");
    // The canonical spelling reads back as the same rule.
    const AlarmRule::Parsed again = AlarmRule::parse(parsed.rule.text());
    QVERIFY(again.ok());
    // Comparing the whole rule also covers fields that the columns do not name.
    QCOMPARE(again.rule, parsed.rule);
}

// The message column holds the part of the error that matters to the user; quoted words have to
// appear exactly as typed.
void TestAlarmRule::badRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << "   " << "the rule is empty";
    QTest::newRow("channel 5") << "5 > 1" << "cannot read the channel \"5\"";
    QTest::newRow("channel a word") << "one > 1" << "cannot read the channel \"one\"";
    QTest::newRow("no condition") << "1" << "the condition is missing";
    QTest::newRow("unknown condition") << "1 above 2" << "cannot read the condition \"above\"";
    QTest::newRow("no level") << "1 >" << "the level is missing after \">\"";
    // The decimal sign in a rule is the point.
    QTest::newRow("level with a comma") << "1 > 0,9" << "cannot read the level \"0,9\"";
    QTest::newRow("band without ..") << "2 outside 4.5-5.5" << "cannot read the band \"4.5-5.5\"";
    // The limits must be given low to high; they are not swapped.
    QTest::newRow("band upside down") << "2 outside 5.5..4.5" << "the band \"5.5..4.5\" is empty";
    QTest::newRow("no band") << "2 outside" << "the band is missing";
    QTest::newRow("time without unit") << "1 > 0.9 for 100" << "cannot read the time \"100\"";
    QTest::newRow("negative time") << "1 > 0.9 for -1s" << "cannot read the time \"-1s\"";
    QTest::newRow("time missing") << "1 > 0.9 for" << "the time is missing after \"for\"";
    QTest::newRow("negative hysteresis") << "1 > 0.9 hysteresis -0.1" << "cannot read the hysteresis \"-0.1\"";
    QTest::newRow("hysteresis missing") << "1 > 0.9 hysteresis" << "the number is missing after \"hysteresis\"";
    // Taking 0.5 off both ends of 4..5 leaves only the point 4.5 for clearing, and that is already
    // refused.
    QTest::newRow("hysteresis wider than the band") << "2 outside 4..5 hysteresis 0.5"
                                                    << "the hysteresis \"0.5\" is too large";
    QTest::newRow("unknown word") << "1 > 0.9 during 2s" << "cannot read \"during\"";
    QTest::newRow("delay twice") << "1 > 0.9 for 1s for 2s" << "\"for\" is given twice";
    // A crossing happens at one moment, so it takes a hysteresis but no delay.
    QTest::newRow("crossing with a delay") << "1 rises 2.5 for 1s" << "cannot read \"for\" here";
}

void TestAlarmRule::badRules()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const AlarmRule::Parsed parsed = AlarmRule::parse(text);
    QVERIFY(!parsed.ok());
    // A substring is enough, so the parser may add words around the message without breaking the
    // test.
    QVERIFY2(parsed.error.contains(message), qPrintable(parsed.error));
}

QTEST_GUILESS_MAIN(TestAlarmRule)
#include "tst_alarm_rule.moc"
