// Measurement stream framing: any byte stream, split anywhere, with or without the CRC gate,
// is handled safely and with the gate on no packet failing its CRC is handed on; a stream of
// valid packets, split anywhere, comes out whole and in order.
#include "FuzzInput.h"
#include "link/PacketFramer.h"
#include "link/Protocol.h"

#include <QtEndian>

namespace {

// Emission sizes the link uses: 1, 2, 5, 10 or 20 packets.
constexpr quint16 kPackets[] = {1, 2, 5, 10, 20, 1, 2, 20};
constexpr quint32 kFirstStampMs = 1000;

// A packet the device could send: values of plus or minus 327 with two decimals, a rising
// time stamp, the sequence number and its CRC (spoiled on request).
QByteArray devicePacket(FuzzInput& in, quint32 stamp, quint16 sequence, bool spoilCrc)
{
    QByteArray p(Protocol::kPacketSize, '\0');
    for (int ch = 0; ch < Protocol::kPacketChannels; ++ch) {
        const qint16 raw = qint16(quint16(in.byte()) << 8 | in.byte());
        qToLittleEndian<float>(raw / 100.0f, p.data() + 4 * ch);
    }
    qToBigEndian<quint32>(stamp, p.data() + Protocol::kPacketTimestampOffset);
    qToLittleEndian<quint16>(sequence, p.data() + Protocol::kPacketSequenceOffset);
    quint16 crc = Protocol::crc16X25(QByteArrayView(p).first(Protocol::kPacketCrcCoverage));
    if (spoilCrc)
        crc ^= 0x0101;
    qToLittleEndian<quint16>(crc, p.data() + Protocol::kPacketCrcOffset);
    p[Protocol::kPacketFooterOffset] = char(Protocol::kPacketFooter1);
    p[Protocol::kPacketFooterOffset + 1] = char(Protocol::kPacketFooter2);
    return p;
}

void checkHandedOn(const PacketFramer::Result& result, quint16 emission, bool gateHeld, QByteArray& handed)
{
    for (const QByteArray& batch : result.batches) {
        FUZZ_CHECK(batch.size() == emission);
        for (qsizetype at = 0; at + Protocol::kPacketSize <= batch.size(); at += Protocol::kPacketSize) {
            const QByteArrayView packet = QByteArrayView(batch).sliced(at, Protocol::kPacketSize);
            FUZZ_CHECK(Protocol::checkPacketStructure(packet).ok());
            if (gateHeld)
                FUZZ_CHECK(Protocol::packetCrcMatches(packet));
        }
        handed += batch;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t options = in.byte();
    const bool gate = options & 1;
    const bool validStream = options & 0x10;
    qint64 now = 0;
    PacketFramer framer({}, [&now] { return now; });
    framer.setCrcGate(gate);
    const quint16 emission = quint16(kPackets[(options >> 1) & 7] * Protocol::kPacketSize);
    framer.setEmissionSize(emission);

    // The stream: the fuzzer's bytes as they are, or valid packets made from them.
    QByteArray stream;
    QByteArray expected;
    if (validStream) {
        const int count = 1 + in.byte() % 64;
        quint16 sequence = quint16(in.byte() << 8 | in.byte());
        const uint8_t spoilMask = gate ? in.byte() : 0;
        for (int i = 0; i < count; ++i, ++sequence) {
            const bool spoil = (spoilMask >> (i % 8)) & 1;
            const QByteArray packet = devicePacket(in, kFirstStampMs + quint32(i), sequence, spoil);
            stream += packet;
            if (!spoil)
                expected += packet;
        }
    }

    QByteArray handed;
    bool gateHeld = gate;
    qsizetype streamAt = 0;
    while (validStream ? streamAt < stream.size() : in.remaining() > 0) {
        const size_t chunk = size_t(in.byte()) + 1;
        now += in.byte();
        QByteArray bytes;
        if (validStream) {
            bytes = stream.mid(streamAt, qsizetype(chunk));
            streamAt += bytes.size();
        } else {
            bytes = in.take(chunk);
        }
        const PacketFramer::Result result = framer.feed(bytes);
        // Packets accepted before the gate switched itself off were checked under it.
        checkHandedOn(result, emission, gateHeld && !result.gateAutoDisabled, handed);
        gateHeld = gateHeld && !result.gateAutoDisabled;
        FUZZ_CHECK(result.validPackets >= 0);
        FUZZ_CHECK(framer.receiveBufferSize() <= PacketFramer::kMaxReceiveBuffer);
        FUZZ_CHECK(framer.batchBufferSize() < emission);
        for (uint gap : result.gaps)
            FUZZ_CHECK(gap >= 1 && gap <= PacketFramer::kMaxGap);
    }
    handed += framer.takePendingPackets();
    if (validStream && gateHeld == gate)
        FUZZ_CHECK(handed == expected);
    return 0;
}
