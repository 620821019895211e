/*
 * Converts between the simulator's values and the bytes on the line: measurement packets,
 * calibration tables, status frames and boot-loader packets. The small put and read helpers fix
 * the byte order explicitly, so results do not depend on the host's. The larger encoders build on
 * them and on the two checksum functions. No state is kept between calls apart from the constant
 * CRC table.
 */
#include "sim/SimCodec.h"

#include "sim/SimProtocol.h"

#include <array>
#include <cstring>

namespace {

// Table of the reflected polynomial 0x8408, built once.
const std::array<quint16, 256> &crcTable()
{
    // Initialisation of a local static is thread-safe in C++, so first use may come from any
    // thread.
    static const std::array<quint16, 256> table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 crc = quint16(i);
            // Eight shifts, one for each bit of the index; entry 1 ends as 0x1189.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
            t[size_t(i)] = crc;
        }
        return t;
    }();
    return table;
}

} // namespace

// The register starts at 0xFFFF and is inverted at the end. The text 123456789 gives 0x906E, a
// handy check after a change, and length 0 gives 0.
quint16 SimCodec::crc16X25(const char *data, int length)
{
    const auto &table = crcTable();
    quint16 crc = 0xFFFF;
    for (int i = 0; i < length; ++i)
        crc = quint16((crc >> 8) ^ table[(crc ^ quint8(data[i])) & 0xFF]);
    return quint16(crc ^ 0xFFFF);
}

void SimCodec::putFloatLE(char *at, float value)
{
    quint32 bits;
    // Copying the bits keeps the value exact, NaN and infinity included. 1.0f is 0x3F800000 and
    // goes out as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    putU32LE(at, bits);
}

float SimCodec::floatLE(const char *at)
{
    const quint32 bits = u32LE(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void SimCodec::putU32LE(char *at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

quint32 SimCodec::u32LE(const char *at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(at[i]);
    return value;
}

void SimCodec::putU32BE(char *at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * (3 - i))) & 0xFF);
}

void SimCodec::putU16BE(char *at, quint16 value)
{
    at[0] = char(value >> 8);
    at[1] = char(value & 0xFF);
}

// Byte order is mixed: floats, sequence and CRC go low byte first, while the fixed-point auxiliary
// value and the stamp go high byte first.
QByteArray SimCodec::encodePacket(const Packet &packet)
{
    using namespace SimProtocol;
    QByteArray out(PacketSize, '\0');
    char *p = out.data();
    for (int ch = 0; ch < 4; ++ch)
        putFloatLE(p + 4 * ch, packet.values[ch]);
    putU16BE(p + PacketAuxFixedOffset, quint16(packet.auxFixed));
    putFloatLE(p + PacketAuxFloatOffset, packet.auxFloat);
    p[PacketStatusOffset] = char(packet.status);
    putU32BE(p + PacketStampOffset, packet.stamp);
    if (packet.withCrc) {
        p[PacketSequenceOffset] = char(packet.sequence & 0xFF);
        p[PacketSequenceOffset + 1] = char(packet.sequence >> 8);
        // Computed after the fields above are in place, since it reads them from the buffer. A
        // crcXor of 0 leaves the CRC correct; any other value spoils it on purpose.
        const quint16 crc = quint16(crc16X25(p, PacketCrcCoverage) ^ packet.crcXor);
        p[PacketCrcOffset] = char(crc & 0xFF);
        p[PacketCrcOffset + 1] = char(crc >> 8);
    } else {
        // Without a CRC, four filler bytes are written from the sequence offset on.
        putU32LE(p + PacketSequenceOffset, packet.filler);
    }
    p[PacketFooterOffset] = char(PacketFooter1);
    p[PacketFooterOffset + 1] = char(PacketFooter2);
    return out;
}

QByteArray SimCodec::tableBytes(const QVector<float> &table)
{
    QByteArray out(SimProtocol::CalibTableBytes, '\0');
    // The output size is fixed: a short table is padded with zero bytes, which read back as 0.0f,
    // and extra entries are ignored.
    for (int i = 0; i < SimProtocol::CalibFloatCount && i < table.size(); ++i)
        putFloatLE(out.data() + 4 * i, table[i]);
    return out;
}

QVector<float> SimCodec::tableFromBytes(const QByteArray &bytes)
{
    QVector<float> table(SimProtocol::CalibFloatCount, 0.0f);
    // Leftover bytes that do not fill a float are dropped: 10 bytes give two values, and the rest
    // of the table stays 0.
    const int n = qMin<int>(SimProtocol::CalibFloatCount, int(bytes.size() / 4));
    for (int i = 0; i < n; ++i)
        table[i] = floatLE(bytes.constData() + 4 * i);
    return table;
}

quint16 SimCodec::calibrationChecksum(const char *data, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; ++i)
        sum += quint8(data[i]);
    // Only the low 16 bits are kept. For 529 floats, 2116 bytes of 0xFF add up to 539580, which is
    // stored as 15292.
    return quint16(sum & 0xFFFF);
}

// This frame carries no checksum, unlike the block that decodeCalibrationBlock() accepts.
QByteArray SimCodec::calibrationFrame(const QVector<float> &table)
{
    using namespace SimProtocol;
    QByteArray out;
    out.reserve(CalibFrameSize);
    out.append(char(CalibHeader)).append(char(CalibHeader));
    out.append(tableBytes(table));
    out.append(char(CalibFooter)).append(char(CalibFooter));
    return out;
}

// On failure the caller's table is left as it was. Pass null to check a block without decoding it.
bool SimCodec::decodeCalibrationBlock(const QByteArray &block, QVector<float> *table)
{
    using namespace SimProtocol;
    if (block.size() != CalibBlockSize)
        return false;
    const quint16 expected = calibrationChecksum(block.constData(), CalibTableBytes);
    // The checksum follows the table, low byte first.
    const quint16 stored = quint16(quint8(block[CalibTableBytes]) | (quint8(block[CalibTableBytes + 1]) << 8));
    if (expected != stored)
        return false;
    if (table)
        *table = tableFromBytes(block.left(CalibTableBytes));
    return true;
}

QByteArray SimCodec::statusFrame(const StatusFields &f)
{
    using namespace SimProtocol;
    QByteArray out(StatusFrameSize, '\0');
    char *p = out.data();
    for (int i = 0; i < 3; ++i)
        p[i] = char(StatusHeader[i]);
    // Numbers go high byte first at fixed offsets: six 32-bit counters fill bytes 5 to 28, and the
    // footer ends the frame at byte 33, so StatusFrameSize must be at least 34.
    putU16BE(p + 3, f.firmwareId);
    putU32BE(p + 5, f.resetCause);
    putU32BE(p + 9, f.spiResync);
    putU32BE(p + 13, f.spiReadTimeout);
    putU32BE(p + 17, f.txSoftTimeout);
    putU32BE(p + 21, f.swallowedSsi);
    putU32BE(p + 25, f.calibrationRejects);
    p[29] = char(f.lastCalibrationOp);
    putU16BE(p + 30, f.frameSequence);
    p[32] = char(StatusFooter);
    p[33] = char(StatusFooter);
    return out;
}

QByteArray SimCodec::bootLoaderPacket(const QByteArray &data)
{
    quint8 sum = 0;
    for (char c : data)
        sum = quint8(sum + quint8(c));
    QByteArray out;
    // The size must fit in one byte, so data may hold at most 253 bytes. Data 01 02 becomes 04 03
    // 01 02.
    out.append(char(data.size() + 2)).append(char(sum)).append(data);
    return out;
}
