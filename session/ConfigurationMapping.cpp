/*
 * Copies settings between the store and a configuration block. On the way out codes are clamped
 * and texts become floats; on the way in floats become texts again. The X scaling points of bridge
 * channels are divided by 1000 going out and multiplied by 1000 coming in. Tare offsets bypass the
 * store: tareOffsets() takes them from a received block and fillFromSettings() gets them back as
 * an argument.
 */
#include "session/ConfigurationMapping.h"

#include "session/ConfigurationBlock.h"
#include "settings/NumberText.h"
#include "settings/SettingsManager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

using Block = ConfigurationBlock;

// Brings a code into 0 to maximum and logs when it had to change it: with a maximum of 8, 9 goes
// out as 8 and -1 as 0. Channel 0 marks a setting of the whole device and is left out of the log
// line.
quint32 clampedCode(const char* name, int channel, int value, int maximum)
{
    if (value >= 0 && value <= maximum)
        return quint32(value);
    const int clamped = value < 0 ? 0 : maximum;
    if (channel > 0)
        qWarning() << "GUI: setting out of range, sent as" << clamped << "-" << name << channel << "=" << value;
    else
        qWarning() << "GUI: setting out of range, sent as" << clamped << "-" << name << "=" << value;
    return quint32(clamped);
}

float scalingToDevice(const SettingsManager& store, int channel, const QString& text)
{
    const float value = NumberText::toFloat(text);
    // The store's input type decides here: 2 typed on a bridge channel is sent as 0.002.
    if (store.ain_type(channel) == ConfigurationMapping::kBridgeInputType)
        return value / ConfigurationMapping::kBridgeFactor;
    return value;
}

QString numberText(float value)
{
    return NumberText::floatText(value);
}

QString scalingFromDevice(const Block& block, int channel, int slot)
{
    const float value = block.floating(slot + channel - 1);
    // The type comes from the same block as the value, so the result does not depend on what the
    // store holds at that moment.
    if (block.integer(Block::kInputTypeSlot + channel - 1) != quint32(ConfigurationMapping::kBridgeInputType))
        return numberText(value);
    // 0.002 passes and is shown as 2. A value of 5 would turn into 5000; it is taken as left over
    // from another input type and shown as 5. The absolute value is compared, so negative points
    // follow the same rule.
    if (std::fabs(value) > ConfigurationMapping::kBridgeVoltPerVoltLimit) {
        qWarning() << "GUI: köprü kanalında V/V alanı dışı skala değeri" << value
                   << "- x1000 dönüşümü atlandı (bayat tür şüphesi)";
        return numberText(value);
    }
    return numberText(value * ConfigurationMapping::kBridgeFactor);
}

// The device's decimals, kept within what the settings page accepts.
int downloadedDecimals(const Block& block)
{
    const int value = int(block.integer(Block::kSignificantDigitSlot));
    // A device value of 0 is shown as 1, and 9 as 7.
    const int decimals = std::clamp(value, ConfigurationMapping::kDecimalsMin, ConfigurationMapping::kDecimalsMax);
    if (decimals != value)
        qWarning() << "GUI: decimals from the device out of range, shown as" << decimals << "- significant_digit ="
                   << value;
    return decimals;
}

} // namespace

void ConfigurationMapping::fillFromSettings(Block& block, const SettingsManager& store,
                                            const std::array<float, 4>& tareOffsets)
{
    // Bit 0 stands for channel 1: with channels 1 and 3 enabled the mask is 0x05.
    quint32 enableMask = 0;
    for (int ch = 1; ch <= 4; ++ch) {
        const int i = ch - 1;
        block.setInteger(Block::kInputTypeSlot + i, clampedCode("ain_type", ch, store.ain_type(ch), kInputTypeMax));
        // A negative type is sent as 0 without the warning clampedCode() would log; only values
        // above the maximum are reported.
        block.setInteger(Block::kRtdTypeSlot + i,
                         store.rtd_type(ch) < 0 ? 0 : clampedCode("rtd_type", ch, store.rtd_type(ch), kSubtypeMax));
        block.setInteger(Block::kRangeSlot + i, clampedCode("ain_range", ch, store.ain_range(ch), kRangeMax));
        block.setInteger(Block::kBridgeTypeSlot + i,
                         clampedCode("bridge_type", ch, store.bridge_type(ch), kBridgeTypeMax));
        block.setInteger(Block::kStrainTypeSlot + i,
                         clampedCode("strain_type", ch, store.strain_type(ch), kStrainTypeMax));
        block.setInteger(Block::kTareStatusSlot + i, store.tare_status(ch) ? 1 : 0);
        // Slots 24 to 27 are cleared, so whatever was received in them is not sent back. The same
        // holds for slot 32 and the loops over 34 to 59 and 63 to 75 below.
        block.setInteger(24 + i, 0);
        block.setInteger(Block::kFilterSlot + i,
                         clampedCode("digital_filter", ch, store.digital_filter(ch), kFilterMax));
        if (store.ain_enable(ch))
            enableMask |= 1u << i;

        block.setFloating(Block::kXminSlot + i, scalingToDevice(store, ch, store.xmin_range(ch)));
        block.setFloating(Block::kXmaxSlot + i, scalingToDevice(store, ch, store.xmax_range(ch)));
        // The Y points go out as typed; the bridge factor applies to the X points alone, here and
        // in applyToSettings().
        block.setFloating(Block::kYminSlot + i, NumberText::toFloat(store.ymin_range(ch)));
        block.setFloating(Block::kYmaxSlot + i, NumberText::toFloat(store.ymax_range(ch)));
        // Written even when the tare is off; tareOffsets() then reads it back as 0.
        block.setFloating(Block::kTareOffsetSlot + i, tareOffsets[i]);
        block.setFloating(Block::kGaugeSlot + i, NumberText::toFloat(store.gauge(ch)));
        block.setFloating(Block::kTraverseSlot + i, NumberText::toFloat(store.traverse(ch)));
        block.setFloating(Block::kResistorSlot + i, NumberText::toFloat(store.resistor(ch)));

        // The block keeps at most ten UTF-16 units of the name and unit, while the store keeps its
        // full text.
        block.setName(ch, store.an_in_name(ch));
        block.setUnit(ch, store.an_in_unit(ch));
    }
    block.setInteger(32, 0);
    block.setInteger(Block::kRateSlot, clampedCode("freq_sel", 0, store.freq_sel(), kRateCodeMax));
    for (int slot = 34; slot < Block::kEnableMaskSlot; ++slot)
        block.setInteger(slot, 0);
    block.setInteger(Block::kEnableMaskSlot, enableMask);
    block.setInteger(Block::kSensorVoltageSlot,
                     clampedCode("sensor_V", 0, store.sensor_V(), kSensorVoltageMax));
    block.setInteger(Block::kExcitation10VSlot, store.enable_10V() ? 1 : 0);
    for (int slot = 63; slot < Block::kSignificantDigitSlot; ++slot)
        block.setInteger(slot, 0);
    block.setInteger(Block::kSignificantDigitSlot, quint32(store.significant_digit()));
    // The device ID is the device's own; it is never sent back.
    for (int slot : {77, Block::kDeviceIdSlot, 79})
        block.setInteger(slot, 0);

    // Integer slots 80 to 149 and float slots 151 and 153 are not written in this method and keep
    // their received values. The firmware slot, 82, is among them: in a block that was never read
    // from the device it is still 0, and check() would reject the result.
    block.setFloating(150, 0.0f);
    block.setFloating(152, 0.0f);
    for (int slot = 186; slot < Block::kFirstFloatSlot + Block::kFloatSlots; ++slot)
        block.setFloating(slot, 0.0f);
}

std::array<float, 4> ConfigurationMapping::tareOffsets(const Block& block)
{
    std::array<float, 4> offsets{};
    for (int i = 0; i < 4; ++i) {
        if (block.integer(Block::kTareStatusSlot + i) != 0)
            offsets[i] = block.floating(Block::kTareOffsetSlot + i);
    }
    return offsets;
}

// The order of the loops matters: each setting is written for all four channels before the next
// one, and the ranges must stay at the end. The rate slot and the tare offsets do not reach the
// store through this method.
void ConfigurationMapping::applyToSettings(const Block& block, SettingsManager& store)
{
    auto slot = [&block](int first, int ch) { return int(block.integer(first + ch - 1)); };

    for (int ch = 1; ch <= 4; ++ch)
        store.setAin_type(ch, slot(Block::kInputTypeSlot, ch));
    for (int ch = 1; ch <= 4; ++ch)
        store.setRtd_type(ch, slot(Block::kRtdTypeSlot, ch));
    for (int ch = 1; ch <= 4; ++ch)
        store.setBridge_type(ch, slot(Block::kBridgeTypeSlot, ch));
    for (int ch = 1; ch <= 4; ++ch)
        store.setStrain_type(ch, slot(Block::kStrainTypeSlot, ch));
    for (int ch = 1; ch <= 4; ++ch)
        store.setTare_status(ch, slot(Block::kTareStatusSlot, ch) != 0);
    for (int ch = 1; ch <= 4; ++ch)
        store.setDigital_filter(ch, slot(Block::kFilterSlot, ch));
    const quint32 enableMask = block.integer(Block::kEnableMaskSlot);
    // The reverse of the mask built in fillFromSettings(): 0x05 enables channels 1 and 3 and
    // disables 2 and 4.
    for (int ch = 1; ch <= 4; ++ch)
        store.setAin_enable(ch, (enableMask >> (ch - 1)) & 1u);
    store.setSensor_V(int(block.integer(Block::kSensorVoltageSlot)));
    store.setEnable_10V(block.integer(Block::kExcitation10VSlot) != 0);
    store.setSignificant_digit(downloadedDecimals(block));

    for (int ch = 1; ch <= 4; ++ch)
        store.setXmin_range(ch, scalingFromDevice(block, ch, Block::kXminSlot));
    for (int ch = 1; ch <= 4; ++ch)
        store.setXmax_range(ch, scalingFromDevice(block, ch, Block::kXmaxSlot));
    for (int ch = 1; ch <= 4; ++ch)
        store.setYmin_range(ch, numberText(block.floating(Block::kYminSlot + ch - 1)));
    for (int ch = 1; ch <= 4; ++ch)
        store.setYmax_range(ch, numberText(block.floating(Block::kYmaxSlot + ch - 1)));
    for (int ch = 1; ch <= 4; ++ch)
        store.setGauge(ch, numberText(block.floating(Block::kGaugeSlot + ch - 1)));
    for (int ch = 1; ch <= 4; ++ch)
        store.setTraverse(ch, numberText(block.floating(Block::kTraverseSlot + ch - 1)));
    for (int ch = 1; ch <= 4; ++ch)
        store.setResistor(ch, numberText(block.floating(Block::kResistorSlot + ch - 1)));

    // These replace the store's texts with what fitted the field, so a name of twelve plain
    // letters comes back with ten after a round trip. An empty field gives an empty name.
    for (int ch = 1; ch <= 4; ++ch)
        store.setAn_in_name(ch, block.name(ch));
    for (int ch = 1; ch <= 4; ++ch)
        store.setAn_in_unit(ch, block.unit(ch));

    for (int ch = 1; ch <= 4; ++ch)
        store.setAin_range(ch, slot(Block::kRangeSlot, ch));
}
