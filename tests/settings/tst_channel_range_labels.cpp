/*
 * Checks the range texts built from a channel's scaling, resistor, bridge and sensor settings for
 * data types 0 to 4. labels_data() feeds hand-made channels straight to the label code, while the
 * store tests go through a SettingsManager on a temporary file to show that the channel number
 * picks the right settings. selectorTexts() pins the order of the selection lists, whose positions
 * are the numbers used here as data type, subtype and bridge mode. Texts are compared character by
 * character, so blanks, signs and decimals count.
 */
#include "settings/ChannelRangeLabels.h"
#include "settings/ChannelTexts.h"
#include "settings/SettingsManager.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using Channel = ChannelRangeLabels::Channel;
// Lets Qt Test carry a Channel in a data column and fetch it again. The macro has to stand outside
// any namespace, hence its place before the helpers.
Q_DECLARE_METATYPE(ChannelRangeLabels::Channel)

namespace {

// Signs are given by code point, so they do not depend on the source encoding. U+2126 is the ohm
// sign, which does not compare equal to the Greek capital omega U+03A9.
const QString pm(QChar(0x00B1));
const QString celsius(QChar(0x2103));
const QString ohm(QChar(0x2126));

// Describes a straight line through (xmin, ymin) and (xmax, ymax). With 0 to 10 mapped to 0 to 250
// the slope is 25, so 0.001 becomes 0.025. The limits stay text because the label code has to
// parse them itself.
Channel scaled(const char *xmin, const char *xmax, const char *ymin, const char *ymax, const char *unit)
{
    Channel c;
    c.xmin = QString::fromLatin1(xmin);
    c.xmax = QString::fromLatin1(xmax);
    c.ymin = QString::fromLatin1(ymin);
    c.ymax = QString::fromLatin1(ymax);
    c.unit = QString::fromUtf8(unit);
    return c;
}

// Equal x limits define no slope, and the labels are then expected without scaling.
Channel unscaled(const char *unit)
{
    return scaled("1", "1", "0", "1", unit);
}

// Bridge mode 1 selects strain. Gauge factor and Poisson ratio are passed as text so that rows can
// also hold values that are not numbers.
Channel strain(int type, const char *gauge, const char *poisson)
{
    Channel c;
    c.bridgeMode = 1;
    c.strainType = type;
    c.gauge = QString::fromLatin1(gauge);
    c.poisson = QString::fromLatin1(poisson);
    c.unit = QStringLiteral("uE");
    return c;
}

// Takes the channel by value, so the caller's channel stays unchanged and calls can be nested
// inside a data row.
Channel withResistor(Channel c, const char *ohms)
{
    c.resistor = QString::fromLatin1(ohms);
    return c;
}

Channel withSubtype(int subtype)
{
    Channel c;
    c.subtype = subtype;
    return c;
}

Channel withBridgeMode(Channel c, int mode)
{
    c.bridgeMode = mode;
    return c;
}

// Labels with a sign and a unit for the nine ranges, e.g. "± 5 mA".
QStringList signed9(const QStringList &numbers, const QString &unit)
{
    QStringList labels;
    for (const QString &n : numbers)
        labels << pm + QLatin1Char(' ') + n + QLatin1Char(' ') + unit;
    return labels;
}

QStringList suffixed(const QStringList &entries, const QString &sign)
{
    QStringList labels;
    for (const QString &e : entries)
        labels << e + sign;
    return labels;
}

// Only the first and the last label are given; the rest are not checked.
QStringList ends9(const QString &first, const QString &last)
{
    // Creates nine null strings. labels() skips the null ones but still compares the list size, so
    // the label code must return nine entries.
    QStringList labels(9);
    labels.first() = first;
    labels.last() = last;
    return labels;
}

} // namespace

// Qt Test treats the private slots as tests and fills each one from the slot of the same name
// ending in _data. Helpers therefore belong outside this section.
class TestChannelRangeLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void labels_data();
    void labels();
    void storeChannelOutOfRangeGivesNothing_data();
    void storeChannelOutOfRangeGivesNothing();
    void storeValuesOfTheAskedChannelAreUsed_data();
    void storeValuesOfTheAskedChannelAreUsed();
    void selectorTexts();
};

void TestChannelRangeLabels::initTestCase()
{
    // Labels must not follow the user's locale (decimal comma, group separators).
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestChannelRangeLabels::labels_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QStringList>("expected");

    const QStringList voltages{"0.001", "0.015", "0.035", "0.075", "0.15", "0.5", "1.5", "5", "10"};

    // The default channel has scaling on with slope 1, which gives the bracket form with three
    // decimals instead of the plain sign form.
    QTest::newRow("default channel, DC voltage")
        << Channel() << 0
        << QStringList{"[-0.001 ... 0.001] V", "[-0.015 ... 0.015] V", "[-0.035 ... 0.035] V",
                       "[-0.075 ... 0.075] V", "[-0.150 ... 0.150] V", "[-0.500 ... 0.500] V",
                       "[-1.500 ... 1.500] V", "[-5.000 ... 5.000] V", "[-10.000 ... 10.000] V"};
    QTest::newRow("DC voltage, xmin equal to xmax") << unscaled("V") << 0 << signed9(voltages, "V");
    // Neither "abc" nor the empty text is a number. Both limits then count as 0 and are equal, so
    // the result is the same as with scaling off.
    QTest::newRow("DC voltage, scaling texts not numbers")
        << scaled("abc", "", "0", "1", "V") << 0 << signed9(voltages, "V");
    // Slope 250 / 10 = 25: the smallest range 0.001 gives 0.025 and the largest, 10, gives 250.
    QTest::newRow("DC voltage, scaled to bar")
        << scaled("0", "10", "0", "250", "bar") << 0 << ends9("[-0.025 ... 0.025] bar", "[-250.000 ... 250.000] bar");

    QTest::newRow("bridge ratiometric, unit scaling")
        << scaled("0", "1", "0", "1", "mV/V") << 2
        << ends9(pm + "0.2 mV/V [-0.200 ... 0.200] mV/V", pm + "2000 mV/V [-2000 ... 2000] mV/V");
    // The raw range stays in front and the scaled one follows. The slope is 500 / 2 = 250, so 0.2
    // becomes 50.0 and 2000 becomes 500000.
    QTest::newRow("bridge ratiometric, scaled to N")
        << scaled("0", "2", "0", "500", "N") << 2
        << ends9(pm + "0.2 mV/V [-50.0 ... 50.0] N", pm + "2000 mV/V [-500000 ... 500000] N");
    // Decimals shrink as the value grows: 0.2 is shown with three, 3 and 7 with two, 15 and 30
    // with one, and 100 and above with none.
    QTest::newRow("bridge ratiometric, decimals by size")
        << scaled("0", "1", "0", "1", "mV/V") << 2
        << QStringList{pm + "0.2 mV/V [-0.200 ... 0.200] mV/V", pm + "3 mV/V [-3.00 ... 3.00] mV/V",
                       pm + "7 mV/V [-7.00 ... 7.00] mV/V", pm + "15 mV/V [-15.0 ... 15.0] mV/V",
                       pm + "30 mV/V [-30.0 ... 30.0] mV/V", pm + "100 mV/V [-100 ... 100] mV/V",
                       pm + "300 mV/V [-300 ... 300] mV/V", pm + "1000 mV/V [-1000 ... 1000] mV/V",
                       pm + "2000 mV/V [-2000 ... 2000] mV/V"};
    QTest::newRow("bridge ratiometric, scaling off")
        << unscaled("mV/V") << 2
        << QStringList{pm + "0.2 mV/V", pm + "3 mV/V", pm + "7 mV/V", pm + "15 mV/V", pm + "30 mV/V",
                       pm + "100 mV/V", pm + "300 mV/V", pm + "1000 mV/V", pm + "2000 mV/V"};
    // Mode 5 is not in the selector's list of two modes, yet it has to give the ratiometric labels
    // and not an empty list.
    QTest::newRow("bridge mode 5 is ratiometric")
        << withBridgeMode(scaled("0", "1", "0", "1", "mV/V"), 5) << 2
        << ends9(pm + "0.2 mV/V [-0.200 ... 0.200] mV/V", pm + "2000 mV/V [-2000 ... 2000] mV/V");

    // Strain is 4000 times the mV/V range over a divisor set by the strain type. Here the divisor
    // is the gauge factor 2, so 0.2 gives 800 / 2 = 400. Values keep six significant digits, which
    // turns 2000000 into 2e+06.
    QTest::newRow("strain type 0, gauge factor 2")
        << strain(0, "2", "1") << 2
        << signed9({"400", "6000", "14000", "30000", "60000", "200000", "600000", "2e+06", "4e+06"}, "uE");
    // The divisor is 2 * (1 + 0.25) = 2.5, and 800 / 2.5 = 320.
    QTest::newRow("strain type 1, dummy gauge") << strain(1, "2", "0.25") << 2 << ends9(pm + " 320 uE", pm + " 3.2e+06 uE");
    QTest::newRow("strain type 2, half bridge poisson") << strain(2, "2", "1") << 2 << ends9(pm + " 200 uE", pm + " 2e+06 uE");
    QTest::newRow("strain type 3, half bridge bending") << strain(3, "2", "1") << 2 << ends9(pm + " 400 uE", pm + " 4e+06 uE");
    // Two active terms double the divisor of type 1: 2 * 2 * 1.25 = 5, and 800 / 5 = 160. Type 5
    // has to give the same result.
    QTest::newRow("strain type 4, half bridge axial") << strain(4, "2", "0.25") << 2 << ends9(pm + " 160 uE", pm + " 1.6e+06 uE");
    QTest::newRow("strain type 5, dummy gauges") << strain(5, "2", "0.25") << 2 << ends9(pm + " 160 uE", pm + " 1.6e+06 uE");
    QTest::newRow("strain type 6, full bridge poisson") << strain(6, "2", "1") << 2 << ends9(pm + " 100 uE", pm + " 1e+06 uE");
    // The divisor is 1 although the gauge factor is 2, so the full 800 remains. The unknown type
    // -1 below ends at the same value.
    QTest::newRow("strain type 7 ignores gauge factor") << strain(7, "2", "1") << 2 << ends9(pm + " 800 uE", pm + " 8e+06 uE");
    QTest::newRow("strain type -1 uses full factor") << strain(-1, "2", "1") << 2 << ends9(pm + " 800 uE", pm + " 8e+06 uE");
    // A zero divisor is passed through to the text as "inf". The next row gets there too, because
    // a gauge text that is not a number counts as 0.
    QTest::newRow("strain, gauge factor 0") << strain(0, "0", "1") << 2 << signed9(QStringList(9, "inf"), "uE");
    QTest::newRow("strain, gauge factor not a number") << strain(2, "x", "1") << 2 << signed9(QStringList(9, "inf"), "uE");

    // Voltage over resistance, in mA: 0.001 V / 100 ohm = 0.01 mA, and 10 V / 100 ohm = 100 mA.
    QTest::newRow("current, resistor 100, xmin equal to xmax")
        << withResistor(unscaled("mA"), "100") << 1
        << signed9({"0.01", "0.15", "0.35", "0.75", "1.5", "5", "15", "50", "100"}, "mA");
    // Without a usable resistor no current can be computed, so the labels fall back to the voltage
    // in mV, 0.001 V being 1 mV. This must hold with scaling on or off, and the channel's own unit
    // is not used.
    const QStringList millivolts =
        signed9({"1", "15", "35", "75", "150", "500", "1500", "5000", "10000"}, "mV");
    QTest::newRow("current, resistor 0, scaling on") << withResistor(Channel(), "0") << 1 << millivolts;
    QTest::newRow("current, resistor 0, scaling off") << withResistor(unscaled("mA"), "0") << 1 << millivolts;
    QTest::newRow("current, resistor not a number") << withResistor(Channel(), "ohm") << 1 << millivolts;
    // Scaling applies to the current, not to the voltage: slope 100 / 20 = 5 turns 0.01 mA into
    // 0.050 and 100 mA into 500.000.
    QTest::newRow("current, resistor 100, scaled to %")
        << withResistor(scaled("0", "20", "0", "100", "%"), "100") << 1
        << ends9("[-0.050 ... 0.050] %", "[-500.000 ... 500.000] %");

    // The blank at the end of each entry is part of the label; it separates the bracket from the
    // sign that suffixed() appends.
    QTest::newRow("thermocouple E")
        << withSubtype(0) << 3
        << suffixed({"[-270 ... -100] ", "[-100 ... 10] ", "[10 ... 350] ", "[350 ... 700] ", "[700 ... 1000] ",
                     "Full [-270 ... 1000] "}, celsius);
    QTest::newRow("thermocouple J")
        << withSubtype(1) << 3
        << suffixed({"[-210 ... 0] ", "[0 ... 400] ", "[400 ... 800] ", "[800 ... 1000] ", "[1000 ... 1200] ",
                     "Full [-210 ... 1200] "}, celsius);
    QTest::newRow("thermocouple K")
        << withSubtype(2) << 3
        << suffixed({"[-250 ... -100] ", "[-100 ... 100] ", "[100 ... 400] ", "[400 ... 800] ", "[800 ... 1200] ",
                     "Full [-250 ... 1200] "}, celsius);
    QTest::newRow("thermocouple T has five")
        << withSubtype(3) << 3
        << suffixed({"[-250 ... -150] ", "[-150 ... 0] ", "[0 ... 200] ", "[200 ... 400] ", "Full [-250 ... 400] "},
                    celsius);
    // An unknown thermocouple subtype gives no labels, whereas an unknown RTD subtype falls back
    // to the PT list, as the row for subtype 9 shows.
    QTest::newRow("thermocouple subtype 4") << withSubtype(4) << 3 << QStringList();
    QTest::newRow("thermocouple subtype -1") << withSubtype(-1) << 3 << QStringList();

    const QStringList rtd = suffixed({"[-200 ... -130] ", "[-200 ... 700] ", "[-200 ... 850] "}, celsius);
    QTest::newRow("PT 100") << withSubtype(0) << 4 << rtd;
    QTest::newRow("PT 1000") << withSubtype(1) << 4 << rtd;
    QTest::newRow("RTD subtype 9 falls back") << withSubtype(9) << 4 << rtd;
    QTest::newRow("resistor")
        << withSubtype(2) << 4
        << suffixed({"10 ", "150 ", "350 ", "750 ", "1500 ", "5000 ", "15000 ", "50000 ", "100000 "}, ohm);

    QTest::newRow("data type 5") << Channel() << 5 << QStringList();
    QTest::newRow("data type -1") << Channel() << -1 << QStringList();
}

void TestChannelRangeLabels::labels()
{
    QFETCH(Channel, channel);
    QFETCH(int, dataType);
    QFETCH(QStringList, expected);

    const QStringList actual = ChannelRangeLabels::labels(channel, dataType);
    // The sizes are compared first because QCOMPARE leaves the function on a mismatch, which keeps
    // the index below within both lists.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Tests for null, not for empty: an expected text that is empty but not null would still
        // be compared.
        if (!expected[i].isNull())
            QCOMPARE(actual[i], expected[i]);
    }
}

void TestChannelRangeLabels::storeChannelOutOfRangeGivesNothing_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("count");

    // Valid channels are 1 to 4 and valid data types 0 to 4. The last two rows expect 9 and 3
    // labels, so a function that returned nothing for any input would fail.
    QTest::newRow("channel 0") << 0 << 0 << 0;
    QTest::newRow("channel 5") << 5 << 0 << 0;
    QTest::newRow("channel 255") << 255 << 1 << 0;
    QTest::newRow("data type 5") << 1 << 5 << 0;
    QTest::newRow("data type 255") << 4 << 255 << 0;
    QTest::newRow("channel 1") << 1 << 0 << 9;
    QTest::newRow("channel 4, RTD") << 4 << 4 << 3;
}

void TestChannelRangeLabels::storeChannelOutOfRangeGivesNothing()
{
    QFETCH(int, channel);
    QFETCH(int, dataType);
    QFETCH(int, count);

    // The fresh directory holds no settings file, so the store starts from its defaults. It is
    // declared before the store so that the store is destroyed first.
    QTemporaryDir dir;
    SettingsManager store(dir.filePath(QStringLiteral("KORVEX-4.ini")));
    QCOMPARE(ChannelRangeLabels::labelsForChannel(store, channel, dataType).size(), count);
}

void TestChannelRangeLabels::storeValuesOfTheAskedChannelAreUsed_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // One property changes while the other defaults stay: x from 0.5 to 1 maps to y from 0 to 1,
    // so y = 2x - 1. Range 10 then runs from -21 to 19.
    QTest::newRow("xmin") << QByteArray("xmin_range_3") << QVariant("0.5") << 0 << 8
                          << "[-21.000 ... 19.000] V";
    QTest::newRow("xmax") << QByteArray("xmax_range_3") << QVariant("2") << 0 << 8 << "[-5.000 ... 5.000] V";
    // The slope is (1 - 5) / 1 = -4 with offset 5, so -10 gives 45 and 10 gives -35. The ends keep
    // the order of the input and are not sorted.
    QTest::newRow("ymin") << QByteArray("ymin_range_3") << QVariant("5") << 0 << 8 << "[45.000 ... -35.000] V";
    QTest::newRow("ymax") << QByteArray("ymax_range_3") << QVariant("3") << 0 << 8 << "[-30.000 ... 30.000] V";
    QTest::newRow("unit") << QByteArray("an_in3_unit") << QVariant("Nm") << 0 << 0 << "[-0.001 ... 0.001] Nm";
    QTest::newRow("resistor") << QByteArray("resistor_3") << QVariant("0") << 1 << 0 << pm + " 1 mV";
    // Mode 1 switches from ratiometric to strain labels. The unit stays V because the row changes
    // nothing else.
    QTest::newRow("bridge mode") << QByteArray("bridge_type_3") << QVariant(1) << 2 << 0 << pm + " 800 V";
    QTest::newRow("subtype") << QByteArray("rtd_type_3") << QVariant(2) << 4 << 0 << "10 " + ohm;
}

void TestChannelRangeLabels::storeValuesOfTheAskedChannelAreUsed()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, dataType);
    QFETCH(int, index);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    SettingsManager store(dir.filePath(QStringLiteral("KORVEX-4.ini")));
    // Taken before the change and used as the expected result for the other channels, which works
    // because the four channels have equal defaults for these labels.
    const QStringList before = ChannelRangeLabels::labelsForChannel(store, 3, dataType);
    // setProperty() returns true only for a declared property, so a misspelt name fails here
    // instead of creating a dynamic property without effect.
    QVERIFY(store.setProperty(property.constData(), value));

    // value() gives an empty string for an index past the end, so a list that is too short fails
    // the comparison and does not stop the program.
    QCOMPARE(ChannelRangeLabels::labelsForChannel(store, 3, dataType).value(index), expected);
    for (int other : {1, 2, 4})
        QCOMPARE(ChannelRangeLabels::labelsForChannel(store, other, dataType), before);
}

void TestChannelRangeLabels::selectorTexts()
{
    // The order matters more than the wording: position 0 is data type 0 in the label tests, and
    // position 4 is data type 4.
    QCOMPARE(ChannelTexts::inputTypes(),
             (QStringList{"DC Voltage", "Current", "Bridge", "Thermocouple", "RTD - Resistor"}));
    QCOMPARE(ChannelTexts::subtypes(3), (QStringList{"E", "J", "K", "T"}));
    QCOMPARE(ChannelTexts::subtypes(4), (QStringList{"PT 100", "PT 1000", "Resistor"}));
    QCOMPARE(ChannelTexts::subtypes(0), QStringList());
    QCOMPARE(ChannelTexts::bridgeModes(), (QStringList{"Ratiometric", "Strain Gage"}));
    QCOMPARE(ChannelTexts::digitalFilters(),
             (QStringList{"Disable", "50 Hz Rejection", "FIR Low Pass", "Moving Average"}));
    // Some entries use an en dash and others a plain hyphen, and the comparison keeps them apart.
    // Spot checks at both ends of the list, together with its size, catch entries that have
    // shifted.
    const QStringList strains = ChannelTexts::strainTypes();
    QCOMPARE(strains.size(), 11);
    QCOMPARE(strains.at(0), QStringLiteral("Quarter Bridge \u2013 Axial & Bending"));
    QCOMPARE(strains.at(1), QStringLiteral("Quarter Bridge - With Dummy Gauge - Axial & Bending"));
    QCOMPARE(strains.at(9), QStringLiteral("Full Bridge \u2013 Poisson \u2013 Bending"));
    QCOMPARE(strains.at(10), QStringLiteral("Full Bridge - Torsion"));
}

// Label and selector texts need no windows, so the test runs with a core application and without a
// display.
QTEST_GUILESS_MAIN(TestChannelRangeLabels)
#include "tst_channel_range_labels.moc"
