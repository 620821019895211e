/*
 * Checks the 1200-byte configuration block and its translation to and from the stored settings.
 * The block is an array of four-byte slots, integers first and floats after them, followed by
 * fixed-size text fields. Tests build a block by slot number, or fill a settings store, push it
 * through the mapping and compare the other side. The plausibility check, the clamping of values
 * in both directions and the exact round trip of numbers are covered at their limits. Slot numbers
 * are mostly written out as literals, so a shifted layout shows up as a failure.
 */
#include "session/ConfigurationBlock.h"
#include "session/ConfigurationMapping.h"
#include "settings/SettingsManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

// Builds a block that differs from an acceptable one in a single slot, so a rejection can be
// traced to that slot. A slot starts at byte slot * 4. The value is written last and therefore
// wins even if the slot is the firmware slot with its preset 400.
QByteArray blockWith(int slot, qint32 value, QByteArray block = {})
{
    if (block.isEmpty()) {
        block = QByteArray(ConfigurationBlock::kSize, '\0');
        qToLittleEndian<quint32>(400, block.data() + ConfigurationBlock::kFirmwareSlot * 4);
    }
    qToLittleEndian<qint32>(value, block.data() + slot * 4);
    return block;
}

} // namespace

class TestConfigurationBlock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each test and each data row, so a setting stored by one row cannot make the
        // next one pass.
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<SettingsManager>(m_dir->filePath(QStringLiteral("s.ini")));
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("expected");
        using R = ConfigurationBlock::Rejection;
        // The version limits are inclusive: 200 and 600 pass, while one step outside either end is
        // reported as a byte shift.
        QTest::newRow("version 200 passes") << blockWith(82, 200) << int(R::None);
        QTest::newRow("version 600 passes") << blockWith(82, 600) << int(R::None);
        QTest::newRow("version 199 shifted") << blockWith(82, 199) << int(R::ByteShift);
        QTest::newRow("version 601 shifted") << blockWith(82, 601) << int(R::ByteShift);
        QTest::newRow("rate 6 passes") << blockWith(33, 6) << int(R::None);
        QTest::newRow("rate 7 shifted") << blockWith(33, 7) << int(R::ByteShift);
        // The first value may be 0 to 10. Since -1 is rejected too, a check of the upper limit
        // alone on a signed number would not do.
        QTest::newRow("first value 10 passes") << blockWith(0, 10) << int(R::None);
        QTest::newRow("first value 11 rejected") << blockWith(0, 11) << int(R::SuspiciousFirstValue);
        QTest::newRow("first value -1 rejected") << blockWith(0, -1) << int(R::SuspiciousFirstValue);
        // The length must be exactly 1200; one byte less or more is refused, even though the
        // contents are otherwise acceptable.
        QTest::newRow("1199 bytes") << blockWith(0, 0).left(1199) << int(R::InvalidSize);
        QTest::newRow("1201 bytes") << blockWith(0, 0) + QByteArray(1, '\0') << int(R::InvalidSize);
    }

    void check()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, expected);
        QCOMPARE(int(ConfigurationBlock::check(block)), expected);
    }

    void bytesRoundTripEverySlot()
    {
        ConfigurationBlock block;
        // The product is unsigned and wraps modulo 2^32. The odd factor gives each slot a
        // different pattern, so swapped slots or lost high bytes are noticed. Slot 1 holds the
        // factor itself, which the byte check below relies on.
        for (int slot = 0; slot < ConfigurationBlock::kIntegerSlots; ++slot)
            block.setInteger(slot, quint32(slot * 2654435761u));
        // Slots 150 to 214 are floats, so the text starts at byte 215 * 4 = 860. Each field takes
        // 20 bytes, ten UTF-16 units: four names, then four units, which puts unit 4 at 860 + 7 *
        // 20 = 1000.
        for (int slot = 150; slot < 215; ++slot)
            block.setFloating(slot, float(slot) * -1.25f);
        block.setName(1, QStringLiteral("Load"));
        block.setUnit(4, QStringLiteral("kN"));
        const QByteArray bytes = block.toBytes();
        QCOMPARE(bytes.size(), 1200);
        // Little-endian on the wire, text fields after the floats, the last nine fields empty.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(2654435761u));
        QCOMPARE(bytes.mid(860, 8), QByteArray("L\0o\0a\0d\0", 8));
        QCOMPARE(bytes.mid(1000, 4), QByteArray("k\0N\0", 4));
        QCOMPARE(bytes.mid(1020), QByteArray(180, '\0'));

        ConfigurationBlock back;
        back.readFrom(bytes);
        QVERIFY(back == block);
    }

    void textFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 code units
        QTest::newRow("exactly ten") << QStringLiteral("ABCDEFGHIJ") << QStringLiteral("ABCDEFGHIJ");
        QTest::newRow("eleven cut to ten") << QStringLiteral("ABCDEFGHIJK") << QStringLiteral("ABCDEFGHIJ");
        // Nine letters leave one free unit, but the emoji needs two. Storing just its first half
        // would leave a broken character, so neither half is kept.
        QTest::newRow("pair across the end dropped whole")
            << QStringLiteral("ABCDEFGHI") + emoji << QStringLiteral("ABCDEFGHI");
        // Eight letters and the pair fill the ten units exactly; only XY is cut.
        QTest::newRow("pair inside kept") << QStringLiteral("ABCDEFGH") + emoji + QStringLiteral("XY")
                                          << QStringLiteral("ABCDEFGH") + emoji;
        QTest::newRow("non-latin") << QString::fromUtf8("Yük ℃") << QString::fromUtf8("Yük ℃");
    }

    void textFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        ConfigurationBlock block;
        block.setName(2, text);
        block.setName(3, QStringLiteral("next"));
        // Name 3 begins at 860 + 2 * 20 = 900, directly behind name 2, with no separator even when
        // name 2 uses all ten units.
        const QByteArray bytes = block.toBytes();
        // The neighbouring field is never overwritten.
        QCOMPARE(bytes.mid(900, 8), QByteArray("n\0e\0x\0t\0", 8));
        ConfigurationBlock back;
        back.readFrom(bytes);
        QCOMPARE(back.name(2), stored);
        QCOMPARE(back.name(3), QStringLiteral("next"));
    }

    void applyToSettingsConvertsAndOrders()
    {
        ConfigurationBlock block;
        block.setInteger(ConfigurationBlock::kFirmwareSlot, 404);
        block.setInteger(0, 0);
        block.setInteger(1, 2);   // channel 2 bridge
        block.setInteger(2, 3);
        block.setInteger(3, 4);
        block.setInteger(8, 8);
        block.setInteger(10, 5);
        block.setInteger(13, 1);
        block.setInteger(22, 1);  // tare on channel 3 only
        // One bit per channel, lowest bit first: 0x05 is binary 0101, so channels 1 and 3 are
        // enabled.
        block.setInteger(60, 0x05);
        // Not just 1 switches the 10 V setting on: the 7 here must read back as true.
        block.setInteger(62, 7);
        block.setInteger(76, 3);
        // Slots 155 and 159 are the lower and upper x limits of channel 2. As a bridge, its 0.002
        // is multiplied by 1000 and stored as "2", while 0.5 is stored as it came.
        block.setFloating(155, 0.002f);   // bridge: V/V -> "2" mV/V
        block.setFloating(159, 0.5f);     // bridge above 0.1 V/V: kept, logged
        block.setFloating(154, 0.002f);   // not a bridge: unchanged
        block.setFloating(163, 12.5f);
        block.setFloating(172, 1.5f);     // tare offset of channel 3
        block.setFloating(173, 2.5f);     // channel 4 not tared
        block.setFloating(174, 2.1f);
        block.setName(1, QStringLiteral("Load"));
        block.setUnit(1, QStringLiteral("kN"));

        QStringList order;
        SettingsManager* store = m_store.get();
        connect(store, &SettingsManager::ain_type_1Changed, this, [&order] { order << "ain_type_1"; });
        connect(store, &SettingsManager::xmin_range_2Changed, this, [&order] { order << "xmin_range_2"; });
        connect(store, &SettingsManager::an_in1_nameChanged, this, [&order] { order << "an_in1_name"; });
        connect(store, &SettingsManager::ain_range_1Changed, this, [&order] { order << "ain_range_1"; });

        // The test also fails if this warning does not appear, so the skipped conversion has to be
        // logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "köprü kanalında V/V alanı dışı skala değeri 0.5 - x1000 dönüşümü atlandı")));
        ConfigurationMapping::applyToSettings(block, *m_store);
        // The handlers hold a reference to the local list, while the store lives on after this
        // function; they must be gone before the list is.
        disconnect(store, nullptr, this, nullptr);

        QCOMPARE(m_store->ain_type_2(), 2);
        QCOMPARE(m_store->ain_range_1(), 8);
        QCOMPARE(m_store->ain_range_3(), 5);
        QCOMPARE(m_store->bridge_type_2(), 1);
        QCOMPARE(m_store->tare_status_3(), true);
        QCOMPARE(m_store->tare_status_4(), false);
        QCOMPARE(m_store->ain_enable_1(), true);
        QCOMPARE(m_store->ain_enable_2(), false);
        QCOMPARE(m_store->ain_enable_3(), true);
        QCOMPARE(m_store->enable_10V(), true);
        QCOMPARE(m_store->significant_digit(), 3);
        QCOMPARE(m_store->xmin_range_2(), QStringLiteral("2"));
        QCOMPARE(m_store->xmax_range_2(), QStringLiteral("0.5"));
        QCOMPARE(m_store->xmin_range_1(), QStringLiteral("0.002"));
        QCOMPARE(m_store->ymin_range_2(), QStringLiteral("12.5"));
        QCOMPARE(m_store->gauge_1(), QStringLiteral("2.1"));
        QCOMPARE(m_store->an_in1_name(), QStringLiteral("Load"));
        QCOMPARE(m_store->an_in1_unit(), QStringLiteral("kN"));

        // Offsets are indexed from 0, so index 2 is channel 3. Channel 4 carries 2.5 in the block
        // but its tare flag is not set, so its offset reads as 0.
        const auto offsets = ConfigurationMapping::tareOffsets(block);
        QCOMPARE(offsets[2], 1.5f);
        QCOMPARE(offsets[3], 0.0f);

        // Scaling before the texts, ranges last. (ain_type_1 keeps its default 0: no signal.)
        QCOMPARE(order, (QStringList{"xmin_range_2", "an_in1_name", "ain_range_1"}));
    }

    void downloadedDecimalsStayWithinOneToSeven_data()
    {
        QTest::addColumn<quint32>("slot");
        QTest::addColumn<int>("stored");
        QTest::newRow("0") << 0u << 1;
        QTest::newRow("1") << 1u << 1;
        QTest::newRow("3") << 3u << 3;
        QTest::newRow("7") << 7u << 7;
        QTest::newRow("8") << 8u << 7;
        // All bits set must be taken as -1 and raised to 1; read as unsigned, it would be a huge
        // number and end up as 7.
        QTest::newRow("negative") << 0xFFFFFFFFu << 1;
    }

    void downloadedDecimalsStayWithinOneToSeven()
    {
        QFETCH(quint32, slot);
        QFETCH(int, stored);
        ConfigurationBlock block;
        block.setInteger(ConfigurationBlock::kSignificantDigitSlot, slot);
        // The warning is expected only when the value had to be changed. Announcing it for 1, 3 or
        // 7 would fail the test, because an expected message that never comes is an error.
        if (int(slot) != stored)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("decimals from the device out of range")));
        ConfigurationMapping::applyToSettings(block, *m_store);
        QCOMPARE(m_store->significant_digit(), stored);
    }

    // A downloaded number is stored as a text that reads back as the very same number, as
    // short as that allows.
    void downloadedNumbersReadBackExactly_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        // Six significant digits would turn this into 1.23457e+06 and lose the exact value.
        QTest::newRow("seven digits") << 1234567.0f << QStringLiteral("1234567");
        QTest::newRow("poisson") << 0.285f << QStringLiteral("0.285");
        QTest::newRow("short") << 2.05f << QStringLiteral("2.05");
        QTest::newRow("eight digits") << -1.2345678e-05f << QStringLiteral("-1.2345678e-05");
        // The shortest text that still gives the same float has eight digits; the ninth digit of
        // the literal is not needed.
        QTest::newRow("pi") << 3.14159274f << QStringLiteral("3.1415927");
        QTest::newRow("large") << 1.0e9f << QStringLiteral("1e+09");
        QTest::newRow("zero") << 0.0f << QStringLiteral("0");
    }

    void downloadedNumbersReadBackExactly()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        ConfigurationBlock block;
        block.setFloating(ConfigurationBlock::kGaugeSlot, value);
        block.setFloating(ConfigurationBlock::kResistorSlot + 1, value);
        ConfigurationMapping::applyToSettings(block, *m_store);
        QCOMPARE(m_store->gauge_1(), text);
        QCOMPARE(m_store->resistor_2(), text);

        // A fresh block, so the values compared below can only come from the stored texts.
        ConfigurationBlock sent;
        ConfigurationMapping::fillFromSettings(sent, *m_store, {});
        // Bit for bit, not within a tolerance.
        QVERIFY(sent.floating(ConfigurationBlock::kGaugeSlot) == value);
        QVERIFY(sent.floating(ConfigurationBlock::kResistorSlot + 1) == value);
    }

    void fillFromSettingsKeepsDeviceSlots()
    {
        ConfigurationBlock block;
        // As last received: the device's own slots.
        for (int slot = 80; slot < 150; ++slot)
            block.setInteger(slot, quint32(slot * 3 + 1));
        block.setFloating(151, 2.5f);
        block.setFloating(153, 31.5f);
        block.setInteger(ConfigurationBlock::kDeviceIdSlot, 77);
        block.setInteger(40, 9);   // unused slot: sent as 0

        m_store->setAin_type_2(2);
        m_store->setXmin_range_2(QStringLiteral("2"));
        // Text that is not a number is sent as 0, as slot 159 shows below.
        m_store->setXmax_range_2(QStringLiteral("abc"));
        m_store->setYmax_range_1(QStringLiteral("2.50"));
        m_store->setTare_status_4(true);
        m_store->setAin_enable_1(true);
        // Together with channel 1 this gives bits 0 and 3: 1 + 8 = 0x09.
        m_store->setAin_enable_4(true);
        m_store->setEnable_10V(true);
        m_store->setFreq_sel(6);
        m_store->setRtd_type_3(-2);
        m_store->setAn_in1_name(QStringLiteral("LongChannelName"));
        // The offsets are passed in by the caller and are not read from the store. Channel 4 has
        // its tare switched on, so -3.25 lands in slot 173.
        ConfigurationMapping::fillFromSettings(block, *m_store, {0.f, 0.f, 0.f, -3.25f});

        // What the device sent in these slots must go back unchanged, so filling has to start from
        // the last received block rather than from an empty one. Slot 82 is left out of the
        // comparison.
        for (int slot = 80; slot < 150; ++slot) {
            if (slot != 82)
                QCOMPARE(block.integer(slot), quint32(slot * 3 + 1));
        }
        QCOMPARE(block.floating(151), 2.5f);
        QCOMPARE(block.floating(153), 31.5f);
        // The device id is not echoed: the 77 received above goes out as 0.
        QCOMPARE(block.integer(ConfigurationBlock::kDeviceIdSlot), 0u);
        QCOMPARE(block.integer(40), 0u);
        QCOMPARE(block.integer(1), 2u);
        // The reverse of the download: the bridge limit "2" in mV/V is divided by 1000.
        QCOMPARE(block.floating(155), 0.002f);
        QCOMPARE(block.floating(159), 0.0f);
        QCOMPARE(block.floating(166), 2.5f);
        QCOMPARE(block.floating(173), -3.25f);
        QCOMPARE(block.integer(23), 1u);
        QCOMPARE(block.integer(60), 0x09u);
        QCOMPARE(block.integer(62), 1u);
        QCOMPARE(block.integer(33), 6u);
        // The negative RTD type -2 is raised to 0 instead of being sent as a huge unsigned number.
        QCOMPARE(block.integer(6), 0u);
        QCOMPARE(block.name(1), QStringLiteral("LongChanne"));
    }

    void fillFromSettingsClampsCodes_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("sent");
        // Each row gives a setting, a value outside its range, the slot it is sent in and the
        // nearest allowed code: input type 9 becomes 4 in slot 0, and -1 becomes 0.
        QTest::newRow("input type 9") << "ain_type_1" << 9 << 0 << 4;
        QTest::newRow("input type -1") << "ain_type_1" << -1 << 0 << 0;
        QTest::newRow("rate code 12") << "freq_sel" << 12 << 33 << 6;
        QTest::newRow("range 20") << "ain_range_2" << 20 << 9 << 8;
        QTest::newRow("filter 4") << "digital_filter_3" << 4 << 30 << 3;
        QTest::newRow("strain 11") << "strain_type_4" << 11 << 19 << 10;
        QTest::newRow("bridge 2") << "bridge_type_1" << 2 << 12 << 1;
        QTest::newRow("sensor voltage 5") << "sensor_V" << 5 << 61 << 1;
    }

    void fillFromSettingsClampsCodes()
    {
        QFETCH(QString, setting);
        QFETCH(int, value);
        QFETCH(int, slot);
        QFETCH(int, sent);
        // Setting by name returns false for a property the store does not declare, so a misspelled
        // row fails here.
        QVERIFY(m_store->setProperty(setting.toLatin1().constData(), value));
        // The warning names the setting without its channel: a name ending in a digit loses its
        // last two characters, so "ain_type_1" is matched as "ain_type", while "freq_sel" stays
        // whole.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of range.*%1").arg(
            setting.left(setting.size() - (setting.back().isDigit() ? 2 : 0)))));
        ConfigurationBlock block;
        ConfigurationMapping::fillFromSettings(block, *m_store, {});
        QCOMPARE(block.integer(slot), quint32(sent));
        // A clamped block passes the checks a read-back must pass.
        block.setInteger(ConfigurationBlock::kFirmwareSlot, 404);
        QCOMPARE(int(ConfigurationBlock::check(block.toBytes())), int(ConfigurationBlock::Rejection::None));
    }

    void uploadThenDownloadIsStable()
    {
        m_store->setAin_type_3(2);
        m_store->setXmin_range_3(QStringLiteral("-1.5"));
        m_store->setXmax_range_3(QStringLiteral("2"));
        m_store->setGauge_2(QStringLiteral("2.05"));
        m_store->setAn_in4_unit(QStringLiteral("µm"));
        ConfigurationBlock block;
        block.setInteger(ConfigurationBlock::kFirmwareSlot, 404);
        ConfigurationMapping::fillFromSettings(block, *m_store, {});

        QTemporaryDir dir;
        // A second store with its own file, so everything read from it must have travelled through
        // the bytes of the block.
        SettingsManager other(dir.filePath(QStringLiteral("o.ini")));
        ConfigurationBlock received;
        received.readFrom(block.toBytes());
        ConfigurationMapping::applyToSettings(received, other);
        // The bridge limit survives both conversions: "-1.5" is sent as -0.0015 and comes back as
        // "-1.5", without rounding digits in the text.
        QCOMPARE(other.xmin_range_3(), QStringLiteral("-1.5"));
        QCOMPARE(other.xmax_range_3(), QStringLiteral("2"));
        QCOMPARE(other.gauge_2(), QStringLiteral("2.05"));
        QCOMPARE(other.an_in4_unit(), QStringLiteral("µm"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the folder, so when the test object is destroyed the store goes before the
    // folder that holds its file.
    std::unique_ptr<SettingsManager> m_store;
};

QTEST_GUILESS_MAIN(TestConfigurationBlock)
#include "tst_configuration_block.moc"
