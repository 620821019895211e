#pragma once

#include <QByteArray>
#include <QtEndian>

#include <array>

// Measurement packets as the link hands them on: channel values little-endian,
// device time stamp big-endian at byte 23, sequence number at 27, end marker 0xAA 0x55.
namespace TestPackets {

inline QByteArray packet(const std::array<float, 4>& values, quint32 timestampMs, quint16 sequence = 0)
{
    QByteArray p(40, '\0');
    for (int ch = 0; ch < 4; ++ch)
        qToLittleEndian<float>(values[ch], p.data() + 4 * ch);
    qToBigEndian<quint32>(timestampMs, p.data() + 23);
    qToLittleEndian<quint16>(sequence, p.data() + 27);
    p[38] = char(0xAA);
    p[39] = char(0x55);
    return p;
}

// count packets, one nominal period apart, the values carrying the packet index.
inline QByteArray batch(int count, quint32 firstTimestampMs, quint32 periodMs)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b += packet({float(i), float(i) + 0.5f, -float(i), 1.0f}, firstTimestampMs + quint32(i) * periodMs, quint16(i));
    return b;
}

} // namespace TestPackets
