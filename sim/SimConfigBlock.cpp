/*
 * Reads and writes typed fields in one little-endian byte array that holds the device's
 * configuration. The constructors fix its length at ConfigBlockSize, and every accessor checks its
 * index before turning it into a byte offset, so a bad index reads as zero or empty and writes
 * nothing. factoryDefaults() builds a complete block through the same setters.
 */
#include "sim/SimConfigBlock.h"

#include "sim/SimCodec.h"
#include "sim/SimProtocol.h"

using namespace SimProtocol;

SimConfigBlock::SimConfigBlock() : m_bytes(ConfigBlockSize, '\0') {}

SimConfigBlock::SimConfigBlock(const QByteArray &bytes)
    : m_bytes(bytes.size() == ConfigBlockSize ? bytes : QByteArray(ConfigBlockSize, '\0'))
{
}

qint32 SimConfigBlock::intSlot(int slot) const
{
    if (slot < 0 || slot >= IntSlotCount)
        return 0;
    return qint32(SimCodec::u32LE(m_bytes.constData() + 4 * slot));
}

void SimConfigBlock::setIntSlot(int slot, qint32 value)
{
    if (slot < 0 || slot >= IntSlotCount)
        return;
    SimCodec::putU32LE(m_bytes.data() + 4 * slot, quint32(value));
}

// The slot is the absolute number within the block, not an index among the floats: slot 150 starts
// at byte 4 * 150 = 600.
float SimConfigBlock::floatSlot(int slot) const
{
    if (slot < FloatSlotFirst || slot >= FloatSlotFirst + FloatSlotCount)
        return 0.0f;
    return SimCodec::floatLE(m_bytes.constData() + 4 * slot);
}

void SimConfigBlock::setFloatSlot(int slot, float value)
{
    if (slot < FloatSlotFirst || slot >= FloatSlotFirst + FloatSlotCount)
        return;
    SimCodec::putFloatLE(m_bytes.data() + 4 * slot, value);
}

QString SimConfigBlock::text(int field) const
{
    if (field < 0 || field >= TextFieldCount)
        return {};
    const char *at = m_bytes.constData() + TextFieldOffset + TextFieldSize * field;
    QString out;
    for (int i = 0; i < TextFieldSize / 2; ++i) {
        // Low byte first; the casts to quint8 keep a byte of 0x80 or more from sign-extending into
        // the other half.
        const char16_t unit = char16_t(quint8(at[2 * i]) | (quint8(at[2 * i + 1]) << 8));
        out.append(QChar(unit));
    }
    // Padding is stripped from the end only, so a NUL between two characters survives.
    while (!out.isEmpty() && out.back() == QChar(0))
        out.chop(1);
    return out;
}

void SimConfigBlock::setText(int field, const QString &text)
{
    if (field < 0 || field >= TextFieldCount)
        return;
    char *at = m_bytes.data() + TextFieldOffset + TextFieldSize * field;
    // Clearing first keeps the tail of a longer old text from showing behind a shorter new one.
    std::fill(at, at + TextFieldSize, '\0');
    const int n = qMin<int>(int(text.size()), TextFieldSize / 2);
    for (int i = 0; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        at[2 * i] = char(unit & 0xFF);
        at[2 * i + 1] = char(unit >> 8);
    }
}

SimConfigBlock SimConfigBlock::factoryDefaults(int firmwareId, quint32 deviceId)
{
    // Starts from an all-zero block, so a slot not set below reads 0.
    SimConfigBlock b;
    for (int ch = 0; ch < 4; ++ch) {
        b.setIntSlot(SlotInputType + ch, TypeVoltage);
        b.setIntSlot(SlotRange + ch, 8);   // +-10 V
        b.setIntSlot(SlotFilter + ch, 0);
        b.setFloatSlot(SlotXMin + ch, 0.0f);
        b.setFloatSlot(SlotXMax + ch, 1.0f);
        b.setFloatSlot(SlotYMin + ch, 0.0f);
        b.setFloatSlot(SlotYMax + ch, 1.0f);
        b.setFloatSlot(SlotGauge + ch, 2.0f);
        b.setFloatSlot(SlotTraverse + ch, 0.3f);
        b.setFloatSlot(SlotResistor + ch, 100.0f);
        b.setText(NameField + ch, QStringLiteral("Channel %1").arg(ch + 1));
        b.setText(UnitField + ch, QStringLiteral("V"));
    }
    b.setIntSlot(SlotRateCode, 5);   // 20 per second
    // One bit per channel, channel 0 in bit 0: 0x0F enables all four.
    b.setIntSlot(SlotEnableMask, 0x0F);
    b.setIntSlot(SlotSignificantDigit, 4);
    b.setIntSlot(SlotDeviceId, qint32(deviceId));
    b.setIntSlot(SlotHardwareRevision, 3);
    b.setIntSlot(SlotSerialNumber, qint32(deviceId) * 7 + 240001);
    b.setIntSlot(SlotFirmwareId, firmwareId);
    for (int slot = SlotDeviceDataFirst; slot < IntSlotCount; ++slot)
        b.setIntSlot(slot, (slot * 37) % 101);   // factory trim words, opaque to the host
    b.setFloatSlot(SlotReferenceVoltage, 2.5f);
    b.setFloatSlot(SlotBoardTemperature, 31.5f);
    return b;
}
