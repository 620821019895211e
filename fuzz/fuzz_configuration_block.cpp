// A received 1200-byte configuration block: the checks, the read, the store and the way back.
// What an accepted block means survives the round trip: the block the program sends back,
// read again, gives the same settings, and sending those again gives the same bytes.
#include "FuzzInput.h"
#include "session/ConfigurationBlock.h"
#include "session/ConfigurationMapping.h"
#include "settings/SettingsManager.h"

#include <QCoreApplication>

#include <cmath>
#include <QMetaProperty>
#include <QTemporaryDir>

namespace {

// The highest code each coded setting may hold. The program sends a code outside its range as
// the nearest one it can (and says so in the log), so such a value changes on the way back.
int highestCode(const QByteArray& aSetting)
{
    const struct {
        const char* prefix;
        int highest;
    } codes[] = {
        {"ain_type_", ConfigurationMapping::kInputTypeMax},     {"rtd_type_", ConfigurationMapping::kSubtypeMax},
        {"ain_range_", ConfigurationMapping::kRangeMax},        {"bridge_type_", ConfigurationMapping::kBridgeTypeMax},
        {"strain_type_", ConfigurationMapping::kStrainTypeMax}, {"digital_filter_", ConfigurationMapping::kFilterMax},
        {"sensor_V", ConfigurationMapping::kSensorVoltageMax},
    };
    for (const auto& code : codes)
        if (aSetting.startsWith(code.prefix))
            return code.highest;
    return -1;
}

// A bridge channel's scaling point beyond the volt-per-volt range is taken as it stands, not
// converted (it may be left from another input type), so its value cannot survive the way back.
bool unconvertedBridgePoint(const QByteArray& aSetting, const SettingsManager& aStore)
{
    static const char* const points[] = {"xmin_range_", "xmax_range_", "ymin_range_", "ymax_range_"};
    for (const char* point : points) {
        if (!aSetting.startsWith(point))
            continue;
        const int channel = aSetting.mid(int(qstrlen(point))).toInt();
        const double value = aStore.property(aSetting.constData()).toString().toDouble();
        return aStore.ain_type(channel) == ConfigurationMapping::kBridgeInputType
               && std::abs(value) > double(ConfigurationMapping::kBridgeVoltPerVoltLimit * ConfigurationMapping::kBridgeFactor);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QByteArray block = in.take(ConfigurationBlock::kSize);
    if (ConfigurationBlock::check(block) != ConfigurationBlock::Rejection::None)
        return 0;

    ConfigurationBlock received;
    received.readFrom(block);
    static QTemporaryDir dir;
    SettingsManager store(dir.filePath(QStringLiteral("store.ini")));
    ConfigurationMapping::applyToSettings(received, store);
    const std::array<float, 4> tare = ConfigurationMapping::tareOffsets(received);

    ConfigurationBlock outgoing = received;
    ConfigurationMapping::fillFromSettings(outgoing, store, tare);
    const QByteArray sent = outgoing.toBytes();
    FUZZ_CHECK(sent.size() == ConfigurationBlock::kSize);
    for (int channel = 1; channel <= 4; ++channel) {
        FUZZ_CHECK(outgoing.name(channel).size() <= ConfigurationBlock::kTextFieldUnits);
        FUZZ_CHECK(outgoing.unit(channel).size() <= ConfigurationBlock::kTextFieldUnits);
    }

    FUZZ_CHECK(ConfigurationBlock::check(sent) == ConfigurationBlock::Rejection::None);
    ConfigurationBlock readBack;
    readBack.readFrom(sent);
    SettingsManager again(dir.filePath(QStringLiteral("again.ini")));
    ConfigurationMapping::applyToSettings(readBack, again);
    // A block with a code out of its range is sent back with the nearest code, which can change
    // what other values mean (a bridge's scaling): then only the codes are checked.
    const QMetaObject* meta = store.metaObject();
    bool codeOutOfRange = false;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const int highest = highestCode(meta->property(i).name());
        const int first = meta->property(i).read(&store).toInt();
        const int second = meta->property(i).read(&again).toInt();
        if (highest < 0)
            continue;
        FUZZ_CHECK(second >= 0 && second <= highest);
        codeOutOfRange = codeOutOfRange || first < 0 || first > highest;
    }
    if (codeOutOfRange)
        return 0;
    bool unconverted = false;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (unconvertedBridgePoint(property.name(), store)) {
            unconverted = true;
            continue;
        }
        if (property.read(&store) != property.read(&again)) {
            std::fprintf(stderr, "setting %s: %s after the first read, %s after the round trip\n", property.name(),
                         qPrintable(property.read(&store).toString()), qPrintable(property.read(&again).toString()));
            FUZZ_CHECK(!"a setting changed on the way back");
        }
    }
    if (unconverted)
        return 0;
    ConfigurationBlock resent = readBack;
    ConfigurationMapping::fillFromSettings(resent, again, ConfigurationMapping::tareOffsets(readBack));
    FUZZ_CHECK(resent.toBytes() == sent);
    return 0;
}
