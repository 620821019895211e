#include "session/FixedDecimalFormat.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

// Recordings must not change by a byte when their numbers are written without QLocale:
// every case is compared with what QLocale writes for the same locale.
class TestFixedDecimalFormat : public QObject
{
    Q_OBJECT

private slots:
    void writesWhatQLocaleWrites_data();
    void writesWhatQLocaleWrites();
    void agreesWithQLocaleOnManyValues_data();
    void agreesWithQLocaleOnManyValues();
};

namespace {

QLocale withoutGroups(const char* name)
{
    QLocale locale = QLatin1String(name) == QLatin1String("C") ? QLocale::c() : QLocale(QLatin1String(name));
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QByteArray qlocaleText(const QLocale& locale, double value, int decimals)
{
    return locale.toString(value, 'f', decimals).toUtf8();
}

// Values a recording meets and the ones where a formatter goes wrong: ties (exact binary
// fractions with a 5 after the last decimal), carries through nines, values just beside a
// tie, signs of values that round to zero, the limits of the fast path and beyond.
QList<double> awkwardValues()
{
    QList<double> values{0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0625, -0.0625, 1.0625, 9.5, 99.5, 999.9995,
                         0.9995, 9.9999999, -9.9999999, 0.0004, -0.0004, -0.0005, 1e-9, -1e-9, 5e-324,
                         123456789.0625, 999999999999999.5, 1e15, -1e15, 999999999999999.0, 4503599627370496.5,
                         1e20, -1e20, 1e300, double(std::numeric_limits<float>::max()),
                         double(std::numeric_limits<float>::min()), 1.0 / 3, -2.0 / 3, 0.1, 0.7, 1234.5678,
                         std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
    for (double v : {0.05, 0.005, 0.0005, 0.00005, 1.005, 2.675, 1.45, 8.345})
        values << v << std::nextafter(v, 0.0) << std::nextafter(v, 1.0) << -v;
    return values;
}

} // namespace

void TestFixedDecimalFormat::writesWhatQLocaleWrites_data()
{
    QTest::addColumn<QByteArray>("localeName");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("expected");

    // The texts a reader of these files knows.
    QTest::newRow("C, ordinary") << QByteArray("C") << 12.5 << 3 << QByteArray("12.500");
    QTest::newRow("C, tie rounds away from zero") << QByteArray("C") << 0.0625 << 3 << QByteArray("0.063");
    QTest::newRow("C, negative tie") << QByteArray("C") << -2.5 << 0 << QByteArray("-3");
    QTest::newRow("C, carry through nines") << QByteArray("C") << 9.9996 << 3 << QByteArray("10.000");
    QTest::newRow("C, -0 has no sign") << QByteArray("C") << -0.0 << 3 << QByteArray("0.000");
    QTest::newRow("C, rounded to zero keeps the sign") << QByteArray("C") << -0.0004 << 3 << QByteArray("-0.000");
    QTest::newRow("C, no decimals") << QByteArray("C") << 1234567.0 << 0 << QByteArray("1234567");
    QTest::newRow("German comma") << QByteArray("de_DE") << -154320.875 << 3 << QByteArray("-154320,875");
    QTest::newRow("Swedish minus sign") << QByteArray("sv_SE") << -1.5 << 2 << QByteArray("\xe2\x88\x92" "1,50");
    QTest::newRow("Arabic digits") << QByteArray("ar_EG") << 1.5 << 1
                                   << QByteArray("\xd9\xa1\xd9\xab\xd9\xa5");
    QTest::newRow("not a number") << QByteArray("C") << std::numeric_limits<double>::quiet_NaN() << 3
                                  << QByteArray("nan");
}

void TestFixedDecimalFormat::writesWhatQLocaleWrites()
{
    QFETCH(QByteArray, localeName);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QByteArray, expected);

    const QLocale locale = withoutGroups(localeName.constData());
    QCOMPARE(qlocaleText(locale, value, decimals), expected);
    QCOMPARE(FixedDecimalFormat(locale).format(value, decimals), expected);
}

void TestFixedDecimalFormat::agreesWithQLocaleOnManyValues_data()
{
    QTest::addColumn<QByteArray>("localeName");
    QTest::addColumn<bool>("groups");
    for (const char* name : {"C", "en_US", "de_DE", "sv_SE", "fr_CH", "ar_EG", "fa_IR"})
        QTest::newRow(name) << QByteArray(name) << false;
    // With group separators nothing is taken on the fast path.
    QTest::newRow("en_US with group separators") << QByteArray("en_US") << true;
}

void TestFixedDecimalFormat::agreesWithQLocaleOnManyValues()
{
    QFETCH(QByteArray, localeName);
    QFETCH(bool, groups);

    QLocale locale = withoutGroups(localeName.constData());
    if (groups)
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
    const FixedDecimalFormat format(locale);

    QList<double> values = awkwardValues();
    QRandomGenerator random(20261214);
    for (int i = 0; i < 4000; ++i) {
        // Spread over the magnitudes a measurement takes, as doubles and as the device's floats.
        const double magnitude = std::ldexp(random.generateDouble() + 0.5, random.bounded(-40, 52));
        const double value = random.bounded(2) ? magnitude : -magnitude;
        values << value << double(float(value));
        // Exact binary fractions: ties for some count of decimals.
        values << double(random.bounded(-2000000, 2000000)) / double(1 << random.bounded(0, 18));
    }

    int compared = 0;
    for (double value : std::as_const(values)) {
        for (int decimals : {0, 1, 2, 3, 4, 5, 6, 9, 15, 16, 20}) {
            const QByteArray expected = qlocaleText(locale, value, decimals);
            QByteArray written("prefix;");
            format.append(written, value, decimals);
            if (written != "prefix;" + expected)
                QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: QLocale writes \"%3\", the format \"%4\"")
                                     .arg(value, 0, 'g', 17)
                                     .arg(decimals)
                                     .arg(QString::fromUtf8(expected), QString::fromUtf8(written.mid(7)))));
            ++compared;
        }
    }
    QVERIFY(compared > 100000);
}

QTEST_GUILESS_MAIN(TestFixedDecimalFormat)
#include "tst_fixed_decimal_format.moc"
