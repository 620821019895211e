/*
 * Converts between slot arrays and the fixed little-endian image: integers in bytes 0 to 599,
 * floats in 600 to 859, texts from 860. Slot numbers run on across both number arrays, 0 to 149
 * for integers and 150 to 214 for floats. A received block is meant to pass check() on its raw
 * bytes before readFrom(), which itself tests only the size.
 */
#include "session/ConfigurationBlock.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace {
// 150 slots of 4 bytes put the first float at byte 600; 65 floats then end at 860, exactly where
// the text begins.
constexpr int kFloatOffset = ConfigurationBlock::kIntegerSlots * 4;

bool isIntegerSlot(int slot)
{
    return slot >= 0 && slot < ConfigurationBlock::kIntegerSlots;
}

bool isFloatSlot(int slot)
{
    return slot >= ConfigurationBlock::kFirstFloatSlot
        && slot < ConfigurationBlock::kFirstFloatSlot + ConfigurationBlock::kFloatSlots;
}

bool isChannel(int channel)
{
    return channel >= 1 && channel <= 4;
}
} // namespace

quint32 ConfigurationBlock::integer(int slot) const
{
    Q_ASSERT(isIntegerSlot(slot));
    // A wrong slot stops a debug build at the assertion; with assertions off it reads as 0, and
    // the setter drops the value.
    return isIntegerSlot(slot) ? m_integers[slot] : 0;
}

void ConfigurationBlock::setInteger(int slot, quint32 value)
{
    Q_ASSERT(isIntegerSlot(slot));
    if (isIntegerSlot(slot))
        m_integers[slot] = value;
}

float ConfigurationBlock::floating(int slot) const
{
    Q_ASSERT(isFloatSlot(slot));
    // The array starts at slot 150, so slot 154 is element 4.
    return isFloatSlot(slot) ? m_floats[slot - kFirstFloatSlot] : 0.0f;
}

void ConfigurationBlock::setFloating(int slot, float value)
{
    Q_ASSERT(isFloatSlot(slot));
    if (isFloatSlot(slot))
        m_floats[slot - kFirstFloatSlot] = value;
}

QString ConfigurationBlock::name(int channel) const
{
    return isChannel(channel) ? m_texts[channel - 1] : QString();
}

void ConfigurationBlock::setName(int channel, const QString& text)
{
    if (isChannel(channel))
        m_texts[channel - 1] = fitToField(text);
}

QString ConfigurationBlock::unit(int channel) const
{
    // The units sit behind the four names: channel 1 has its unit at index 4, channel 4 at index
    // 7.
    return isChannel(channel) ? m_texts[channel + 3] : QString();
}

void ConfigurationBlock::setUnit(int channel, const QString& text)
{
    if (isChannel(channel))
        m_texts[channel + 3] = fitToField(text);
}

QString ConfigurationBlock::fitToField(const QString& text)
{
    if (text.size() <= kTextFieldUnits)
        return text;
    int length = kTextFieldUnits;
    // A high surrogate as the last unit would leave its partner outside the field.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QByteArray ConfigurationBlock::toBytes() const
{
    QByteArray block(kSize, '\0');
    char* out = block.data();
    for (int i = 0; i < kIntegerSlots; ++i)
        qToLittleEndian<quint32>(m_integers[i], out + i * 4);
    for (int i = 0; i < kFloatSlots; ++i) {
        quint32 bits;
        // Copies the bit pattern, not the number, so the byte order can be set on an integer
        // without changing the float.
        std::memcpy(&bits, &m_floats[i], sizeof bits);
        qToLittleEndian<quint32>(bits, out + kFloatOffset + i * 4);
    }
    for (int field = 0; field < kUsedTextFields; ++field) {
        const QString text = fitToField(m_texts[field]);
        char* fieldStart = out + kTextOffset + field * kTextFieldBytes;
        // A text shorter than ten units leaves the zeros the block was created with; readFrom()
        // strips them again as padding.
        for (int i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), fieldStart + i * 2);
    }
    return block;
}

void ConfigurationBlock::readFrom(const QByteArray& block)
{
    // A block of another size leaves the present contents untouched.
    if (block.size() != kSize)
        return;
    const char* in = block.constData();
    for (int i = 0; i < kIntegerSlots; ++i)
        m_integers[i] = qFromLittleEndian<quint32>(in + i * 4);
    for (int i = 0; i < kFloatSlots; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(in + kFloatOffset + i * 4);
        std::memcpy(&m_floats[i], &bits, sizeof bits);
    }
    for (int field = 0; field < kUsedTextFields; ++field) {
        const char* fieldStart = in + kTextOffset + field * kTextFieldBytes;
        QString text(kTextFieldUnits, Qt::Uninitialized);
        for (int i = 0; i < kTextFieldUnits; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(fieldStart + i * 2));
        // Cuts zeros from the end only; one between two characters stays in the text.
        while (!text.isEmpty() && text.back() == QChar(u'\0'))
            text.chop(1);
        m_texts[field] = text;
    }
}

quint32 ConfigurationBlock::rawInteger(const QByteArray& block, int slot)
{
    // There is no bounds check here, so the caller must have checked the block size first, as
    // check() does.
    return qFromLittleEndian<quint32>(block.constData() + slot * 4);
}

ConfigurationBlock::Rejection ConfigurationBlock::check(const QByteArray& block)
{
    if (block.size() != kSize) {
        qWarning() << "processConfigurationData: Invalid data size:" << block.size() << "expected" << kSize;
        return Rejection::InvalidSize;
    }
    const quint32 versionSlot = rawInteger(block, kFirmwareSlot);
    const quint32 freqSlot = rawInteger(block, kRateSlot);
    // For example, a firmware slot of 300 is stored as 2C 01 00 00. Read one byte late, with a
    // zero byte following, it gives 1, below 200; read one byte early, with a zero before it, it
    // gives 76800, above 600. The rate needs no lower limit because the slot is unsigned.
    if (versionSlot < kFirmwareSlotMin || versionSlot > kFirmwareSlotMax || freqSlot > kRateSlotMax) {
        qWarning() << "processConfigurationData: Corrupted config - versionSlot=" << versionSlot
                   << "freqSlot=" << freqSlot << "- possible BYTE SHIFT, rejecting";
        return Rejection::ByteShift;
    }
    // Only channel 1's input type is tested here; the other three channels pass unchecked.
    const quint32 firstValue = rawInteger(block, kInputTypeSlot);
    if (firstValue > kFirstSlotMax) {
        qWarning() << "processConfigurationData: Suspicious first value:" << firstValue
                   << "- possible corrupted data, rejecting";
        return Rejection::SuspiciousFirstValue;
    }
    return Rejection::None;
}

QString ConfigurationBlock::rejectionReason(Rejection rejection)
{
    switch (rejection) {
    case Rejection::None:
        return QString();
    case Rejection::InvalidSize:
        return QStringLiteral("invalid size");
    case Rejection::ByteShift:
        return QStringLiteral("corrupted config (byte shift)");
    case Rejection::SuspiciousFirstValue:
        return QStringLiteral("suspicious first value");
    }
    return QString();
}
