#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

// The device's 1200-byte channel configuration: 150 integer slots, 65 single-precision slots
// and the channel names and units as UTF-16LE text fields. Holds the slots as the program
// keeps them between transfers, and reads and writes the wire form.
class ConfigurationBlock
{
public:
    static constexpr int kSize = 1200;
    static constexpr int kIntegerSlots = 150;
    static constexpr int kFloatSlots = 65;
    static constexpr int kFirstFloatSlot = 150;
    static constexpr int kTextOffset = 860;
    static constexpr int kTextFieldBytes = 20;
    static constexpr int kTextFieldUnits = kTextFieldBytes / 2;
    static constexpr int kUsedTextFields = 8;   // names 1..4, then units 1..4

    // Integer slots (first slot of a per-channel group; channel n adds n - 1).
    static constexpr int kInputTypeSlot = 0;
    static constexpr int kRtdTypeSlot = 4;
    static constexpr int kRangeSlot = 8;
    static constexpr int kBridgeTypeSlot = 12;
    static constexpr int kStrainTypeSlot = 16;
    static constexpr int kTareStatusSlot = 20;
    static constexpr int kFilterSlot = 28;
    static constexpr int kRateSlot = 33;
    static constexpr int kEnableMaskSlot = 60;
    static constexpr int kSensorVoltageSlot = 61;
    static constexpr int kExcitation10VSlot = 62;
    static constexpr int kSignificantDigitSlot = 76;
    static constexpr int kDeviceIdSlot = 78;
    static constexpr int kFirmwareSlot = 82;

    // Floating-point slots.
    static constexpr int kXminSlot = 154;
    static constexpr int kXmaxSlot = 158;
    static constexpr int kYminSlot = 162;
    static constexpr int kYmaxSlot = 166;
    static constexpr int kTareOffsetSlot = 170;
    static constexpr int kGaugeSlot = 174;
    static constexpr int kTraverseSlot = 178;
    static constexpr int kResistorSlot = 182;

    // Plausibility limits of a received block: a block read one or more bytes out of step
    // breaks at least one of them.
    static constexpr quint32 kFirmwareSlotMin = 200;
    static constexpr quint32 kFirmwareSlotMax = 600;
    static constexpr quint32 kRateSlotMax = 6;
    static constexpr quint32 kFirstSlotMax = 10;

    // The slots a save to permanent memory is verified by.
    static constexpr std::array<int, 13> kVerifiedSlots{0, 1, 2, 3, 8, 9, 10, 11, 20, 21, 22, 23, 33};

    enum class Rejection { None, InvalidSize, ByteShift, SuspiciousFirstValue };

    quint32 integer(int slot) const;
    void setInteger(int slot, quint32 value);
    float floating(int slot) const;
    void setFloating(int slot, float value);
    // Channel 1 to 4.
    QString name(int channel) const;
    void setName(int channel, const QString& text);
    QString unit(int channel) const;
    void setUnit(int channel, const QString& text);

    // The 1200 bytes sent to the device; the unused text fields are all zero.
    QByteArray toBytes() const;
    // Reads every slot and text field of a block that passed check().
    void readFrom(const QByteArray& block);

    // Why a received block cannot be taken, logging the reason; None when it can.
    static Rejection check(const QByteArray& block);
    // The reason as the transfer's log lines name it.
    static QString rejectionReason(Rejection rejection);

    // Text as it fits a 20-byte field: at most 10 UTF-16 code units, never half a
    // surrogate pair.
    static QString fitToField(const QString& text);

    bool operator==(const ConfigurationBlock&) const = default;

private:
    static quint32 rawInteger(const QByteArray& block, int slot);

    std::array<quint32, kIntegerSlots> m_integers{};
    std::array<float, kFloatSlots> m_floats{};
    std::array<QString, kUsedTextFields> m_texts;
};
