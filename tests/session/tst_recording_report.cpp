// What the user is told about a recording: one lasting entry per gap, listed for the file it
// happened in, and where a stopped recording went with its rows.

#include "session/RecordingReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

class TestRecordingReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with gapText() by its name and runs that slot once for each row.
    void gapText_data();
    void gapText();
    void gapsBelongToTheirRecording();
    void stopNamesTheFileAndItsRows();
    void textsFollowALanguageSwitch();
};

namespace {
// Stands for a language switched to after the texts were first shown.
class MarkingTranslator : public QTranslator
{
public:
    // Puts angle brackets around the texts of the RecordingReport context, so a translated text
    // can be told from the source. The null string for other contexts means that this translator
    // has no translation for them.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        if (qstrcmp(context, "RecordingReport") != 0)
            return QString();
        // Only the %1 of the pattern is filled here. A %1 inside the source text stays for the
        // caller to replace with its own value.
        QString text = QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
        // n is negative when the text was requested without a count.
        return n >= 0 ? text.replace(QLatin1String("%n"), QString::number(n)) : text;
    }
};
} // namespace

void TestRecordingReport::gapText_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("text");
    // The 400 ms matter for the rounding row below.
    const QDateTime from(QDate(2026, 7, 21), QTime(12, 1, 7, 400));
    QTest::newRow("eight seconds") << from << from.addMSecs(8000) << QStringLiteral("12:01:07–12:01:15 (8 s)");
    // 07.400 plus 6.6 s is 14.000, and the length of 6.6 s is rounded up to 7 s.
    QTest::newRow("rounded to the nearest second") << from << from.addMSecs(6600)
                                                   << QStringLiteral("12:01:07–12:01:14 (7 s)");
    // The length comes from the full dates, so it stays 5 s although the end's clock time is the
    // smaller one.
    QTest::newRow("past midnight") << QDateTime(QDate(2026, 7, 21), QTime(23, 59, 58))
                                   << QDateTime(QDate(2026, 7, 22), QTime(0, 0, 3))
                                   << QStringLiteral("23:59:58–00:00:03 (5 s)");
    // An invalid end time stands for a gap that was still open when the recording ended.
    QTest::newRow("recording ended in it") << from << QDateTime() << QStringLiteral("12:01:07–end of recording");
}

void TestRecordingReport::gapText()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, text);
    QCOMPARE(RecordingReport::gapText(from, to), text);
}

void TestRecordingReport::gapsBelongToTheirRecording()
{
    RecordingReport report;
    QSignalSpy changed(&report, &RecordingReport::gapsChanged);
    const QDateTime t(QDate(2026, 7, 21), QTime(12, 0, 0));
    report.started(QStringLiteral("/data/a.csv"));
    report.addGap(t, t.addSecs(3));
    report.addGap(t.addSecs(60), t.addSecs(68));
    QCOMPARE(report.gapTexts(), (QStringList{QStringLiteral("12:00:00–12:00:03 (3 s)"),
                                             QStringLiteral("12:01:00–12:01:08 (8 s)")}));
    // The path is given with the platform's own separators, so the expected value is converted the
    // same way.
    QCOMPARE(report.gapFile(), QDir::toNativeSeparators(QStringLiteral("/data/a.csv")));
    // One signal for each gap; started() gave none, as there was no list to drop.
    QCOMPARE(changed.count(), 2);

    // Stopping keeps the list; a new recording drops it, so no list stands under another file.
    report.stopped(10);
    QCOMPARE(report.gapTexts().size(), 2);
    report.started(QStringLiteral("/data/b.csv"));
    QVERIFY(report.gapTexts().isEmpty());
    // The file name belongs to the list: it is empty until the new recording has a gap of its own.
    QVERIFY(report.gapFile().isEmpty());
    // The third signal comes from the new start clearing two gaps. Stopping the recording sent
    // none.
    QCOMPARE(changed.count(), 3);
    report.addGap(t.addSecs(120), t.addSecs(125));
    QCOMPARE(report.gapTexts(), QStringList{QStringLiteral("12:02:00–12:02:05 (5 s)")});
    QCOMPARE(report.gapFile(), QDir::toNativeSeparators(QStringLiteral("/data/b.csv")));

    report.dismissGaps();
    QVERIFY(report.gapTexts().isEmpty());
    QVERIFY(report.gapFile().isEmpty());
    const int before = changed.count();
    report.dismissGaps();
    // Dismissing an empty list changes nothing and sends no signal.
    QCOMPARE(changed.count(), before);
}

void TestRecordingReport::stopNamesTheFileAndItsRows()
{
    RecordingReport report;
    report.started(QStringLiteral("/data/a.csv"));
    QVERIFY(report.savedText().isEmpty());
    report.stopped(1234);
    QCOMPARE(report.savedText(),
             QStringLiteral("Saved to %1 (1234 rows)").arg(QDir::toNativeSeparators(QStringLiteral("/data/a.csv"))));
    // The saved text of the previous file must go when a new recording starts, or it would seem to
    // speak of the running one.
    report.started(QStringLiteral("/data/b.csv"));
    QVERIFY(report.savedText().isEmpty());
}

void TestRecordingReport::textsFollowALanguageSwitch()
{
    RecordingReport report;
    const QDateTime t(QDate(2026, 7, 21), QTime(12, 0, 0));
    report.started(QStringLiteral("/data/a.csv"));
    report.addGap(t, t.addSecs(3));
    report.stopped(7);
    // The spies are created after the set-up, so they count only what retranslate() sends.
    QSignalSpy gaps(&report, &RecordingReport::gapsChanged);
    QSignalSpy saved(&report, &RecordingReport::savedTextChanged);

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    report.retranslate();
    QCOMPARE(gaps.count(), 1);
    QCOMPARE(saved.count(), 1);
    // The brackets enclose the times as well: the gap's whole text is built anew through the
    // translator, which needs its start and end to be kept.
    QCOMPARE(report.gapTexts(), QStringList{QStringLiteral("<12:00:00–12:00:03 (3 s)>")});
    QCOMPARE(report.savedText(),
             QStringLiteral("<Saved to %1 (7 rows)>").arg(QDir::toNativeSeparators(QStringLiteral("/data/a.csv"))));

    // The translator is a local object and is taken out before it goes out of scope. The texts
    // then have to return to the plain form, built from the stored times and not from the
    // bracketed string.
    QCoreApplication::removeTranslator(&translator);
    report.retranslate();
    QCOMPARE(report.gapTexts(), QStringList{QStringLiteral("12:00:00–12:00:03 (3 s)")});
}

QTEST_GUILESS_MAIN(TestRecordingReport)
#include "tst_recording_report.moc"
