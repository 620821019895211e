/*
 * Checks the settings store against a hand-written table of its properties and against INI files,
 * good and bad. Most tests walk the store through Qt's meta-object, so a property added to the
 * store is picked up by the helpers, and the table and the count of 89 must then be updated with
 * it. Data flows from a raw file or a first store, through loading, into a snapshot that is
 * compared by name, while one spy per change signal counts the notifications. Every test and data
 * row works in its own temporary directory, so rows can reuse the same file name.
 */
#include "settings/ConfigurationFile.h"
#include "settings/SettingsManager.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// One expected setting. The type held in defaultValue matters as well as the value, because the
// test compares it with the property's type.
struct SchemaRow
{
    QString name;
    QString section;
    QVariant defaultValue;
};

// The settings table as the program documents it: declaration order, INI section, default.
QList<SchemaRow> documentedSchema()
{
    // The order of the rows is part of the contract: newStoreHoldsDocumentedProperties() compares
    // row i with property i. There are 18 settings per channel and 17 single ones, 18 * 4 + 17 =
    // 89.
    QList<SchemaRow> rows;
    const auto one = [&rows](const QString &name, const char *section, const QVariant &value) {
        rows.append({name, QString::fromLatin1(section), value});
    };
    // Expands a pattern into four rows in channel order: "ain_type_%1" gives ain_type_1 to
    // ain_type_4, with the same section and default for each.
    const auto perChannel = [&one](const char *pattern, const char *section, const QVariant &value) {
        for (int n = 1; n <= 4; ++n)
            one(QString::fromLatin1(pattern).arg(n), section, value);
    };
    perChannel("ain_type_%1", "integer", 0);
    perChannel("ain_enable_%1", "integer", false);
    perChannel("ain_range_%1", "integer", 0);
    // Not done with perChannel because the default differs by channel: "Channel 1" to "Channel 4".
    for (int n = 1; n <= 4; ++n)
        one(QStringLiteral("an_in%1_name").arg(n), "float", QStringLiteral("Channel %1").arg(n));
    perChannel("an_in%1_unit", "float", QStringLiteral("V"));
    perChannel("xmin_range_%1", "float", QStringLiteral("0"));
    perChannel("xmax_range_%1", "float", QStringLiteral("1"));
    perChannel("ymin_range_%1", "float", QStringLiteral("0"));
    perChannel("ymax_range_%1", "float", QStringLiteral("1"));
    perChannel("resistor_%1", "float", QStringLiteral("100"));
    perChannel("rtd_type_%1", "integer", 0);
    perChannel("bridge_type_%1", "integer", 0);
    one("record_enable", "integer", false);
    // The one boolean that starts as true, which makes it useful for telling a value read as false
    // from a default.
    one("save_type", "integer", true);
    perChannel("save_ain%1_enable", "integer", false);
    one("save_din_enable", "integer", false);
    one("save_dout_enable", "integer", false);
    one("save_encoder_enable", "integer", false);
    one("save_temperature_enable", "integer", false);
    one("digital_in_enable", "integer", false);
    one("digital_out_enable", "integer", false);
    one("encoder_enable", "integer", false);
    perChannel("tare_status_%1", "integer", false);
    one("enable_10V", "integer", false);
    one("sensor_V", "integer", 0);
    one("freq_sel", "integer", 0);
    one("significant_digit", "integer", 4);
    // The section does not tell the type: this integer lives in "float", while the gauge and
    // traverse texts live in "integer". Moving a key to the section its type suggests would make
    // existing files lose it, as a key in the wrong section is ignored.
    one("appLanguage", "float", 0);
    one("ui_fontSizeMultiplier", "integer", 100);
    // An empty QString and not an empty QVariant, so that the type check still sees a text
    // property.
    one("ui_fontFamily", "float", QString());
    one("ui_themeIndex", "integer", 0);
    perChannel("strain_type_%1", "integer", 0);
    perChannel("gauge_%1", "integer", QStringLiteral("1"));
    perChannel("traverse_%1", "integer", QStringLiteral("1"));
    perChannel("digital_filter_%1", "integer", 0);
    return rows;
}

// Settings that keep their current value when a loaded file lacks them. The others go back to
// their default in that case.
const QStringList heldWhenMissing{
    QStringLiteral("ui_fontSizeMultiplier"), QStringLiteral("ui_themeIndex"), QStringLiteral("ui_fontFamily")};

QList<QMetaProperty> storeProperties()
{
    const QMetaObject &mo = SettingsManager::staticMetaObject;
    QList<QMetaProperty> props;
    // Starting at propertyOffset() leaves out what QObject itself declares. Position 0 in the list
    // is therefore the store's first property, and positions here are not absolute meta-object
    // indexes.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
        props.append(mo.property(i));
    return props;
}

// Codes a settings file may hold for the ranged integer settings (name prefix, lowest, highest).
struct CodeRange
{
    const char *prefix;
    int low;
    int high;
};
constexpr CodeRange kCodeRanges[] = {
    {"ain_type_", 0, 4}, {"ain_range_", 0, 8}, {"rtd_type_", 0, 3}, {"bridge_type_", 0, 1},
    {"sensor_V", 0, 1}, {"freq_sel", 0, 6}, {"significant_digit", 1, 7}, {"appLanguage", 0, 1},
    {"strain_type_", 0, 10}, {"digital_filter_", 0, 3},
};

// A value of the property's type that differs from `current`, staying inside the range
// the setter keeps and a file may hold (so it is stored and read back as written).
QVariant differentValue(const QMetaProperty &prop, const QVariant &current, int salt)
{
    for (const CodeRange &range : kCodeRanges) {
        if (QByteArray(prop.name()).startsWith(range.prefix)) {
            const int span = range.high - range.low + 1;
            // Steps through the range and wraps at its end. For significant_digit (1 to 7) holding
            // 4 with salt 69 this gives 1 + (4 - 1 + 1 + 69) % 7 = 4, the current value again, so
            // the next step moves on to 5. That step is enough because each range has at least two
            // codes.
            int value = range.low + (current.toInt() - range.low + 1 + salt) % span;
            if (value == current.toInt())
                value = range.low + (value - range.low + 1) % span;
            return value;
        }
    }
    if (prop.typeId() == QMetaType::QString)
        return QStringLiteral("x%1").arg(salt);   // within every text limit

    switch (prop.typeId()) {
    case QMetaType::Bool:
        return !current.toBool();
    case QMetaType::Int:
        // The theme index is held to 0 or 1 and the font size to 80 to 150 by their setters. The
        // values picked here stay inside those limits, since a clamped value would not read back
        // as written.
        if (QByteArray(prop.name()) == "ui_themeIndex")
            return current.toInt() == 0 ? 1 : 0;
        if (QByteArray(prop.name()) == "ui_fontSizeMultiplier")
            return current.toInt() == 120 ? 90 : 120;
        return current.toInt() + 1 + salt;
    default:
        return current.toString() + QStringLiteral("x%1").arg(salt);
    }
}

// One spy per change signal, to count every notification the store sends.
class ChangeSpies
{
public:
    // Spies are built in the order of storeProperties(), so a position in that list also finds its
    // spy. Counting starts here: changes made before construction are not seen.
    explicit ChangeSpies(SettingsManager &store)
    {
        for (const QMetaProperty &prop : storeProperties())
            m_spies.push_back(std::make_unique<QSignalSpy>(&store, prop.notifySignal()));
    }

    int total() const
    {
        // Comparing the sum with the expected number shows that no other property sent a signal,
        // which a look at a single spy would miss.
        int sum = 0;
        for (const auto &spy : m_spies)
            sum += int(spy->count());
        return sum;
    }

    int count(int propertyIndex) const { return int(m_spies[size_t(propertyIndex)]->count()); }

private:
    // Held by pointer because a QSignalSpy can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Reads each property by name into a map, so two stores, or one store at two moments, can be
// compared in a single step without listing the settings.
QVariantMap snapshot(const SettingsManager &store)
{
    QVariantMap values;
    for (const QMetaProperty &prop : storeProperties())
        values.insert(QString::fromLatin1(prop.name()), prop.read(&store));
    return values;
}

void setEveryPropertyAwayFromDefault(SettingsManager &store)
{
    // The salt grows with each property, so the free texts become "x" with a different number
    // each. A text stored under the wrong key then shows up in a comparison.
    int salt = 0;
    for (const QMetaProperty &prop : storeProperties())
        QVERIFY(prop.write(&store, differentValue(prop, prop.read(&store), ++salt)));
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void newStoreHoldsDocumentedProperties();
    void loadWithoutFileKeepsDefaultsSilently();
    void settersNotifyOnlyOnChange();
    void settersNormaliseApplicationSettings_data();
    void settersNormaliseApplicationSettings();
    void readingConvertsValues_data();
    void readingConvertsValues();
    void roundTripKeepsEveryKey();
    void ownFileIsCompleteWhenSaveReturns();
    void textsKeptExactly_data();
    void textsKeptExactly();
    void missingKeysTakeDefaultsExceptApplicationSettings();
    void unknownKeysSurviveSave();
    void channelAccessorsAddressOneChannel();
    void iniSuffixRule_data();
    void iniSuffixRule();
    void configurationFileSaveAppendsSuffix();
    void configurationFileLoadNeedsAnExistingFile();
    void configurationFileWithNumbersNoDeviceHoldsIsRefused_data();
    void configurationFileWithNumbersNoDeviceHoldsIsRefused();
    void badFilesGiveSaneValues_data();
    void badFilesGiveSaneValues();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void writeRaw(const QString &fileName, const QByteArray &content);
    QByteArray readRaw(const QString &fileName);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsStore::init()
{
    // Runs before each test and data row. Assigning the new directory deletes the one before it,
    // so a KORVEX-4.ini written by an earlier row is never read by a later one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsStore::writeRaw(const QString &fileName, const QByteArray &content)
{
    // Writes bytes directly and not through QSettings, so a test decides exactly what the file
    // holds, including text that QSettings would quote or escape.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QByteArray TestSettingsStore::readRaw(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as empty, so the contains() checks of the caller fail and
    // report it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestSettingsStore::newStoreHoldsDocumentedProperties()
{
    SettingsManager store(path(QStringLiteral("KORVEX-4.ini")));
    const QList<SchemaRow> schema = documentedSchema();
    const QList<QMetaProperty> props = storeProperties();
    // The count is written out as a number so that adding or removing a property has to be
    // confirmed here. The sizes must agree before the loop, which uses one index for both lists.
    QCOMPARE(props.size(), 89);
    QCOMPARE(SettingsManager::propertyCount, 89);
    QCOMPARE(props.size(), schema.size());

    const QMetaObject &mo = SettingsManager::staticMetaObject;
    for (int i = 0; i < props.size(); ++i) {
        const QMetaProperty &prop = props[i];
        const SchemaRow &row = schema[i];
        QCOMPARE(QString::fromLatin1(prop.name()), row.name);
        // Compared apart from the value, so a number stored as text, such as "0" for 0, does not
        // pass as the documented default.
        QCOMPARE(prop.typeId(), row.defaultValue.typeId());
        QVERIFY2(prop.isWritable() && prop.hasNotifySignal(), prop.name());
        QCOMPARE(prop.notifySignal().name(), QByteArray(prop.name()) + "Changed");
        // Change signals are declared in property order.
        QCOMPARE(prop.notifySignalIndex(), mo.methodOffset() + i);
        QCOMPARE(prop.read(&store), row.defaultValue);
    }
}

void TestSettingsStore::loadWithoutFileKeepsDefaultsSilently()
{
    SettingsManager store(path(QStringLiteral("absent/KORVEX-4.ini")));
    const QVariantMap defaults = snapshot(store);
    ChangeSpies spies(store);

    store.loadSettings();

    QCOMPARE(spies.total(), 0);
    QCOMPARE(snapshot(store), defaults);
    // Loading must not create anything: neither the missing folder nor a file of defaults may
    // appear.
    QVERIFY(!QFile::exists(path(QStringLiteral("absent/KORVEX-4.ini"))));
}

void TestSettingsStore::settersNotifyOnlyOnChange()
{
    SettingsManager store(path(QStringLiteral("s.ini")));
    const QList<QMetaProperty> props = storeProperties();
    ChangeSpies spies(store);

    for (int i = 0; i < props.size(); ++i) {
        const QMetaProperty &prop = props[i];
        const QVariant before = prop.read(&store);
        QVERIFY(prop.write(&store, before));
        // Writing back the value already held must stay silent; the same is checked again below
        // with the changed value.
        QCOMPARE(spies.count(i), 0);

        const QVariant changed = differentValue(prop, before, i);
        QVERIFY(prop.write(&store, changed));
        QCOMPARE(prop.read(&store), changed);
        QCOMPARE(spies.count(i), 1);
        // Each earlier property has sent exactly one signal, so the total after property i is i +
        // 1. A setter that also changed another setting would raise it.
        QCOMPARE(spies.total(), i + 1);

        QVERIFY(prop.write(&store, changed));
        QCOMPARE(spies.count(i), 1);
    }

    // Text comparison is case-sensitive.
    store.setAn_in1_unit(QStringLiteral("mv"));
    QSignalSpy unitSpy(&store, &SettingsManager::an_in1_unitChanged);
    store.setAn_in1_unit(QStringLiteral("mV"));
    QCOMPARE(unitSpy.count(), 1);
}

void TestSettingsStore::settersNormaliseApplicationSettings_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");

    // The rows sit on both sides of each limit: 151 becomes 150 while 150 stays, and 79 becomes 80
    // while 80 stays.
    QTest::newRow("font 500") << "ui_fontSizeMultiplier" << 500 << 150;
    QTest::newRow("font 151") << "ui_fontSizeMultiplier" << 151 << 150;
    QTest::newRow("font 150") << "ui_fontSizeMultiplier" << 150 << 150;
    QTest::newRow("font 80") << "ui_fontSizeMultiplier" << 80 << 80;
    QTest::newRow("font 79") << "ui_fontSizeMultiplier" << 79 << 80;
    QTest::newRow("font 10") << "ui_fontSizeMultiplier" << 10 << 80;
    QTest::newRow("theme 7") << "ui_themeIndex" << 7 << 1;
    QTest::newRow("theme 1") << "ui_themeIndex" << 1 << 1;
    QTest::newRow("theme -3") << "ui_themeIndex" << -3 << 0;
}

void TestSettingsStore::settersNormaliseApplicationSettings()
{
    QFETCH(QString, property);
    QFETCH(int, written);
    QFETCH(int, stored);

    SettingsManager store(path(QStringLiteral("n.ini")));
    const QByteArray name = property.toLatin1();
    const int before = store.property(name).toInt();
    const QMetaProperty prop = store.metaObject()->property(store.metaObject()->indexOfProperty(name));
    QSignalSpy spy(&store, prop.notifySignal());

    // Succeeds even when the value is clamped, so the stored value has to be read back to see what
    // was kept.
    QVERIFY(store.setProperty(name, written));
    QCOMPARE(store.property(name).toInt(), stored);
    // The signal depends on the stored value and not on the written one. Theme -3 becomes 0, which
    // the store already held, so nothing is sent; font 500 becomes 150 in place of 100, which
    // sends one.
    QCOMPARE(spy.count(), stored == before ? 0 : 1);
}

void TestSettingsStore::readingConvertsValues_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    // Font size and theme are moved to the nearest limit on reading, whereas a code out of its
    // range, such as freq_sel=12 below, falls back to the default.
    QTest::newRow("font 500 reads 150") << QByteArray("[integer]\nui_fontSizeMultiplier=500\n")
                                        << "ui_fontSizeMultiplier" << QVariant(150);
    QTest::newRow("font 10 reads 80") << QByteArray("[integer]\nui_fontSizeMultiplier=10\n")
                                      << "ui_fontSizeMultiplier" << QVariant(80);
    QTest::newRow("theme 7 reads 1") << QByteArray("[integer]\nui_themeIndex=7\n") << "ui_themeIndex" << QVariant(1);
    QTest::newRow("theme -3 reads 0") << QByteArray("[integer]\nui_themeIndex=-3\n") << "ui_themeIndex" << QVariant(0);
    QTest::newRow("integer text") << QByteArray("[integer]\nain_type_2=abc\n") << "ain_type_2" << QVariant(0);
    QTest::newRow("integer number") << QByteArray("[integer]\nain_type_2=3\n") << "ain_type_2" << QVariant(3);
    QTest::newRow("rate code out of range") << QByteArray("[integer]\nfreq_sel=12\n") << "freq_sel" << QVariant(0);
    QTest::newRow("float section int") << QByteArray("[float]\nappLanguage=1\n") << "appLanguage" << QVariant(1);
    // An empty value counts as false and not as missing: save_type starts as true, so reading
    // false proves that the key was used.
    QTest::newRow("bool empty") << QByteArray("[integer]\nsave_type=\n") << "save_type" << QVariant(false);
    QTest::newRow("bool 0") << QByteArray("[integer]\nsave_type=0\n") << "save_type" << QVariant(false);
    QTest::newRow("bool false") << QByteArray("[integer]\nsave_type=false\n") << "save_type" << QVariant(false);
    QTest::newRow("bool true") << QByteArray("[integer]\nain_enable_3=true\n") << "ain_enable_3" << QVariant(true);
    QTest::newRow("bool 1") << QByteArray("[integer]\nain_enable_3=1\n") << "ain_enable_3" << QVariant(true);
    // Any text other than the ones above is true here; a word is not checked for its meaning.
    QTest::newRow("bool other text") << QByteArray("[integer]\nain_enable_3=yes\n") << "ain_enable_3" << QVariant(true);
    QTest::newRow("text in integer section")
        << QByteArray("[integer]\ngauge_4=2.50\n") << "gauge_4" << QVariant(QStringLiteral("2.50"));
    // A key is looked up only in its own section, so the 4 under [float] is not taken and the
    // default 0 remains.
    QTest::newRow("key in wrong section ignored")
        << QByteArray("[float]\nain_type_1=4\n") << "ain_type_1" << QVariant(0);
    QTest::newRow("schema version ignored")
        << QByteArray("[meta]\nconfig_schema=99\n[integer]\nsensor_V=1\n") << "sensor_V" << QVariant(1);
}

void TestSettingsStore::readingConvertsValues()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    const QString file = path(QStringLiteral("KORVEX-4.ini"));
    writeRaw(file, ini);
    SettingsManager store(file);
    store.loadSettings();
    QCOMPARE(store.property(property.toLatin1()), expected);
}

void TestSettingsStore::roundTripKeepsEveryKey()
{
    SettingsManager source(path(QStringLiteral("source.ini")));
    setEveryPropertyAwayFromDefault(source);
    const QVariantMap written = snapshot(source);

    const QString file = path(QStringLiteral("copy.ini"));
    // Announced before the call, because Qt Test matches it against messages that come later. A
    // message that never comes fails the test, so this also checks the log line.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Saving configuration to file --> .*copy\\.ini")));
    source.saveToFile(file, QSettings::IniFormat);

    QSettings ini(file, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("meta/config_schema")).toInt(), 1);
    // The 89 settings and meta/config_schema, nothing more. A stray key would make the count fail
    // even though each documented key is present.
    QCOMPARE(ini.allKeys().size(), 89 + 1);
    for (const SchemaRow &row : documentedSchema())
        QVERIFY2(ini.contains(row.section + QLatin1Char('/') + row.name), qPrintable(row.name));

    SettingsManager target(path(QStringLiteral("target.ini")));
    ChangeSpies spies(target);
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Loading configuration from file --> .*copy\\.ini")));
    target.loadFromFile(file);
    QCOMPARE(snapshot(target), written);
    // Every written value differs from the default the fresh target holds, so loading must send
    // one signal per property and none twice.
    QCOMPARE(spies.total(), 89);
}

void TestSettingsStore::ownFileIsCompleteWhenSaveReturns()
{
    const QString file = path(QStringLiteral("KORVEX-4.ini"));
    SettingsManager store(file);
    store.setGauge_2(QStringLiteral("2.50"));
    store.setFreq_sel(6);
    store.saveSettings();

    // Read the bytes while the store still lives: nothing may wait in a cache.
    const QByteArray raw = readRaw(file);
    QVERIFY(raw.contains("[meta]"));
    QVERIFY(raw.contains("config_schema=1"));
    QVERIFY(raw.contains("gauge_2=2.50"));
    QVERIFY(raw.contains("freq_sel=6"));
    // Never set in this test, so its presence shows that saving writes untouched defaults too.
    QVERIFY(raw.contains("save_type=true"));

    SettingsManager reread(file);
    reread.loadSettings();
    QCOMPARE(snapshot(reread), snapshot(store));
}

void TestSettingsStore::textsKeptExactly_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("trailing zero") << QStringLiteral("2.50");
    // An empty text must be stored as a value of its own. The target starts with "other" in
    // ymax_range_2, so losing the key or skipping the empty value would show.
    QTest::newRow("empty") << QString();
    QTest::newRow("comma") << QStringLiteral("a, b");
    // QSettings writes its own typed values with a leading @, so a text that looks like one has to
    // be escaped to come back as text. The comma and the outer blanks are at risk in the same way,
    // as an INI file gives both a meaning of its own.
    QTest::newRow("leading at") << QStringLiteral("@Variant(x)");
    QTest::newRow("blanks around") << QStringLiteral("  padded ");
    QTest::newRow("non-latin") << QStringLiteral("Kanal ÇĞŞ℃Ω");
    QTest::newRow("ini syntax") << QStringLiteral("x=y;z [s]");
    QTest::newRow("quotes and backslash") << QStringLiteral("say \"hi\" \\ back");
}

void TestSettingsStore::textsKeptExactly()
{
    QFETCH(QString, text);

    SettingsManager source(path(QStringLiteral("a.ini")));
    // These three settings keep texts longer than ten characters, whereas channel names and units
    // read from a file are cut there, as badFilesGiveSaneValues() shows.
    source.setYmax_range_2(text);
    source.setTraverse_3(text);
    source.setUi_fontFamily(text);
    const QString file = path(QStringLiteral("texts.ini"));
    source.saveToFile(file);

    SettingsManager target(path(QStringLiteral("b.ini")));
    target.setYmax_range_2(QStringLiteral("other"));
    target.loadFromFile(file);
    QCOMPARE(target.ymax_range_2(), text);
    QCOMPARE(target.traverse_3(), text);
    QCOMPARE(target.ui_fontFamily(), text);
}

void TestSettingsStore::missingKeysTakeDefaultsExceptApplicationSettings()
{
    SettingsManager store(path(QStringLiteral("own.ini")));
    const QVariantMap defaults = snapshot(store);
    // With every setting away from its default, a value reset by loading can be told from a value
    // that was kept.
    setEveryPropertyAwayFromDefault(store);
    const QVariantMap held = snapshot(store);

    const QString file = path(QStringLiteral("partial.ini"));
    // Just two keys are present, one in each section, so the other 87 settings show what loading
    // does with a missing key.
    writeRaw(file, "[integer]\nain_type_1=2\n[float]\nan_in4_unit=N\n");
    store.loadFromFile(file);

    const QVariantMap loaded = snapshot(store);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        // Three cases: the default for a missing key, the held value for the settings in
        // heldWhenMissing, and the file's own value for the two keys it contains.
        QVariant expected = defaults.value(it.key());
        if (heldWhenMissing.contains(it.key()))
            expected = held.value(it.key());
        else if (it.key() == QLatin1String("ain_type_1"))
            expected = 2;
        else if (it.key() == QLatin1String("an_in4_unit"))
            expected = QStringLiteral("N");
        QVERIFY2(it.value() == expected, qPrintable(it.key()));
    }
    // Guards the test itself: if the held font were equal to the default, the loop could not tell
    // keeping from resetting.
    QVERIFY(held.value(QStringLiteral("ui_fontFamily")) != defaults.value(QStringLiteral("ui_fontFamily")));
}

void TestSettingsStore::unknownKeysSurviveSave()
{
    const QString file = path(QStringLiteral("KORVEX-4.ini"));
    writeRaw(file, "[custom]\nnote=kept\n[integer]\nain_type_1=1\nlegacy_key=7\n[float]\nextra=2.5\n");

    SettingsManager store(file);
    store.loadSettings();
    QCOMPARE(store.ain_type_1(), 1);
    store.setAin_type_1(3);
    // Both ways of writing are run on the same file, since either of them could drop the keys the
    // store does not know.
    store.saveSettings();
    store.saveToFile(file);

    QSettings ini(file, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("custom/note")).toString(), QStringLiteral("kept"));
    QCOMPARE(ini.value(QStringLiteral("integer/legacy_key")).toInt(), 7);
    QCOMPARE(ini.value(QStringLiteral("float/extra")).toString(), QStringLiteral("2.5"));
    QCOMPARE(ini.value(QStringLiteral("integer/ain_type_1")).toInt(), 3);
}

void TestSettingsStore::channelAccessorsAddressOneChannel()
{
    SettingsManager store(path(QStringLiteral("c.ini")));
    QSignalSpy spy(&store, &SettingsManager::ain_type_3Changed);

    store.setAin_type(3, 4);
    QCOMPARE(store.ain_type_3(), 4);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(store.ain_type(3), 4);
    QCOMPARE(store.ain_type(2), 0);

    store.setAn_in_name(2, QStringLiteral("Load"));
    QCOMPARE(store.an_in2_name(), QStringLiteral("Load"));
    QCOMPARE(store.an_in_name(4), QStringLiteral("Channel 4"));
    QCOMPARE(store.save_ain_enable(1), false);
    store.setSave_ain_enable(1, true);
    QCOMPARE(store.save_ain1_enable(), true);

    const QVariantMap before = snapshot(store);
    // Channels count from 1 to 4. Writing to 0 or 5 changes nothing, and reading there gives 0 or
    // an empty text, so a caller gets no sign of a wrong channel.
    store.setAin_type(0, 2);
    store.setAin_type(5, 2);
    store.setAn_in_name(5, QStringLiteral("x"));
    QCOMPARE(snapshot(store), before);
    QCOMPARE(store.ain_type(0), 0);
    QCOMPARE(store.an_in_name(5), QString());
}

void TestSettingsStore::iniSuffixRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no extension") << "/tmp/conf" << "/tmp/conf.ini";
    QTest::newRow("ini kept") << "/tmp/conf.ini" << "/tmp/conf.ini";
    // The comparison is case-sensitive: ".INI" is not taken as the suffix, and ".ini" is added
    // after it.
    QTest::newRow("upper case") << "/tmp/conf.INI" << "/tmp/conf.INI.ini";
    QTest::newRow("other extension") << "conf.ini.bak" << "conf.ini.bak.ini";
    QTest::newRow("only suffix") << ".ini" << ".ini";
    QTest::newRow("short") << "ini" << "ini.ini";
    // The rule appends to an empty name too, giving ".ini", so a caller that wants to refuse an
    // empty name must check before calling.
    QTest::newRow("empty") << "" << ".ini";
}

void TestSettingsStore::iniSuffixRule()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ConfigurationFile::withIniSuffix(name), expected);
}

void TestSettingsStore::configurationFileSaveAppendsSuffix()
{
    SettingsManager store(path(QStringLiteral("KORVEX-4.ini")));
    store.setSignificant_digit(6);

    // save() returns the path it wrote, suffix included. Callers need that result, as the name
    // they passed in may not exist as a file.
    QCOMPARE(ConfigurationFile::save(store, path(QStringLiteral("bench"))), path(QStringLiteral("bench.ini")));
    QCOMPARE(ConfigurationFile::save(store, path(QStringLiteral("rig.INI"))), path(QStringLiteral("rig.INI.ini")));
    QVERIFY(!QFile::exists(path(QStringLiteral("bench"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("rig.INI"))));
    for (const QString &written : {path(QStringLiteral("bench.ini")), path(QStringLiteral("rig.INI.ini"))}) {
        QSettings ini(written, QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("integer/significant_digit")).toInt(), 6);
    }
}

void TestSettingsStore::configurationFileLoadNeedsAnExistingFile()
{
    SettingsManager store(path(QStringLiteral("KORVEX-4.ini")));
    store.setAin_type_2(3);
    store.setAn_in1_name(QStringLiteral("Force"));
    const QVariantMap before = snapshot(store);
    ChangeSpies spies(store);

    QVERIFY(!ConfigurationFile::load(store, path(QStringLiteral("missing.ini"))));
    // A folder with the right suffix exists but is not a file, so a check for mere existence would
    // let it through.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.ini")));
    QVERIFY(!ConfigurationFile::load(store, path(QStringLiteral("folder.ini"))));
    QCOMPARE(spies.total(), 0);
    QCOMPARE(snapshot(store), before);

    writeRaw(path(QStringLiteral("user.ini")), "[integer]\nain_type_2=1\n");
    QVERIFY(ConfigurationFile::load(store, path(QStringLiteral("user.ini"))));
    QCOMPARE(store.ain_type_2(), 1);
    // Loading is not a merge: the file has no name for channel 1, so "Force" is replaced by the
    // default.
    QCOMPARE(store.an_in1_name(), QStringLiteral("Channel 1"));
}

void TestSettingsStore::configurationFileWithNumbersNoDeviceHoldsIsRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("limit");
    // Values that are no finite number, or far too large in either direction, are tried against
    // two settings with different limits, so the message must name the limit of the right one.
    // -1e30 shows that size counts and not just the upper end.
    for (const char *value : {"nan", "inf", "-inf", "1e300", "-1e30"}) {
        QTest::addRow("gauge factor %s", value) << QStringLiteral("integer/gauge_2") << QString::fromLatin1(value)
                                                << QStringLiteral("1000");
        QTest::addRow("shunt resistor %s", value) << QStringLiteral("float/resistor_3") << QString::fromLatin1(value)
                                                  << QStringLiteral("1000000000");
    }
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, so it cannot be held
    // in four bytes.
    QTest::newRow("scaling point beyond a float") << QStringLiteral("float/ymax_range_1") << QStringLiteral("1e39")
                                                  << QStringLiteral("3.4e+38");
}

// The window loads a user's file only when the device can hold every number in it; nothing of
// a refused file is taken.
void TestSettingsStore::configurationFileWithNumbersNoDeviceHoldsIsRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, limit);
    SettingsManager store(path(QStringLiteral("KORVEX-4.ini")));
    const QVariantMap before = snapshot(store);
    ChangeSpies spies(store);
    const QString file = path(QStringLiteral("bad-number.ini"));
    // Builds a file with one good and one bad setting: "integer/gauge_2" and "nan" give
    // ain_type_1=2 followed by gauge_2=nan. The good key is there to show whether part of a
    // refused file is taken.
    writeRaw(file, QStringLiteral("[integer]\nain_type_1=2\n[%1]\n%2=%3\n")
                       .arg(key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1), value)
                       .toUtf8());
    const QString name = key.section(QLatin1Char('/'), 1);

    QString refusal;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(!ConfigurationFile::load(store, file, &refusal));
    // The message names the setting, the text as it stood in the file and the limit, for example
    // "gauge_2=nan is not a number the device can hold (at most 1000)".
    QCOMPARE(refusal, QStringLiteral("%1=%2 is not a number the device can hold (at most %3)").arg(name, value, limit));
    QCOMPARE(spies.total(), 0);
    // The good ain_type_1=2 must not have arrived either, so the numbers have to be checked before
    // the first setting is changed.
    QCOMPARE(snapshot(store), before);

    // The same value in the program's own settings file takes the setting's default.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("%1=.* is no number the device can hold")
                                                              .arg(name)));
    // QFile::rename() does not overwrite, and it succeeds here because this store has not saved
    // its own file yet.
    QVERIFY(QFile::rename(file, path(QStringLiteral("KORVEX-4.ini"))));
    store.loadSettings();
    // The program's own file is treated setting by setting: the good value is taken, and the bad
    // one alone falls back to its default.
    QCOMPARE(store.ain_type_1(), 2);
    QCOMPARE(store.property(name.toLatin1()), before.value(name));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"

// Whatever a settings file holds, the store ends up with values the program can use, says
// which ones it replaced, and writes sane values back.
void TestSettingsStore::badFilesGiveSaneValues_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QStringList>("warned");

    // A fixed formula and not random data, so each run sees the same bytes: 13, then (7919 + 13) %
    // 251 = 151, and so on. The largest product stays far below the limit of an int.
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("binary garbage") << garbage
                                    << QVariantMap{{"freq_sel", 0}, {"an_in1_name", QStringLiteral("Channel 1")},
                                                   {"significant_digit", 4}}
                                    << QStringList{};
    // Seven values are out of range or no number and take their defaults, such as 4 for
    // significant_digit. rtd_type_1=3 is the highest code allowed, so it is kept and is missing
    // from the warnings.
    QTest::newRow("absurd codes")
        << QByteArray("[integer]\nfreq_sel=5000\nain_type_1=9\nsignificant_digit=0\ndigital_filter_2=-1\n"
                      "ain_range_3=abc\nstrain_type_4=11\nrtd_type_1=3\n[float]\nappLanguage=7\n")
        << QVariantMap{{"freq_sel", 0}, {"ain_type_1", 0}, {"significant_digit", 4}, {"digital_filter_2", 0},
                       {"ain_range_3", 0}, {"strain_type_4", 0}, {"rtd_type_1", 3}, {"appLanguage", 0}}
        << QStringList{QStringLiteral("freq_sel=5000"), QStringLiteral("ain_type_1=9"),
                       QStringLiteral("significant_digit=0"), QStringLiteral("digital_filter_2=-1"),
                       QStringLiteral("ain_range_3=abc"), QStringLiteral("strain_type_4=11"),
                       QStringLiteral("appLanguage=7")};
    // Names and units are cut to ten characters: two million X become ten, and the 11 characters
    // of "mV/V per kg" lose the last one. The warning gives the length before the cut.
    QTest::newRow("huge line")
        << QByteArray("[float]\nan_in1_name=") + QByteArray(2000000, 'X') + QByteArray("\nan_in2_unit=mV/V per kg\n")
        << QVariantMap{{"an_in1_name", QStringLiteral("XXXXXXXXXX")}, {"an_in2_unit", QStringLiteral("mV/V per k")}}
        << QStringList{QStringLiteral("an_in1_name is 2000000 characters long"),
                       QStringLiteral("an_in2_unit is 11 characters long")};
}

void TestSettingsStore::badFilesGiveSaneValues()
{
    QFETCH(QByteArray, ini);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, warned);

    // Each listed text must turn up in a warning or the test fails. Escaping makes the pattern
    // match it literally, as a part of a longer message.
    for (const QString &line : warned)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(line)));
    const QString file = path(QStringLiteral("KORVEX-4.ini"));
    writeRaw(file, ini);
    SettingsManager store(file);
    store.loadSettings();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(store.property(it.key().toLatin1()), it.value());

    // What goes back to the file is what the store holds.
    store.saveSettings();
    QSettings written(file, QSettings::IniFormat);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Picks the section for the keys used in the rows above. A row with another setting from
        // "float", such as resistor_1, needs its own case here, or the lookup finds nothing.
        const QString section = it.key() == QLatin1String("appLanguage") || it.key().startsWith(QLatin1String("an_in"))
            ? QStringLiteral("float/")
            : QStringLiteral("integer/");
        // Compared as text, because an INI file gives back strings while the expected map holds
        // integers.
        QCOMPARE(written.value(section + it.key()).toString(), it.value().toString());
    }
}
