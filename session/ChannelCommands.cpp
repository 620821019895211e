/*
 * Turns a channel number and a value into a device frame. Both frame builders get their mask from
 * maskForChannel first, so a bad channel ends as nullopt before Protocol builds a frame.
 */
#include "session/ChannelCommands.h"

#include "link/Protocol.h"
#include "settings/NumberText.h"

namespace ChannelCommands {

std::optional<quint8> maskForChannel(int channel)
{
    if (channel < 1 || channel > Protocol::kPacketChannels)
        return std::nullopt;
    return Protocol::kChannelMask[channel - 1];
}

std::optional<int> channelForMask(int mask)
{
    for (int i = 0; i < Protocol::kPacketChannels; ++i) {
        if (Protocol::kChannelMask[i] == mask)
            return i + 1;
    }
    return std::nullopt;
}

std::optional<QByteArray> indexedFrame(quint8 opcode, int channel, int index)
{
    const auto mask = maskForChannel(channel);
    if (!mask || index < 0)
        return std::nullopt;
    // The index travels in one byte, so callers must keep it at 255 or less; 256 would go out as
    // 0.
    return Protocol::frame(opcode, *mask, 0, 0, 0, quint8(index));
}

std::optional<QByteArray> floatFrame(quint8 opcode, int channel, const QString& text)
{
    const auto mask = maskForChannel(channel);
    if (!mask)
        return std::nullopt;
    return Protocol::floatFrame(opcode, *mask, NumberText::toFloat(text));
}

} // namespace ChannelCommands
