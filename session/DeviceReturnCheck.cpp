/*
 * Keeps the configuration and serial number expected of a returning device and compares what comes
 * back with them, giving the first difference found as a translated phrase. begin() stores both
 * and starts the deadline, and end() stops it. The comparisons change nothing, so the caller has
 * to call end() once it has its answer. A deadline that runs out only emits timedOut() and leaves
 * the check pending.
 */
#include "session/DeviceReturnCheck.h"

namespace {

// The channel codes that decide what a value means; the rate is the running measurement's,
// names and tare follow the user and are not compared.
struct ChannelSlot
{
    // Slot of channel 1; those of channels 2 to 4 follow directly.
    int firstSlot;
    // Only marked for translation here; blockDifference() looks it up when it builds the message.
    const char* what;
};
constexpr ChannelSlot kChannelSlots[] = {
    {ConfigurationBlock::kInputTypeSlot, QT_TRANSLATE_NOOP("DeviceReturnCheck", "input type")},
    {ConfigurationBlock::kRtdTypeSlot, QT_TRANSLATE_NOOP("DeviceReturnCheck", "sensor type")},
    {ConfigurationBlock::kRangeSlot, QT_TRANSLATE_NOOP("DeviceReturnCheck", "range")},
    {ConfigurationBlock::kBridgeTypeSlot, QT_TRANSLATE_NOOP("DeviceReturnCheck", "bridge type")},
    {ConfigurationBlock::kStrainTypeSlot, QT_TRANSLATE_NOOP("DeviceReturnCheck", "strain gauge arrangement")},
    {ConfigurationBlock::kFilterSlot, QT_TRANSLATE_NOOP("DeviceReturnCheck", "filter")},
};

} // namespace

DeviceReturnCheck::DeviceReturnCheck(QObject* parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &DeviceReturnCheck::timedOut);
}

void DeviceReturnCheck::begin(const ConfigurationBlock& expected, const QString& serialNumber, int deadlineMs,
                              bool askedDevice)
{
    m_askedDevice = askedDevice;
    m_expected = expected;
    m_serialNumber = serialNumber;
    m_pending = true;
    // Starting a running timer restarts it, so a repeated begin() gets the full deadline again.
    m_deadline.start(deadlineMs);
}

void DeviceReturnCheck::end()
{
    m_pending = false;
    m_deadline.stop();
}

QString DeviceReturnCheck::serialDifference(const QString& serialNumber) const
{
    if (m_serialNumber.isEmpty() || serialNumber.isEmpty() || serialNumber == m_serialNumber)
        return QString();
    return tr("another device is on the port (serial number %1 instead of %2)").arg(serialNumber, m_serialNumber);
}

QString DeviceReturnCheck::blockDifference(const QByteArray& block) const
{
    // Checked first, so that no slot is compared from a block that was rejected.
    if (ConfigurationBlock::check(block) != ConfigurationBlock::Rejection::None)
        return tr("its configuration could not be read back");
    ConfigurationBlock returned;
    returned.readFrom(block);
    const quint32 enabled = m_expected.integer(ConfigurationBlock::kEnableMaskSlot);
    if (returned.integer(ConfigurationBlock::kEnableMaskSlot) != enabled)
        return tr("it has other channels switched on");
    for (int channel = 1; channel <= 4; ++channel) {
        // Bit 0 is channel 1: a mask of 5 compares channels 1 and 3 and ignores the codes of 2 and
        // 4.
        if (!(enabled & (1u << (channel - 1))))
            continue;
        for (const ChannelSlot& slot : kChannelSlots) {
            const int index = slot.firstSlot + channel - 1;
            if (returned.integer(index) != m_expected.integer(index))
                return tr("channel %1 has another %2").arg(channel).arg(tr(slot.what));
        }
    }
    // These slots are not per channel, so they are compared whichever channels are on.
    for (int slot : {ConfigurationBlock::kSensorVoltageSlot, ConfigurationBlock::kExcitation10VSlot}) {
        if (returned.integer(slot) != m_expected.integer(slot))
            return tr("it has another sensor supply");
    }
    return QString();
}
