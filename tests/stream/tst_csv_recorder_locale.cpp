/*
 * Records one row under a German system locale and checks that numbers get a decimal comma while
 * the semicolon stays the field separator. main picks the locale before Qt starts and notes
 * whether it exists; the single case is skipped if it doesn't.
 */
#include "session/CsvRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

namespace {
const char kCommaLocale[] = "de_DE.UTF-8";
// Set by main before the test runs.
bool g_localeAvailable = false;
} // namespace

// Recordings follow the user's number format; this runs as its own process
// because the system locale is fixed at start.
class TestCsvRecorderLocale : public QObject
{
    Q_OBJECT

private slots:
    void commaDecimalSeparator();
};

void TestCsvRecorderLocale::commaDecimalSeparator()
{
    if (!g_localeAvailable)
        QSKIP("locale de_DE.UTF-8 is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)");
    // Makes sure Qt really took up the locale; otherwise the row check would fail for a misleading
    // reason.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CsvRecordingSetup setup;
    setup.dataFolder = dir.path();
    setup.saveChannel = {true, false, true, true};
    setup.names = {QStringLiteral("Kraft"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    setup.units = {QStringLiteral("kN"), QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("V")};
    setup.significantDigits = 3;

    const QDateTime start(QDate(2026, 7, 21), QTime(16, 50, 14));
    CsvRecorder recorder;
    QCOMPARE(recorder.start(setup, QStringLiteral("Notiz"), start), CsvRecorder::StartResult::Started);
    const QString path = recorder.filePath();
    // -1234567 / 8 is -154320.875, exact in a float, so no rounding blurs the result. It is also
    // large enough that German grouping would show.
    recorder.writeRow(start.addMSecs(175).toMSecsSinceEpoch() / 1000.0, 0.05, {12.5f, 1.0f, -1234567.0f / 8, 0.0f});
    recorder.stop();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArrayList lines = file.readAll().split('\n');
    QCOMPARE(lines.at(3), QByteArray("Time;Sample;Kraft [kN];B [V];C [V];D [V]"));
    // No group separator, comma as decimal separator, ';' between fields.
    QCOMPARE(lines.at(5), QByteArray("2026-07-21T16:50:14.175;0,050;12,500;;-154320,875;0,000"));
}

int main(int argc, char** argv)
{
    // setlocale returns null for a locale that isn't installed, which makes it a usable probe.
    g_localeAvailable = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
    if (g_localeAvailable)
        qputenv("LC_ALL", kCommaLocale);
    QCoreApplication app(argc, argv);
    TestCsvRecorderLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_csv_recorder_locale.moc"
