#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// The frames that carry one channel or device setting to the device at once. Channels are
// numbered 1 to 4; another channel number, or a negative selector index (an empty selector),
// gives no frame.
namespace ChannelCommands {

std::optional<quint8> maskForChannel(int channel);
// Channel 1 to 4 of a mask 0x01, 0x02, 0x04 or 0x08; nothing for any other mask.
std::optional<int> channelForMask(int mask);

// opcode, mask, 00, 00, 00, index.
std::optional<QByteArray> indexedFrame(quint8 opcode, int channel, int index);
// opcode, mask, then the four bytes of the text read as a float with the C locale; a text
// that is not a number is sent as 0.
std::optional<QByteArray> floatFrame(quint8 opcode, int channel, const QString& text);

} // namespace ChannelCommands
